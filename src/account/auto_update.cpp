#include "account/auto_update.h"

#include "account/estrazione_pacchetto.h"
#include "account/script_riavvio.h"
#include "base/log.h"
#include "base/testo.h"
#include "base/versione.h"
#include "platform/cartelle.h"
#include "platform/file_atomico.h"
#include "platform/nativo/avvio_staccato.h"
#include "platform/nativo/processo.h"
#include "platform/nativo/sistema.h"
#include "platform/tipo_build.h"

#include <chrono>
#include <fstream>
#include <sstream>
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

// The start of a process as the install script records it (Linux: the clock ticks after
// boot in /proc); empty where it cannot be read.
std::string inizio_processo(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string riga;
    std::getline(in, riga);
    const auto chiusa = riga.rfind(')');
    if (chiusa == std::string::npos) {
        return {};
    }
    std::istringstream campi(riga.substr(chiusa + 2));
    std::string campo;
    for (int i = 0; i < 20 && campi >> campo; ++i) {
    }
    return campo;
}

// Whether the script that holds the lock still runs: the same process id with the same
// start, so that a reused id does not count. A lock whose owner has not written itself in
// yet, or could not, counts as held while it was touched in the last seconds.
bool proprietario_vivo(const fs::path& lock) {
    std::ifstream in(lock / "proprietario");
    std::int64_t pid = 0;
    std::string inizio;
    if (!(in >> pid)) {
        // An owner of unknown id (a script that could not learn it) beats in the folder.
        std::error_code err;
        const fs::path battito = lock / "battito";
        const auto modificato = fs::last_write_time(fs::exists(battito, err) ? battito : lock, err);
        return !err && fs::file_time_type::clock::now() - modificato < std::chrono::seconds(20);
    }
    in >> inizio;
    if (!platform::nativo::processo_vivo(pid)) {
        return false;
    }
    const std::string attuale = inizio_processo(pid);
    return attuale.empty() || inizio.empty() || attuale == inizio;
}

// A script is on its way (lock held) or an interrupted one left its state.
enum class Interrotto { nessuno, in_corso, da_riprendere };

Interrotto aggiornamento_interrotto(const PercorsiAggiornamento& p) {
    std::error_code err;
    if (fs::exists(p.lock, err) && proprietario_vivo(p.lock)) {
        return Interrotto::in_corso;
    }
    return fs::is_regular_file(p.stato, err) && fs::is_regular_file(p.script, err)
               ? Interrotto::da_riprendere
               : Interrotto::nessuno;
}

void avvia_script(const PercorsiAggiornamento& percorsi) {
    if (const std::string avvio = platform::nativo::avvia_script_staccato(percorsi.script);
        !avvio.empty()) {
        throw ErroreAggiornamento("Impossibile avviare il .bat di aggiornamento: " + avvio);
    }
}

// The file the install script asked the new launcher to write once started: only that of
// this installation, whatever the environment says.
void conferma_avvio(const PercorsiAggiornamento& percorsi) {
    const QByteArray richiesta = qgetenv(VARIABILE_CONFERMA_AVVIO);
    if (richiesta.isEmpty()) {
        return;
    }
    qunsetenv(VARIABILE_CONFERMA_AVVIO);
    std::error_code err;
    const fs::path chiesto = fs::weakly_canonical(fs::path(richiesta.toStdString()), err);
    if (err || chiesto != fs::weakly_canonical(percorsi.conferma, err)) {
        return;
    }
    std::string errore;
    if (!platform::scrivi_file_atomico(percorsi.conferma, "ok\n", &errore)) {
        log_riga("[auto_update] Conferma di avvio non scritta: " + errore);
    }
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

std::optional<PercorsiAggiornamento> percorsi_installazione() {
    if (platform::tipo_build() != platform::TipoBuild::installata) {
        return std::nullopt;
    }
    return calcola_percorsi_aggiornamento(
        platform::cartella_eseguibile() / nome_launcher_corrente(), platform::cartella_quillmere());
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

void scarica_e_verifica(const std::string& url, const fs::path& pacchetto,
                        const ControlliPacchetto& controlli, const CallbackProgresso& progresso,
                        const RichiestaAnnullo& annulla) {
    elimina(percorso_digest(pacchetto));
    const EsitoDownload esito =
        scarica_in_file(_url_con_cache_bust(url), pacchetto, progresso, annulla);
    try {
        std::error_code err;
        const std::uintmax_t su_disco = fs::file_size(pacchetto, err);
        if (err) {
            throw ErroreAggiornamento("Scaricamento non riuscito: " + err.message());
        }
        if (su_disco < DIMENSIONE_MINIMA_VALIDA_BYTES) {
            throw ErroreAggiornamento("Il file scaricato risulta troppo piccolo (" +
                                      std::to_string(su_disco) +
                                      " byte): probabile errore del server, non e' stato "
                                      "applicato nulla.");
        }
        if (esito.totale > 0 && esito.totale != su_disco) {
            throw ErroreAggiornamento("Download incompleto: ricevuti " + std::to_string(su_disco) +
                                      " byte su " + std::to_string(esito.totale) +
                                      " attesi. Aggiornamento non applicato; riprova.");
        }
        if (esito.scritti != su_disco) {
            throw ErroreAggiornamento("Download incoerente (scritti " +
                                      std::to_string(esito.scritti) + ", su disco " +
                                      std::to_string(su_disco) + ").");
        }
        verifica_contenuto_pacchetto(pacchetto, controlli);
    } catch (const ErroreAggiornamento&) {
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
    scarica_e_verifica(url, percorsi->pacchetto, controlli, progresso, annulla);
    std::string errore;
    if (!platform::scrivi_file_atomico(percorso_digest(percorsi->pacchetto),
                                       sha256_file(percorsi->pacchetto) + "\n", &errore)) {
        // Without its digest a package left behind is never installed at the next start.
        log_riga("[auto_update] Impronta del pacchetto non salvata: " + errore);
    }
    return percorsi->pacchetto;
}

ParametriScript parametri_script(const PercorsiAggiornamento& percorsi, const fs::path& pacchetto,
                                 long long pid) {
    ParametriScript parametri;
    parametri.app = testo_percorso(percorsi.app);
    parametri.pacchetto = testo_percorso(fs::absolute(pacchetto));
    parametri.staging = testo_percorso(percorsi.staging);
    parametri.stato = testo_percorso(percorsi.stato);
    parametri.conferma = testo_percorso(percorsi.conferma);
    parametri.launcher = testo_percorso(percorsi.launcher);
    parametri.log_fallimento = testo_percorso(percorsi.log_fallimento);
    parametri.lock = testo_percorso(percorsi.lock);
    parametri.script = testo_percorso(percorsi.script);
    parametri.pid = pid;
    return parametri;
}

void prepara_installazione(const fs::path& pacchetto, const PercorsiAggiornamento& percorsi,
                           std::uint64_t massimo) {
    std::error_code err;
    fs::remove(percorsi.stato, err);
    estrai_pacchetto(pacchetto, percorsi.staging, testo_percorso(percorsi.launcher.filename()),
                     VERSIONE_LAB, massimo);
    // A lock left by a script that is gone, with nothing of its update left to finish.
    fs::remove_all(percorsi.lock, err);
    std::string errore;
    if (!platform::scrivi_file_atomico(
            percorsi.stato, platform::nativo::SU_WINDOWS ? "pronto\r\n" : "pronto\n", &errore)) {
        fs::remove_all(percorsi.staging, err);
        throw ErroreAggiornamento(errore);
    }
}

void prepara_e_avvia_riavvio(const fs::path& pacchetto) {
    const auto percorsi = percorsi_correnti();
    if (!percorsi) {
        throw ErroreAggiornamento(SOLO_COMPILATA);
    }
    try {
        switch (aggiornamento_interrotto(*percorsi)) {
        case Interrotto::in_corso:
            throw ErroreAggiornamento("un altro aggiornamento e' gia' in corso.");
        case Interrotto::da_riprendere:
            // The update left half-done ends first; this package waits for the next start.
            log_riga("[auto_update] Ripresa di un aggiornamento interrotto.");
            avvia_script(*percorsi);
            return;
        case Interrotto::nessuno:
            break;
        }
        prepara_installazione(pacchetto, *percorsi);
        const std::string testo = genera_script_riavvio(
            parametri_script(*percorsi, pacchetto, QCoreApplication::applicationPid()));
        std::string errore;
        if (!platform::scrivi_file_atomico(percorsi->script, testo, &errore, true)) {
            throw ErroreAggiornamento(errore);
        }
        if (percorsi->script_vecchio != percorsi->script) {
            elimina(percorsi->script_vecchio);
        }
        avvia_script(*percorsi);
    } catch (const ErroreAggiornamento& e) {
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
    const auto installazione = percorsi_installazione();
    if (!installazione) {
        return false;
    }
    conferma_avvio(*installazione);
    switch (aggiornamento_interrotto(*installazione)) {
    case Interrotto::in_corso:
        return false;
    case Interrotto::da_riprendere:
        try {
            log_riga("[auto_update] Ripresa di un aggiornamento interrotto.");
            avvia_script(*installazione);
        } catch (const ErroreAggiornamento& e) {
            log_riga(std::string("[auto_update] Ripresa aggiornamento interrotto non riuscita: ") +
                     e.what());
            return false;
        }
        std::this_thread::sleep_for(ATTESA_PRIMA_DI_USCIRE);
        platform::nativo::termina_subito(0);
    case Interrotto::nessuno:
        break;
    }
    const auto pacchetto = percorso_aggiornamento_pendente();
    if (!pacchetto) {
        return false;
    }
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
