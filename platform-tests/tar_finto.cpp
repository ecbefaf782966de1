// Stand-in for tar.exe in the update script's wine run (wine has no tar.exe, and its
// PowerShell extracts nothing): `tar -xf PACCHETTO -C CARTELLA` unpacks a zip archive whose
// entries are stored uncompressed, as the test makes it. Entries that would land outside
// CARTELLA are refused. Any other use exits with 2.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

std::uint32_t leggi(const std::string& dati, std::size_t pos, int byte) {
    std::uint32_t valore = 0;
    for (int i = byte - 1; i >= 0; --i) {
        valore =
            (valore << 8) | static_cast<unsigned char>(dati[pos + static_cast<std::size_t>(i)]);
    }
    return valore;
}

bool nome_sicuro(const std::string& nome) {
    if (nome.empty() || nome[0] == '/' || nome[0] == '\\' || nome.find(':') != std::string::npos) {
        return false;
    }
    for (const auto& parte : fs::path(nome)) {
        if (parte == "..") {
            return false;
        }
    }
    return true;
}

int estrai(const fs::path& pacchetto, const fs::path& cartella) {
    std::ifstream in(pacchetto, std::ios::binary);
    const std::string dati((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pos = 0;
    int voci = 0;
    while (pos + 30 <= dati.size() && leggi(dati, pos, 4) == 0x04034b50) {
        const std::uint32_t metodo = leggi(dati, pos + 8, 2);
        const std::uint32_t dimensione = leggi(dati, pos + 18, 4);
        const std::uint32_t lung_nome = leggi(dati, pos + 26, 2);
        const std::uint32_t lung_extra = leggi(dati, pos + 28, 2);
        const std::size_t inizio = pos + 30 + lung_nome + lung_extra;
        if (metodo != 0 || inizio + dimensione > dati.size()) {
            return 1;
        }
        const std::string nome = dati.substr(pos + 30, lung_nome);
        if (!nome_sicuro(nome)) {
            return 1;
        }
        const fs::path destinazione = cartella / fs::path(std::u8string(nome.begin(), nome.end()));
        std::error_code err;
        if (nome.back() == '/') {
            fs::create_directories(destinazione, err);
        } else {
            fs::create_directories(destinazione.parent_path(), err);
            std::ofstream out(destinazione, std::ios::binary);
            out.write(dati.data() + inizio, dimensione);
            if (!out) {
                return 1;
            }
        }
        ++voci;
        pos = inizio + dimensione;
    }
    return voci > 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 || std::wstring(argv[1]) != L"-xf" || std::wstring(argv[3]) != L"-C") {
        return 2;
    }
    return estrai(argv[2], argv[4]);
}
