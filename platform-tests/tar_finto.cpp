// Stand-in for tar.exe in the update script's wine run (wine has no tar.exe):
// `tar -xf PACCHETTO -C CARTELLA` copies PACCHETTO.contenuto, laid out by the test, into CARTELLA.
#include <filesystem>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 || std::wstring(argv[1]) != L"-xf" || std::wstring(argv[3]) != L"-C") {
        return 2;
    }
    const fs::path da = std::wstring(argv[2]) + L".contenuto";
    const fs::path a = argv[4];
    std::error_code err;
    for (fs::recursive_directory_iterator it(da, err), fine; !err && it != fine;
         it.increment(err)) {
        const fs::path destinazione = a / fs::relative(it->path(), da);
        if (it->is_directory()) {
            fs::create_directories(destinazione, err);
        } else if (!::CopyFileW(it->path().c_str(), destinazione.c_str(), FALSE)) {
            return 1;
        }
    }
    return err ? 1 : 0;
}
