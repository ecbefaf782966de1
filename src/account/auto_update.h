#pragma once

#include "account/download_pacchetto.h"
#include "account/errore_aggiornamento.h"
#include "account/estrazione_pacchetto.h"
#include "account/percorsi_aggiornamento.h"
#include "account/script_riavvio.h"
#include "account/verifica_pacchetto.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::account {

// Time between starting the install script and ending the program.
inline constexpr std::chrono::milliseconds ATTESA_PRIMA_DI_USCIRE{1200};

// True in an installed build: the runtime folder beside the launcher holds the marker and
// the launcher is not in a build tree.
bool app_e_compilata();

// The running launcher's full path, or nothing outside an installed build.
std::optional<std::filesystem::path> percorso_exe_corrente();

// The paths of an update for the running launcher (installed build only).
std::optional<PercorsiAggiornamento> percorsi_correnti();
// The same for a launcher outside a build tree even when its runtime is missing: an update
// cut short between its two renames still has to be finished.
std::optional<PercorsiAggiornamento> percorsi_installazione();

// What the install script is filled with for `percorsi`, `pacchetto` and the program `pid`.
ParametriScript parametri_script(const PercorsiAggiornamento& percorsi,
                                 const std::filesystem::path& pacchetto, long long pid);

// Unpacks the verified package into the staging folder and marks it ready for the script;
// raises ErroreAggiornamento (nothing is left in the staging folder then).
void prepara_installazione(const std::filesystem::path& pacchetto,
                           const PercorsiAggiornamento& percorsi,
                           std::uint64_t massimo = MASSIMO_ESTRATTO_BYTES);

// `url` without its "_" and "cb" parameters, with "_" set to the current Unix time.
std::string _url_con_cache_bust(const std::string& url);

// Downloads `url` to `pacchetto` and runs every check in its order; each failure deletes the
// file and raises ErroreAggiornamento.
void scarica_e_verifica(const std::string& url, const std::filesystem::path& pacchetto,
                        const ControlliPacchetto& controlli, const CallbackProgresso& progresso,
                        const RichiestaAnnullo& annulla);

// Downloads the package named by the service, checks it against `sha256_atteso` and keeps
// that digest beside it for a later resume. The path of the verified package.
std::filesystem::path scarica_nuova_versione(const std::string& url,
                                             const std::string& sha256_atteso,
                                             const CallbackProgresso& progresso = {},
                                             const RichiestaAnnullo& annulla = {});

// Unpacks `pacchetto` into the staging folder, writes the install script for it and this
// process and starts it detached; the caller must exit right after. An update left
// half-done by a killed script is finished first instead (this package waits). Raises
// ErroreAggiornamento, also while another update runs.
void prepara_e_avvia_riavvio(const std::filesystem::path& pacchetto);

// A package left by an earlier run (at least the minimum size, a zip archive), or nothing.
std::optional<std::filesystem::path> percorso_aggiornamento_pendente();

// First writes the start confirmation the install script asked for, if any. Then starts
// again a script that was killed before it ended, or checks a pending package again (with
// the digest kept beside it) and starts its installation, and ends the process with exit
// code 0. False when nothing is pending, another update runs or the resume failed (logged;
// a package that fails the checks is deleted).
bool riprendi_aggiornamento_pendente_e_esci();

} // namespace quillmere::account
