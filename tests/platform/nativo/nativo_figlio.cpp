// Helper process for the native layer's tests:
//   tieni FILE PRONTO FINE  takes the lock on FILE, creates PRONTO, waits until FINE exists
//   prova FILE              exit 0 when the lock on FILE was free, 3 when held, 2 on error
//   apri FILE PRONTO FINE   keeps FILE open for reading (on Windows: not to be renamed or
//                           deleted), creates PRONTO, waits until FINE exists
//   segna FILE FINE         writes its process id into FILE, waits until FINE exists
//   flussi FILE             exit code: 1 with standard output, + 2 with standard error;
//                           the missing ones are pointed at FILE and written to
//   guasto TIPO FILE        reports faults into FILE, then faults: memoria, divisione,
//                           interruzione, pila
//   dormi                   sleeps 60 s (a live process)
//   esci                    exits at once
// Without arguments (started as the new launcher by the update script) it writes its own
// path into the file named by QM_SEGNO_AVVIO, then "ok" into QUILLMERE_CONFERMA_AVVIO unless
// QM_NON_CONFERMARE is set.
#include "platform/nativo/ambiente.h"
#include "platform/nativo/blocco_file.h"
#include "platform/nativo/flussi_standard.h"
#include "platform/nativo/guasti.h"
#include "platform/nativo/processo.h"
#include "platform/nativo/sostituzione_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/win32/testo_largo.h"

// windows.h first: shellapi.h needs its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace fs = std::filesystem;
using namespace quillmere::platform::nativo;

namespace {

fs::path percorso(const std::string& testo) {
    return fs::path(std::u8string(testo.begin(), testo.end()));
}

// The arguments as UTF-8: on Windows main's are in the code page, which loses names.
std::vector<std::string> argomenti([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    int n = 0;
    wchar_t** larghi = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> esito;
    for (int i = 0; i < n; ++i) {
        esito.push_back(quillmere::platform::nativo::utf8(larghi[i]));
    }
    ::LocalFree(larghi);
    return esito;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

void attendi(const fs::path& fine) {
    for (int i = 0; i < 600 && !fs::exists(fine); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int tieni(const fs::path& file, const fs::path& pronto, const fs::path& fine) {
    std::error_code err;
    BloccoFile blocco = BloccoFile::prendi(file, true, err);
    if (!blocco.tenuto()) {
        return 2;
    }
    std::ofstream(pronto) << "pronto";
    attendi(fine);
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

int apri(const fs::path& file, const fs::path& pronto, const fs::path& fine) {
    std::ifstream aperto(file, std::ios::binary);
    if (!aperto) {
        return 2;
    }
    std::ofstream(pronto) << "pronto";
    attendi(fine);
    return 0;
}

int segna(const fs::path& file, const fs::path& fine) {
    // Whole or not at all: the test reads the file as soon as it appears.
    fs::path tmp = file;
    tmp += ".tmp";
    if (sostituisci_file(file, tmp, std::to_string(processo_corrente()), PermessiFile::predefiniti,
                         false)) {
        return 2;
    }
    attendi(fine);
    return 0;
}

int flussi(const fs::path& file) {
    const bool uscita = flusso_presente(FlussoStandard::uscita);
    const bool errore = flusso_presente(FlussoStandard::errore);
    if (!uscita && devia_flusso(FlussoStandard::uscita, file)) {
        std::fputs("uscita\n", stdout);
        std::fflush(stdout);
    }
    if (!errore && devia_flusso(FlussoStandard::errore, file)) {
        std::fputs("errore\n", stderr);
        std::fflush(stderr);
    }
    return (uscita ? 1 : 0) + (errore ? 2 : 0);
}

// Each frame keeps a page of its own, so the stack runs out long before the count does.
int ricorri(long profondita) {
    if (profondita > 1'000'000'000L) {
        return 0;
    }
    volatile char zavorra[4096];
    zavorra[0] = static_cast<char>(profondita);
    return ricorri(profondita + 1) + zavorra[0];
}

// The faults themselves, where the undefined behaviour checker must not stop them first.
__attribute__((no_sanitize("undefined"))) int guasto_vero(const std::string& tipo) {
    if (tipo == "memoria") {
        volatile int* nullo = nullptr;
        *nullo = 1;
    } else if (tipo == "divisione") {
        volatile int zero = 0;
        volatile int uno = 1;
        return uno / zero;
    } else if (tipo == "interruzione") {
        std::abort();
    } else if (tipo == "pila") {
        return ricorri(0);
    }
    return 64;
}

int guasto(const std::string& tipo, const fs::path& file) {
    installa_gestore_guasti(file);
    return guasto_vero(tipo);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a = argomenti(argc, argv);
    const std::string comando = a.size() > 1 ? a[1] : "";
    if (const auto segno = variabile_ambiente("QM_SEGNO_AVVIO"); a.size() == 1 && segno) {
        std::ofstream(percorso(*segno)) << percorso_eseguibile();
        // Says it has started, as the program does, unless told to play a broken build.
        const auto conferma = variabile_ambiente("QUILLMERE_CONFERMA_AVVIO");
        if (conferma && !variabile_ambiente("QM_NON_CONFERMARE")) {
            std::ofstream(percorso(*conferma)) << "ok\n";
        }
        return 0;
    }
    if (comando == "tieni" && a.size() == 5) {
        return tieni(percorso(a[2]), percorso(a[3]), percorso(a[4]));
    }
    if (comando == "prova" && a.size() == 3) {
        return prova(percorso(a[2]));
    }
    if (comando == "apri" && a.size() == 5) {
        return apri(percorso(a[2]), percorso(a[3]), percorso(a[4]));
    }
    if (comando == "segna" && a.size() == 4) {
        return segna(percorso(a[2]), percorso(a[3]));
    }
    if (comando == "flussi" && a.size() == 3) {
        return flussi(percorso(a[2]));
    }
    if (comando == "guasto" && a.size() == 4) {
        return guasto(a[2], percorso(a[3]));
    }
    if (comando == "dormi") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    return comando == "esci" ? 0 : 64;
}
