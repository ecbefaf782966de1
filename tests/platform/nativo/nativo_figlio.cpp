// Helper process for the native layer's tests:
//   tieni FILE PRONTO FINE  takes the lock on FILE, creates PRONTO, waits until FINE exists
//   prova FILE              exit 0 when the lock on FILE was free, 3 when held, 2 on error
//   dormi                   sleeps 60 s (a live process)
//   esci                    exits at once
#include "platform/nativo/blocco_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using quillmere::platform::nativo::BloccoFile;

namespace {

fs::path percorso(const char* utf8) {
    const std::string testo(utf8);
    return fs::path(std::u8string(testo.begin(), testo.end()));
}

int tieni(const fs::path& file, const fs::path& pronto, const fs::path& fine) {
    std::error_code err;
    BloccoFile blocco = BloccoFile::prendi(file, true, err);
    if (!blocco.tenuto()) {
        return 2;
    }
    std::ofstream(pronto) << "pronto";
    for (int i = 0; i < 600 && !fs::exists(fine); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

int prova(const fs::path& file) {
    std::error_code err;
    const BloccoFile blocco = BloccoFile::prendi(file, false, err);
    if (blocco.tenuto()) {
        return 0;
    }
    return err == std::errc::resource_unavailable_try_again ? 3 : 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string comando = argc > 1 ? argv[1] : "";
    if (comando == "tieni" && argc == 5) {
        return tieni(percorso(argv[2]), percorso(argv[3]), percorso(argv[4]));
    }
    if (comando == "prova" && argc == 3) {
        return prova(percorso(argv[2]));
    }
    if (comando == "dormi") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    return comando == "esci" ? 0 : 64;
}
