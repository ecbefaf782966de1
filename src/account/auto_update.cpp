/*
 * Fetches an update package, checks it, and hands its installation to a detached script that works
 * after this process ends. The usual path is scarica_nuova_versione, then prepara_e_avvia_riavvio,
 * then exit by the caller; riprendi_aggiornamento_pendente_e_esci takes up a package that an
 * earlier run downloaded but did not install. These steps share no variables in memory: they meet
 * through the paths from percorsi_correnti and through the digest file kept beside the package.
 * Outside an installed build percorsi_correnti is empty, so downloading and installing raise an
 * error and the resume finds nothing.
 */
#include "account/auto_update.h"

#include "account/script_riavvio.h"
#include "base/log.h"
#include "base/testo.h"
#include "platform/cartelle.h"
#include "platform/file_atomico.h"
#include "platform/nativo/avvio_staccato.h"
#include "platform/tipo_build.h"

#include <fstream>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

constexpr const char* SOLO_COMPILATA =
    "L'aggiornamento automatico e' disponibile solo per l'app compilata.";

// The error code is dropped on purpose: a file that is already gone or cannot be removed must not
// stop the caller.
void elimina(const fs::path& file) {
    std::error_code err;
    fs::remove(file, err);
}

// Reads just the first line. If the digest file is missing, the line stays empty and no error is
// raised here.
std::string digest_conservato(const fs::path& pacchetto) {
    std::ifstream in(percorso_digest(pacchetto));
    std::string riga;
    std::getline(in, riga);
    return std::string(rifila(riga));
}

// Takes the name from the running program, so a renamed launcher is still found; the fixed name
// serves when there is no Qt application object or it gives no name. Going through UTF-16 keeps
// accented letters intact.
fs::path nome_launcher_corrente() {
    if (QCoreApplication::instance()) {
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!nome.isEmpty()) {
            return fs::path(nome.toStdU16String());
        }
    }
    return fs::path(NOME_LAUNCHER);
}

} // namespace

bool app_e_compilata() {
    if (platform::tipo_build() != platform::TipoBuild::installata) {
        return false;
    }
    // With an error code, a missing runtime folder gives false instead of an exception.
    std::error_code err;
    return fs::is_regular_file(
        platform::cartella_eseguibile() / CARTELLA_RUNTIME / MARCATORE_INSTALLATA, err);
}

std::optional<fs::path> percorso_exe_corrente() {
    if (!app_e_compilata()) {
        return std::nullopt;
    }
    return platform::cartella_eseguibile() / nome_launcher_corrente();
}

std::optional<PercorsiAggiornamento> percorsi_correnti() {
    const auto launcher = percorso_exe_corrente();
    if (!launcher) {
        return std::nullopt;
    }
    return calcola_percorsi_aggiornamento(*launcher, platform::cartella_quillmere());
}

// Rebuilds the query by hand: old "_" and "cb" entries go, the others keep their order, and the
// new "_" comes last. For example, "p.zip?v=2&cb=7" at second 1700000000 becomes
// "p.zip?v=2&_=1700000000". The changing value keeps caches from answering with an older package.
std::string _url_con_cache_bust(const std::string& url) {
    QUrl indirizzo(QString::fromStdString(url));
    const QUrlQuery query(indirizzo);
    auto voci = query.queryItems(QUrl::FullyDecoded);
    voci.removeIf([](const auto& voce) {
        return voce.first == QLatin1String("_") || voce.first == QLatin1String("cb");
    });
    voci.append({QStringLiteral("_"), QString::number(QDateTime::currentSecsSinceEpoch())});
    // Form encoding: spaces as "+".
    auto codifica = [](const QString& testo) {
        // Replacing "%20" cannot damage a literal percent sign, because that has already become
        // "%25".
        return QUrl::toPercentEncoding(testo).replace("%20", "+");
    };
    QByteArray nuova;
    for (const auto& [chiave, valore] : voci) {
        if (!nuova.isEmpty()) {
            nuova += '&';
        }
        nuova += codifica(chiave) + '=' + codifica(valore);
    }
    // The text is already encoded, so it is set in strict mode rather than corrected by Qt.
    indirizzo.setQuery(QString::fromLatin1(nuova), QUrl::StrictMode);
    return indirizzo.toString(QUrl::FullyEncoded).toStdString();
}

void _scarica_e_verifica(const std::string& url, const fs::path& pacchetto,
                         const ControlliPacchetto& controlli, const CallbackProgresso& progresso,
                         const RichiestaAnnullo& annulla) {
    // The old digest goes before the new download starts, so it can never be paired with a
    // different package if this run stops halfway.
    elimina(percorso_digest(pacchetto));
    // This call stays outside the try block because scarica_in_file removes its own partial file
    // when it fails.
    const EsitoDownload esito =
        scarica_in_file(_url_con_cache_bust(url), pacchetto, progresso, annulla);
    try {
        std::error_code err;
        const std::uintmax_t su_disco = fs::file_size(pacchetto, err);
        // Must come before the size checks: on failure file_size returns the largest possible
        // value, which would pass the minimum.
        if (err) {
            throw ErroreAggiornamento("Scaricamento non riuscito: " + err.message());
        }
        if (su_disco < DIMENSIONE_MINIMA_VALIDA_BYTES) {
            throw ErroreAggiornamento("Il file scaricato risulta troppo piccolo (" +
                                      std::to_string(su_disco) +
                                      " byte): probabile errore del server, non e' stato "
                                      "applicato nulla.");
        }
        // A total of 0 means the server announced no length, so there is nothing to compare. This
        // is where a transfer cut short is caught, since scarica_in_file accepts it.
        if (esito.totale > 0 && esito.totale != su_disco) {
            throw ErroreAggiornamento("Download incompleto: ricevuti " + std::to_string(su_disco) +
                                      " byte su " + std::to_string(esito.totale) +
                                      " attesi. Aggiornamento non applicato; riprova.");
        }
        // Compares the bytes counted while writing with what the file system reports, which works
        // even without an announced length.
        if (esito.scritti != su_disco) {
            throw ErroreAggiornamento("Download incoerente (scritti " +
                                      std::to_string(esito.scritti) + ", su disco " +
                                      std::to_string(su_disco) + ").");
        }
        // The content is checked last, once the size is known to be plausible.
        verifica_contenuto_pacchetto(pacchetto, controlli);
    } catch (const ErroreAggiornamento&) {
        // Removes the rejected package so that the next start cannot take it for a pending update,
        // then passes the same error on.
        elimina(pacchetto);
        throw;
    }
}

fs::path scarica_nuova_versione(const std::string& url, const std::string& sha256_atteso,
                                const CallbackProgresso& progresso,
                                const RichiestaAnnullo& annulla) {
    const auto percorsi = percorsi_correnti();
    if (!percorsi) {
        throw ErroreAggiornamento(SOLO_COMPILATA);
    }
    if (url.empty()) {
        throw ErroreAggiornamento("Nessun link di download disponibile.");
    }
    ControlliPacchetto controlli;
    controlli.sha256_atteso = sha256_atteso;
    _scarica_e_verifica(url, percorsi->pacchetto, controlli, progresso, annulla);
    std::string errore;
    // The digest is computed from the file on disk, after the checks have passed. A failed write
    // is just logged, because the package can still be installed in this run.
    if (!platform::scrivi_file_atomico(percorso_digest(percorsi->pacchetto),
                                       sha256_file(percorsi->pacchetto) + "\n", &errore)) {
        // Without its digest a package left behind is never installed at the next start.
        log_riga("[auto_update] Impronta del pacchetto non salvata: " + errore);
    }
    return percorsi->pacchetto;
}

void prepara_e_avvia_riavvio(const fs::path& pacchetto) {
    const auto percorsi = percorsi_correnti();
    if (!percorsi) {
        throw ErroreAggiornamento(SOLO_COMPILATA);
    }
    ParametriScript parametri;
    parametri.app = testo_percorso(percorsi->app);
    // Made absolute so that the script does not depend on this process's working directory.
    parametri.pacchetto = testo_percorso(fs::absolute(pacchetto));
    parametri.staging = testo_percorso(percorsi->staging);
    parametri.launcher = testo_percorso(percorsi->launcher);
    parametri.log_fallimento = testo_percorso(percorsi->log_fallimento);
    parametri.lock = testo_percorso(percorsi->lock);
    parametri.script = testo_percorso(percorsi->script);
    parametri.pid = QCoreApplication::applicationPid();
    try {
        const std::string testo = genera_script_riavvio(parametri);
        std::string errore;
        if (!platform::scrivi_file_atomico(percorsi->script, testo, &errore, true)) {
            throw ErroreAggiornamento(errore);
        }
        // When both paths are the same, deleting the old script would delete the one just written.
        if (percorsi->script_vecchio != percorsi->script) {
            elimina(percorsi->script_vecchio);
        }
        // An empty string means the script started; otherwise the text holds the reason.
        if (const std::string avvio = platform::nativo::avvia_script_staccato(percorsi->script);
            !avvio.empty()) {
            throw ErroreAggiornamento("Impossibile avviare il .bat di aggiornamento: " + avvio);
        }
    } catch (const ErroreAggiornamento& e) {
        // Adds one common prefix to failures of generating, writing or starting the script, so the
        // user sees which step of the update went wrong.
        throw ErroreAggiornamento(std::string("Impossibile avviare il riavvio automatico: ") +
                                  e.what());
    }
    log_riga("[auto_update] Script di aggiornamento avviato: " + testo_percorso(percorsi->script));
}

std::optional<fs::path> percorso_aggiornamento_pendente() {
    const auto percorsi = percorsi_correnti();
    if (!percorsi) {
        return std::nullopt;
    }
    // The order of the candidates matters: the first acceptable one wins. These are quick tests of
    // size and format; the digest is checked later, by the resume.
    for (const fs::path& candidato : percorsi->candidati_pendenti) {
        std::error_code err;
        if (!fs::is_regular_file(candidato, err)) {
            continue;
        }
        const std::uintmax_t dimensione = fs::file_size(candidato, err);
        // The error is tested as well as the size, because a failed file_size returns a huge
        // number that would pass the minimum.
        if (err || dimensione < DIMENSIONE_MINIMA_VALIDA_BYTES || !e_archivio_zip(candidato)) {
            continue;
        }
        return candidato;
    }
    return std::nullopt;
}

bool riprendi_aggiornamento_pendente_e_esci() {
    const auto pacchetto = percorso_aggiornamento_pendente();
    if (!pacchetto) {
        return false;
    }
    // Two levels of handling: the inner one deletes a package that fails its checks, while the
    // outer one logs any update error and lets the program start normally. A failure to start the
    // script reaches just the outer one, so the package stays for another try at the next start.
    try {
        ControlliPacchetto controlli;
        controlli.sha256_atteso = digest_conservato(*pacchetto);
        try {
            verifica_contenuto_pacchetto(*pacchetto, controlli);
        } catch (const ErroreAggiornamento&) {
            elimina(*pacchetto);
            elimina(percorso_digest(*pacchetto));
            throw;
        }
        log_riga("[auto_update] Aggiornamento pendente trovato: " + testo_percorso(*pacchetto));
        prepara_e_avvia_riavvio(*pacchetto);
    } catch (const ErroreAggiornamento& e) {
        log_riga(std::string("[auto_update] Ripresa aggiornamento pendente non riuscita: ") +
                 e.what());
        return false;
    }
    std::this_thread::sleep_for(ATTESA_PRIMA_DI_USCIRE);
    platform::nativo::termina_subito(0);
}

} // namespace quillmere::account
