#pragma once

#include "platform/nativo/sistema.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::account {

// The launcher of an installation: "Quillmere.exe" on Windows, "Quillmere" elsewhere.
inline constexpr const char* NOME_LAUNCHER =
    platform::nativo::SU_WINDOWS ? "Quillmere.exe" : "Quillmere";
// The runtime folder beside the launcher.
inline constexpr const char* CARTELLA_RUNTIME = "_internal";
// The file in the runtime folder that marks an installed build.
inline constexpr const char* MARCATORE_INSTALLATA = ".quillmere-installata";

// Every file and folder of one update, for one running launcher.
struct PercorsiAggiornamento {
    std::filesystem::path launcher;
    std::filesystem::path app;
    std::string stem;
    std::filesystem::path cartella_download;
    std::filesystem::path pacchetto;
    std::filesystem::path lavoro;
    std::filesystem::path script;
    std::filesystem::path lock;
    std::filesystem::path staging;
    // The step an install script has reached, so that another run goes on from there.
    std::filesystem::path stato;
    // Written by the new launcher once it has started.
    std::filesystem::path conferma;
    std::filesystem::path log_fallimento;
    std::filesystem::path script_vecchio;
    std::vector<std::filesystem::path> candidati_pendenti;
};

// The paths for `launcher`, with the downloads under `cartella_dati`/updates when that
// folder can be written (else beside the launcher), and the script, lock and staging
// beside the launcher when its folder can be written (else in the download folder).
PercorsiAggiornamento
calcola_percorsi_aggiornamento(const std::filesystem::path& launcher,
                               const std::optional<std::filesystem::path>& cartella_dati);

// The file beside a package that keeps the SHA-256 published for it.
std::filesystem::path percorso_digest(const std::filesystem::path& pacchetto);

// A path as UTF-8 text, whatever the system's code page.
std::string testo_percorso(const std::filesystem::path& percorso);

// True when a test file can be written in `cartella` (created when missing) and deleted.
bool cartella_scrivibile(const std::filesystem::path& cartella, const char* nome_prova);

} // namespace quillmere::account
