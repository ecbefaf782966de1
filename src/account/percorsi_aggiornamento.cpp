#include "account/percorsi_aggiornamento.h"

#include <fstream>
#include <system_error>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

constexpr const char* ESTENSIONE_SCRIPT = platform::nativo::SU_WINDOWS ? ".bat" : ".sh";

} // namespace

// Tries a real write, because permission bits alone don't tell whether one will succeed. The error
// of create_directories is not looked at, since is_directory decides the matter.
bool cartella_scrivibile(const fs::path& cartella, const char* nome_prova) {
    std::error_code err;
    fs::create_directories(cartella, err);
    if (!fs::is_directory(cartella, err)) {
        return false;
    }
    const fs::path prova = cartella / nome_prova;
    {
        // The inner block closes the stream before the final remove, as Windows refuses to delete
        // a file that is still open.
        std::ofstream f(prova, std::ios::binary | std::ios::trunc);
        f << "ok";
        // Flushing pushes the buffered bytes out, so a full disk shows up here and not in the
        // destructor, which would hide it.
        if (!f.flush()) {
            fs::remove(prova, err);
            return false;
        }
    }
    return fs::remove(prova, err) && !err;
}

std::string testo_percorso(const fs::path& percorso) {
    const std::u8string u8 = percorso.u8string();
    return std::string(u8.begin(), u8.end());
}

// The suffix is appended and does not replace the extension: "Quillmere_nuovo.zip" gives
// "Quillmere_nuovo.zip.sha256".
fs::path percorso_digest(const fs::path& pacchetto) {
    fs::path digest = pacchetto;
    digest += ".sha256";
    return digest;
}

PercorsiAggiornamento calcola_percorsi_aggiornamento(const fs::path& launcher,
                                                     const std::optional<fs::path>& cartella_dati) {
    PercorsiAggiornamento p;
    p.launcher = launcher;
    p.app = launcher.parent_path();
    p.stem = testo_percorso(launcher.stem());
    if (p.stem.empty()) {
        p.stem = "Quillmere";
    }
    p.cartella_download = p.app;
    if (cartella_dati) {
        const fs::path updates = *cartella_dati / "updates";
        if (cartella_scrivibile(updates, ".write_test")) {
            p.cartella_download = updates;
        }
    }
    // Names built from UTF-8 text, whatever the system's code page.
    const auto nome = [&p](const std::string& coda, const std::string& prefisso = {}) {
        const std::string testo = prefisso + p.stem + coda;
        return fs::path(std::u8string(testo.begin(), testo.end()));
    };
    p.pacchetto = p.cartella_download / nome("_nuovo.zip");
    p.lavoro = cartella_scrivibile(p.app, ".quillmere_write_test") ? p.app : p.cartella_download;
    p.script = p.lavoro / nome(std::string("_update") + ESTENSIONE_SCRIPT);
    p.lock = p.lavoro / nome("_update.lockdir");
    p.staging = p.lavoro / nome("_update_staging");
    p.stato = p.lavoro / nome("_update.stato");
    p.conferma = p.lavoro / nome("_update.avviato");
    p.log_fallimento = p.lavoro / "Quillmere_aggiornamento_bloccato.txt";
    p.script_vecchio = p.app / nome("_update.bat", ".");
    p.candidati_pendenti = {p.pacchetto, p.app / nome("_nuovo.zip"), p.app / nome("_nuovo.tmp"),
                            p.app / nome("_nuovo.tmp", ".")};
    return p;
}

} // namespace quillmere::account
