#include "servizio_auth.h"

#include "base/annidamento_json.h"
#include "base/campi_json.h"
#include "base/limiti_scambio.h"
#include "base/log.h"
#include "base/testo.h"
#include "comune/ascolto_http.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace quillmere::lab_auth_server {

namespace {

using json = nlohmann::ordered_json;

constexpr std::size_t LIMITE_CORPO_BREVE = 64 * 1024;
constexpr std::size_t LIMITE_CORPO_PORTAFOGLIO = LIMITE_SCAMBIO_PORTAFOGLIO;
constexpr const char* PERCORSO_PORTAFOGLIO = "/api/v1/portafoglio";
// As deep as a portfolio file may be.
constexpr int ANNIDAMENTO_MASSIMO_CORPO = 1000;
// Enough workers that a few slow or half-open clients cannot hold up every sign-in, and a short
// wait for each part of a request.
constexpr std::size_t LAVORATORI_HTTP = 128;
constexpr auto ATTESA_LETTURA = std::chrono::seconds(5);
// Each password check takes its memory limit for a moment: a few at once bound the whole, and
// a sign-in waits for its turn a little less than the client waits for the answer.
constexpr int VERIFICHE_CONTEMPORANEE = 4;
constexpr auto ATTESA_VERIFICA = std::chrono::milliseconds(9000);
// How often the Redis server is asked whether it started anew: a client that reconnects
// meanwhile is refused until its user is back.
constexpr auto INTERVALLO_GUARDIA = std::chrono::seconds(1);

// Wall-clock time, because it is compared with expiry times stored in the database, which must
// keep their meaning after a restart.
std::int64_t adesso() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void rispondi(httplib::Response& res, int stato, const json& corpo) {
    res.status = stato;
    // Text that is not valid UTF-8 would make dump throw; with this handler the bad bytes are
    // replaced instead.
    res.set_content(corpo.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

void errore(httplib::Response& res, int stato, const std::string& codice,
            const std::string& messaggio) {
    json corpo = json::object();
    corpo["ok"] = false;
    corpo["errore"] = codice;
    corpo["messaggio"] = messaggio;
    rispondi(res, stato, corpo);
}

std::string etichetta_versione(std::int64_t versione) {
    return "\"" + std::to_string(versione) + "\"";
}

// The versions an If-Match header names: entity tags as the pull's ETag ("7"), or bare
// numbers as the pull also accepts; "*" is any version. A weak tag names none, as the header
// compares strongly.
bool if_match_nomina(std::string_view valore, std::int64_t versione) {
    const std::string atteso = etichetta_versione(versione);
    while (!valore.empty()) {
        const std::size_t virgola = valore.find(',');
        const std::string_view voce = rifila(valore.substr(0, virgola));
        if (voce == "*" || voce == atteso || voce == std::to_string(versione)) {
            return true;
        }
        valore =
            virgola == std::string_view::npos ? std::string_view() : valore.substr(virgola + 1);
    }
    return false;
}

FrenoAccessi::Regole regole_freno(int attesa_s) {
    FrenoAccessi::Regole regole;
    regole.primo_ritardo = std::chrono::seconds(std::max(attesa_s, 1));
    return regole;
}

// Names the bound, so that the device that sent too much can say why it is not synced.
void portafoglio_troppo_grande(httplib::Response& res) {
    errore(res, 413, "portafoglio_troppo_grande",
           "Portafoglio troppo grande: il servizio accetta al massimo " +
               std::to_string(LIMITE_CORPO_PORTAFOGLIO >> 20) + " MiB.");
}

void sessione_non_valida(httplib::Response& res) {
    errore(res, 401, "sessione_non_valida", "Sessione scaduta. Accedi di nuovo.");
}

// The request body as a JSON object, or an error answer already written.
std::optional<json> corpo_oggetto(const httplib::Request& req, httplib::Response& res,
                                  std::size_t limite) {
    if (req.body.size() > limite) {
        errore(res, 413, "richiesta_troppo_grande", "Richiesta troppo grande.");
        return std::nullopt;
    }
    // Deep nesting would overflow the stack of a worker, and with it the whole service.
    auto letto = base::annidamento_entro(req.body, ANNIDAMENTO_MASSIMO_CORPO)
                     ? json::parse(req.body, nullptr, false)
                     : json(json::value_t::discarded);
    // A body nested too deeply was turned into a discarded value without being parsed, so it ends
    // here together with malformed JSON.
    if (letto.is_discarded()) {
        errore(res, 400, "json_non_valido", "Richiesta non valida: JSON malformato.");
        return std::nullopt;
    }
    if (!letto.is_object()) {
        errore(res, 400, "json_non_valido", "Richiesta non valida: atteso un oggetto JSON.");
        return std::nullopt;
    }
    return letto;
}

std::string token_bearer(const httplib::Request& req) {
    const std::string valore = req.get_header_value("Authorization");
    constexpr std::string_view prefisso = "Bearer ";
    if (valore.size() <= prefisso.size() || valore.compare(0, prefisso.size(), prefisso) != 0) {
        return {};
    }
    return std::string(rifila(valore.substr(prefisso.size())));
}

// Each input character is looked at once, so the ampersand of an entity already written is not
// escaped again. Quotes are included because the result also goes into an href attribute.
std::string html_sicuro(const std::string& t) {
    std::string out;
    for (const char c : t) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Puts both texts in as they are: a caller must pass configured values through html_sicuro first.
std::string pagina(const std::string& titolo, const std::string& corpo) {
    return "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\"><title>" + titolo +
           "</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:3em "
           "auto\">\n" +
           corpo + "\n</body></html>\n";
}

// Gives -1 for a missing or unreadable number, which is below whatever positive minimum is set, so
// such a client is told to update. Nine digits at most fit in an int.
int build_della_richiesta(const httplib::Request& req) {
    const std::string valore = std::string(rifila(req.get_header_value("X-Versione-Lab")));
    if (valore.empty() || valore.size() > 9 ||
        valore.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(valore);
}

} // namespace

std::string esadecimale_casuale(std::size_t byte) {
    std::string grezzi(byte, '\0');
    randombytes_buf(grezzi.data(), grezzi.size());
    // sodium_bin2hex also writes a closing zero byte: 16 bytes need 33 characters, and pop_back
    // then leaves the 32 digits.
    std::string hex(byte * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(grezzi.data()),
                   grezzi.size());
    hex.pop_back();
    return hex;
}

// A fast hash without salt is enough here, since it is used for random tokens and random Redis
// passwords; account passwords go through crypto_pwhash_str. Redis ACL rules take the same
// hexadecimal form, which is what lets a user be rebuilt without its password.
std::string sha256_esadecimale(const std::string& t) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(t.data()), t.size());
    std::string hex(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    return hex;
}

// The order matters. The session is closed first, whatever Redis does next, and its row goes only
// after the Redis user is gone, because the row holds the user's name for a later try. A failure
// does not stop the loop: with three sessions and one refusal the result is 2.
int elimina_sessioni(ArchivioAuth& archivio, AdminRedis& redis,
                     const std::vector<SessioneServer>& sessioni, std::string& errore) {
    int eliminate = 0;
    for (const auto& s : sessioni) {
        archivio.chiudi_sessione(s.hash_token);
        if (redis.elimina_utente(s.utente_redis, errore)) {
            archivio.elimina_sessione(s.hash_token);
            ++eliminate;
        }
    }
    return eliminate;
}

ServizioAuth::ServizioAuth(ImpostazioniServizio impostazioni, ArchivioAuth& archivio,
                           AdminRedis& redis)
    : impostazioni_(std::move(impostazioni))
    , archivio_(archivio)
    , redis_(redis)
    , server_(std::make_unique<httplib::Server>())
    , ascolto_(std::make_unique<strumenti::AscoltoHttp>(*server_))
    , freno_(regole_freno(impostazioni_.attesa_freno_s))
    , verifiche_(VERIFICHE_CONTEMPORANEE) {
    // Unknown accounts are checked against this hash too, so that both cost the same time.
    char hash[crypto_pwhash_STRBYTES];
    const std::string casuale = esadecimale_casuale(16);
    if (crypto_pwhash_str(hash, casuale.c_str(), casuale.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0) {
        hash_fittizio_ = hash;
    }
    registra_percorsi();
}

// esegui may have joined the threads already, or never have run, hence the joinable check.
// Destroying a std::thread that is still joinable would end the process.
ServizioAuth::~ServizioAuth() {
    ferma();
    for (std::thread* t : {&pulizia_, &sorveglianza_}) {
        if (t->joinable()) {
            t->join();
        }
    }
}

bool ServizioAuth::collega(std::string& errore) {
    if (!server_->bind_to_port(impostazioni_.host, impostazioni_.porta)) {
        errore = "impossibile ascoltare su " + impostazioni_.host + ":" +
                 std::to_string(impostazioni_.porta);
        return false;
    }
    return true;
}

void ServizioAuth::esegui() {
    pulizia_ = std::thread([this] { ciclo_pulizia(); });
    sorveglianza_ = std::thread([this] { ciclo_guardia(); });
    log_riga("[lab_auth_server] In ascolto su http://" + impostazioni_.host + ":" +
             std::to_string(impostazioni_.porta));
    // Blocks until the listening stops. ferma is then called again in case it stopped by itself:
    // without that, both loops would go on and the joins would never return.
    ascolto_->ascolta();
    ferma();
    for (std::thread* t : {&pulizia_, &sorveglianza_}) {
        if (t->joinable()) {
            t->join();
        }
    }
}

void ServizioAuth::ferma() {
    {
        // The flag changes under the mutex of the two waits. Otherwise the change could fall
        // between a loop's check and its sleep, the notification would be lost, and a join could
        // wait for up to 30 seconds. A normal stop calls ferma more than once, from the signal
        // thread, esegui and the destructor, so it must stay repeatable.
        const std::lock_guard lock(mutex_pulizia_);
        fermo_ = true;
    }
    sveglia_pulizia_.notify_all();
    ascolto_->ferma();
}

void ServizioAuth::ciclo_pulizia() {
    std::unique_lock lock(mutex_pulizia_);
    while (!fermo_) {
        // The lock is released during the work, so ferma need not wait for the database or Redis
        // before it can set fermo_.
        lock.unlock();
        const auto scadute = archivio_.sessioni_da_eliminare(adesso());
        if (!scadute.empty()) {
            std::string errore;
            const int eliminate = elimina_sessioni(archivio_, redis_, scadute, errore);
            log_riga("[lab_auth_server] Sessioni chiuse eliminate: " + std::to_string(eliminate) +
                     " di " + std::to_string(scadute.size()) +
                     (errore.empty() ? std::string() : " (" + errore + ")"));
        }
        lock.lock();
        // The predicate is checked before sleeping, so a stop requested during the work ends the
        // loop at once. The first pass runs at startup, without this wait, and takes up what an
        // earlier run left behind.
        sveglia_pulizia_.wait_for(lock, std::chrono::seconds(30), [this] { return fermo_; });
    }
}

// Shares its mutex and condition variable with ciclo_pulizia, so one notify_all wakes both. It has
// its own thread because a long cleanup would otherwise delay giving the users back.
void ServizioAuth::ciclo_guardia() {
    std::unique_lock lock(mutex_pulizia_);
    while (!fermo_) {
        lock.unlock();
        guardia_.controlla(adesso());
        lock.lock();
        sveglia_pulizia_.wait_for(lock, INTERVALLO_GUARDIA, [this] { return fermo_; });
    }
}

void ServizioAuth::registra_percorsi() {
    httplib::Server& s = *server_;
    s.set_payload_max_length(LIMITE_CORPO_PORTAFOGLIO);
    s.new_task_queue = [] {
        return new httplib::ThreadPool(LAVORATORI_HTTP);
    };
    s.set_read_timeout(ATTESA_LETTURA);
    s.set_keep_alive_timeout(ATTESA_LETTURA.count());
    s.set_write_timeout(std::chrono::seconds(15));
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Paths only: no header, body or query ever reaches the log.
        log_riga("[lab_auth_server] " + req.method + " " + req.path + " -> " +
                 std::to_string(res.status));
    });
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) {
            return;
        }
        switch (res.status) {
        case 404:
            errore(res, 404, "non_trovato", "Risorsa non trovata.");
            break;
        case 413:
            if (req.path == PERCORSO_PORTAFOGLIO) {
                portafoglio_troppo_grande(res);
            } else {
                errore(res, 413, "richiesta_troppo_grande", "Richiesta troppo grande.");
            }
            break;
        case 400:
            errore(res, 400, "richiesta_non_valida", "Richiesta non valida.");
            break;
        default:
            errore(res, res.status, "errore_server", "Errore del server. Riprova tra poco.");
        }
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            errore(res, 500, "errore_server", "Errore del server. Riprova tra poco.");
        });
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/api/", 0) != 0 || impostazioni_.build_minima <= 0 ||
            build_della_richiesta(req) >= impostazioni_.build_minima) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        json corpo = json::object();
        corpo["ok"] = false;
        corpo["errore"] = "aggiornamento_obbligatorio";
        corpo["messaggio"] = "Questa versione di Quillmere non e' piu' supportata: installa "
                             "l'aggiornamento per continuare.";
        if (!impostazioni_.url_download.empty()) {
            corpo["url_download"] = impostazioni_.url_download;
        }
        if (!impostazioni_.sha256_pacchetto.empty()) {
            corpo["sha256"] = impostazioni_.sha256_pacchetto;
        }
        rispondi(res, 426, corpo);
        return httplib::Server::HandlerResponse::Handled;
    });

    using R = const httplib::Request&;
    using S = httplib::Response&;
    s.Post("/api/v1/login", [this](R req, S res) { login(req, res); });
    s.Get("/api/v1/session", [this](R req, S res) { sessione(req, res); });
    s.Post("/api/v1/logout", [this](R req, S res) { logout(req, res); });
    s.Get("/api/v1/me", [this](R req, S res) { me(req, res); });
    s.Post("/api/v1/account/elimina", [this](R req, S res) { elimina_account(req, res); });
    s.Get(PERCORSO_PORTAFOGLIO, [this](R req, S res) { leggi_portafoglio(req, res); });
    s.Post(PERCORSO_PORTAFOGLIO, [this](R req, S res) { scrivi_portafoglio(req, res); });
    s.Get("/stato", [this](R, S res) {
        json corpo = json::object();
        corpo["servizio"] = "lab_auth_server";
        corpo["istanza"] = impostazioni_.istanza;
        rispondi(res, 200, corpo);
    });
    s.Get("/password/reset", [](R, S res) {
        res.set_content(
            pagina("Quillmere - Password dimenticata",
                   "<h1>Password dimenticata?</h1>\n<p>Per reimpostare la password del tuo "
                   "account scrivi all'amministratore del servizio dall'indirizzo email con cui "
                   "ti sei registrato: ti rispondera' con una password provvisoria.</p>"),
            "text/html; charset=utf-8");
    });
    s.Get("/", [this](R, S res) {
        std::string scarica = "<p>Nessun pacchetto disponibile al momento.</p>";
        if (!impostazioni_.url_download.empty()) {
            scarica = "<p><a href=\"" + html_sicuro(impostazioni_.url_download) +
                      "\">Scarica Quillmere</a></p>";
            if (!impostazioni_.sha256_pacchetto.empty()) {
                scarica += "<p>SHA-256: <code>" + html_sicuro(impostazioni_.sha256_pacchetto) +
                           "</code></p>";
            }
        }
        res.set_content(
            pagina("Quillmere", "<h1>Quillmere</h1>\n<p>Il vantaggio matematico, in tempo "
                                "reale.</p>\n<section id=\"scarica\">\n<h2>Scarica</h2>\n" +
                                    scarica + "\n</section>"),
            "text/html; charset=utf-8");
    });
}

bool ServizioAuth::nuova_password_redis(const SessioneServer& sessione, const std::string& password,
                                        bool ripristino, std::string& motivo) {
    // Held from the Redis change to the saving of the hashes. Two restores at once could otherwise
    // start from the same list, and the later save would drop the other's hash; GuardiaRedis could
    // likewise rebuild the user from hashes already out of date.
    const std::lock_guard lock(mutex_utenti_);
    std::vector<std::string> hash{sha256_esadecimale(password)};
    if (ripristino) {
        // The hashes as they are now: another restore may have changed them meanwhile.
        const auto attuale = archivio_.sessione_valida(sessione.hash_token, adesso());
        // If the session has ended in the meantime, the hashes read with the request are used.
        const auto& noti = attuale ? attuale->hash_redis : sessione.hash_redis;
        if (!redis_.aggiungi_password_sessione(sessione.utente_redis, password, noti, hash,
                                               motivo)) {
            return false;
        }
    } else if (!redis_.crea_utente_sessione(sessione.utente_redis, password, motivo)) {
        return false;
    }
    if (!archivio_.imposta_hash_redis(sessione.hash_token, hash)) {
        log_riga("[lab_auth_server] Hash della password Redis non salvati: la sessione non "
                 "sopravvivera' a un riavvio di Redis senza file ACL.");
    }
    return true;
}

// Serves both the sign-in and the restore. On false the 503 answer is already written, so the
// caller must not write another.
bool ServizioAuth::rispondi_con_sessione(httplib::Response& res, const UtenteAuth& utente,
                                         const std::string& token, const SessioneServer& sessione,
                                         const char* messaggio, bool ripristino) {
    // A fresh password at every sign-in and restore: the service keeps only its hash. A
    // restore adds it beside the earlier ones, so that another copy of the program that
    // restored the same session still gets in at its next reconnect.
    const std::string password_redis = esadecimale_casuale(24);
    std::string motivo;
    if (!nuova_password_redis(sessione, password_redis, ripristino, motivo)) {
        log_riga("[lab_auth_server] Utente Redis della sessione non creato: " + motivo);
        errore(res, 503, "redis_non_disponibile",
               "Servizio temporaneamente non disponibile. Riprova tra poco.");
        return false;
    }
    json corpo = json::object();
    corpo["ok"] = true;
    corpo["token"] = token;
    corpo["email"] = utente.email;
    corpo["nickname"] = utente.nickname;
    corpo["redis_url"] =
        impostazioni_.redis_client.url_con_credenziali(sessione.utente_redis, password_redis);
    corpo["scade_il"] = sessione.scade_il;
    corpo["messaggio"] = messaggio;
    rispondi(res, 200, corpo);
    return true;
}

void ServizioAuth::login(const httplib::Request& req, httplib::Response& res) {
    const auto corpo = corpo_oggetto(req, res, LIMITE_CORPO_BREVE);
    if (!corpo) {
        return;
    }
    const std::string identificativo = std::string(rifila(testo_campo(*corpo, "email")));
    const std::string password = testo_campo(*corpo, "password");
    if (identificativo.empty() || password.empty()) {
        errore(res, 400, "campi_mancanti", "Campi obbligatori mancanti: email e password.");
        return;
    }
    const auto utente = archivio_.trova_utente(identificativo);
    const std::string account =
        utente ? "id:" + std::to_string(utente->id) : "?" + minuscolo(identificativo);
    // Counted before the slow check, so that guesses sent at once meet the limit too.
    if (const auto attesa = freno_.prenota(account, req.remote_addr)) {
        res.set_header("Retry-After", std::to_string(*attesa));
        errore(res, 429, "troppi_tentativi",
               "Troppi tentativi di accesso: riprova tra " + std::to_string(*attesa) + " secondi.");
        return;
    }
    const auto posto = verifiche_.entra(ATTESA_VERIFICA);
    if (!posto) {
        // Not checked: the attempt stays counted, as a guess that was never answered.
        res.set_header("Retry-After", "1");
        errore(res, 503, "servizio_occupato",
               "Servizio temporaneamente non disponibile. Riprova tra poco.");
        return;
    }
    const std::string& hash = utente ? utente->hash_password : hash_fittizio_;
    const bool valida = !hash.empty() && crypto_pwhash_str_verify(hash.c_str(), password.c_str(),
                                                                  password.size()) == 0;
    if (!utente || !valida) {
        freno_.fallito(account, req.remote_addr);
        // The same answer whether the account exists or not.
        errore(res, 401, "credenziali_non_valide", "Email/nickname o password non corretti.");
        return;
    }
    freno_.riuscito(account, req.remote_addr);
    const std::string token = esadecimale_casuale(32);
    SessioneServer sessione{sha256_esadecimale(token), utente->id, "qm_" + esadecimale_casuale(8),
                            adesso() + impostazioni_.durata_sessione_s};
    if (!archivio_.crea_sessione(sessione)) {
        errore(res, 500, "errore_server", "Errore del server. Riprova tra poco.");
        return;
    }
    if (!rispondi_con_sessione(res, *utente, token, sessione, "Accesso effettuato.")) {
        std::string motivo;
        elimina_sessioni(archivio_, redis_, {sessione}, motivo);
        return;
    }
    log_riga("[lab_auth_server] Accesso riuscito per l'account " + std::to_string(utente->id));
}

// On an empty result the 401 is already written, so callers just return.
std::optional<SessioneServer> ServizioAuth::sessione_richiesta(const httplib::Request& req,
                                                               httplib::Response& res) {
    const std::string token = token_bearer(req);
    std::optional<SessioneServer> s;
    if (!token.empty()) {
        s = archivio_.sessione_valida(sha256_esadecimale(token), adesso());
    }
    if (!s) {
        sessione_non_valida(res);
    }
    return s;
}

std::optional<std::pair<SessioneServer, UtenteAuth>>
ServizioAuth::sessione_e_utente(const httplib::Request& req, httplib::Response& res) {
    auto s = sessione_richiesta(req, res);
    if (!s) {
        return std::nullopt;
    }
    // The account may have been deleted after the session was read.
    auto utente = archivio_.utente(s->utente_id);
    if (!utente) {
        sessione_non_valida(res);
        return std::nullopt;
    }
    return std::make_pair(std::move(*s), std::move(*utente));
}

std::optional<std::pair<SessioneServer, json>>
ServizioAuth::sessione_e_corpo(const httplib::Request& req, httplib::Response& res,
                               std::size_t limite) {
    // The session is checked before the body is parsed, so a request without a valid token gets a
    // 401 and costs no parsing of up to 16 MB.
    auto s = sessione_richiesta(req, res);
    if (!s) {
        return std::nullopt;
    }
    auto corpo = corpo_oggetto(req, res, limite);
    if (!corpo) {
        return std::nullopt;
    }
    return std::make_pair(std::move(*s), std::move(*corpo));
}

// A GET that changes something: a successful call gives the session's Redis user a new password.
// The token and the expiry stay the same, and unlike in login a failure leaves the session in
// place for another try.
void ServizioAuth::sessione(const httplib::Request& req, httplib::Response& res) {
    const auto richiesta = sessione_e_utente(req, res);
    if (!richiesta) {
        return;
    }
    const auto& [s, utente] = *richiesta;
    rispondi_con_sessione(res, utente, token_bearer(req), s, "Sessione valida.", true);
}

// Answers 200 for a missing, unknown or expired token too, so a client may repeat the call.
void ServizioAuth::logout(const httplib::Request& req, httplib::Response& res) {
    std::string token = token_bearer(req);
    if (token.empty()) {
        // The body is only a second place to look for the token, so corpo_oggetto is not used: it
        // would write an error for an empty body. The nesting check is needed here all the same.
        const auto corpo = base::annidamento_entro(req.body, ANNIDAMENTO_MASSIMO_CORPO)
                               ? json::parse(req.body, nullptr, false)
                               : json();
        if (corpo.is_object()) {
            token = std::string(rifila(testo_campo(corpo, "token")));
        }
    }
    const auto s = token.empty() ? std::nullopt
                                 : archivio_.sessione_valida(sha256_esadecimale(token), adesso());
    if (s) {
        std::string motivo;
        // The session is closed by now, so a Redis failure does not change the answer;
        // ciclo_pulizia tries the user again later.
        if (elimina_sessioni(archivio_, redis_, {*s}, motivo) == 0) {
            log_riga("[lab_auth_server] Utente Redis da eliminare piu' tardi: " + motivo);
        }
    }
    json corpo = json::object();
    corpo["ok"] = true;
    corpo["messaggio"] = "Disconnesso.";
    rispondi(res, 200, corpo);
}

// Reads account data only and leaves the Redis user as it is, unlike sessione.
void ServizioAuth::me(const httplib::Request& req, httplib::Response& res) {
    const auto richiesta = sessione_e_utente(req, res);
    if (!richiesta) {
        return;
    }
    const auto& [s, utente] = *richiesta;
    json corpo = json::object();
    corpo["ok"] = true;
    corpo["email"] = utente.email;
    corpo["nickname"] = utente.nickname;
    corpo["scade_il"] = s.scade_il;
    rispondi(res, 200, corpo);
}

void ServizioAuth::elimina_account(const httplib::Request& req, httplib::Response& res) {
    const auto richiesta = sessione_e_corpo(req, res, LIMITE_CORPO_BREVE);
    if (!richiesta) {
        return;
    }
    const auto& [s, corpo] = *richiesta;
    const auto conferma = corpo.find("conferma");
    // Only the JSON value true confirms; "true" in quotes or 1 is refused. is_boolean comes before
    // get, which throws on another type.
    if (conferma == corpo.end() || !conferma->is_boolean() || !conferma->get<bool>()) {
        errore(res, 400, "conferma_mancante", "Conferma l'eliminazione dell'account.");
        return;
    }
    archivio_.elimina_utente(s.utente_id);
    std::string motivo;
    // Asked for after the account is gone. The list is not limited to this account: it is the one
    // ciclo_pulizia works through, and what Redis refuses now is left to that loop.
    elimina_sessioni(archivio_, redis_, archivio_.sessioni_da_eliminare(adesso()), motivo);
    log_riga("[lab_auth_server] Account " + std::to_string(s.utente_id) + " eliminato.");
    json risposta = json::object();
    risposta["ok"] = true;
    risposta["messaggio"] = "Account eliminato definitivamente.";
    rispondi(res, 200, risposta);
}

void ServizioAuth::leggi_portafoglio(const httplib::Request& req, httplib::Response& res) {
    const auto s = sessione_richiesta(req, res);
    if (!s) {
        return;
    }
    const PortafoglioServer p = archivio_.portafoglio(s->utente_id);
    const std::string etichetta = etichetta_versione(p.versione);
    std::string atteso = std::string(rifila(req.get_header_value("If-None-Match")));
    if (atteso.rfind("W/", 0) == 0) {
        atteso = atteso.substr(2);
    }
    res.set_header("ETag", etichetta);
    if (atteso == etichetta || atteso == std::to_string(p.versione)) {
        res.status = 304;
        return;
    }
    json dati = p.dati.empty() ? json::object() : json::parse(p.dati, nullptr, false);
    if (!dati.is_object()) {
        dati = json::object();
    }
    json corpo = json::object();
    corpo["ok"] = true;
    corpo["dati"] = std::move(dati);
    corpo["versione"] = p.versione;
    rispondi(res, 200, corpo);
}

void ServizioAuth::scrivi_portafoglio(const httplib::Request& req, httplib::Response& res) {
    const auto richiesta = sessione_e_corpo(req, res, LIMITE_CORPO_PORTAFOGLIO);
    if (!richiesta) {
        return;
    }
    const auto& [s, corpo] = *richiesta;
    const auto dati = corpo.find("dati");
    if (dati == corpo.end() || !dati->is_object()) {
        errore(res, 400, "campi_mancanti", "Campo obbligatorio mancante: dati.");
        return;
    }
    const std::string testo = dati->dump(-1, ' ', false, json::error_handler_t::replace);
    std::optional<std::int64_t> versione;
    if (!req.has_header("If-Match")) {
        // A client that names no base keeps the last-write-wins of before.
        versione = archivio_.salva_portafoglio(s.utente_id, testo);
    } else {
        const std::string if_match = req.get_header_value("If-Match");
        const std::int64_t attuale = archivio_.portafoglio(s.utente_id).versione;
        // The check and the write are one step in the database; this only picks the base.
        const std::int64_t base = if_match_nomina(if_match, attuale) ? attuale : -1;
        const auto esito = archivio_.salva_portafoglio_se(s.utente_id, testo, base);
        if (esito.tipo == ArchivioAuth::EsitoScrittura::Tipo::superato) {
            res.set_header("ETag", etichetta_versione(esito.versione));
            json corpo = json::object();
            corpo["ok"] = false;
            corpo["errore"] = "versione_superata";
            corpo["messaggio"] = "Il portafoglio e' cambiato su un altro dispositivo.";
            corpo["versione"] = esito.versione;
            rispondi(res, 409, corpo);
            return;
        }
        if (esito.tipo == ArchivioAuth::EsitoScrittura::Tipo::salvato) {
            versione = esito.versione;
        }
    }
    if (!versione) {
        errore(res, 500, "errore_server", "Errore del server. Riprova tra poco.");
        return;
    }
    json risposta = json::object();
    risposta["ok"] = true;
    risposta["versione"] = *versione;
    rispondi(res, 200, risposta);
}

} // namespace quillmere::lab_auth_server
