#pragma once

#include "admin_redis.h"
#include "archivio_auth.h"
#include "freno_accessi.h"
#include "guardia_redis.h"
#include "indirizzo_redis.h"
#include "limite_verifiche.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quillmere::strumenti {
class AscoltoHttp;
} // namespace quillmere::strumenti

namespace quillmere::lab_auth_server {

struct ImpostazioniServizio {
    std::string host = "127.0.0.1";
    int porta = 8765;
    IndirizzoRedis redis_client;
    int build_minima = 0;
    std::string url_download;
    std::string sha256_pacchetto;
    // Returned by GET /stato, so that whoever started this instance knows it is the one answering.
    std::string istanza;
    std::int64_t durata_sessione_s = 30LL * 24 * 3600;
    // The first wait after the free sign-in attempts; it doubles with each further one.
    int attesa_freno_s = 1;
};

// Random bytes in lower-case hexadecimal.
std::string esadecimale_casuale(std::size_t byte);
std::string sha256_esadecimale(const std::string& testo);

// Ends the sessions and deletes their Redis users; a session whose user could not be
// deleted stays closed in the database and is retried later. Returns how many went.
int elimina_sessioni(ArchivioAuth& archivio, AdminRedis& redis,
                     const std::vector<SessioneServer>& sessioni, std::string& errore);

// The HTTP service: sign-in, session, account and portfolio endpoints and the two pages.
class ServizioAuth final {
public:
    ServizioAuth(ImpostazioniServizio impostazioni, ArchivioAuth& archivio, AdminRedis& redis);
    ~ServizioAuth();
    ServizioAuth(const ServizioAuth&) = delete;
    ServizioAuth& operator=(const ServizioAuth&) = delete;

    bool collega(std::string& errore);
    // Serves until `ferma`.
    void esegui();
    void ferma();

private:
    void registra_percorsi();
    void login(const httplib::Request& req, httplib::Response& res);
    void sessione(const httplib::Request& req, httplib::Response& res);
    void logout(const httplib::Request& req, httplib::Response& res);
    void me(const httplib::Request& req, httplib::Response& res);
    void elimina_account(const httplib::Request& req, httplib::Response& res);
    void leggi_portafoglio(const httplib::Request& req, httplib::Response& res);
    void scrivi_portafoglio(const httplib::Request& req, httplib::Response& res);
    bool rispondi_con_sessione(httplib::Response& res, const UtenteAuth& utente,
                               const std::string& token, const SessioneServer& sessione,
                               const char* messaggio, bool ripristino = false);
    // A fresh Redis password for the session's user; its hash goes to the database.
    bool nuova_password_redis(const SessioneServer& sessione, const std::string& password,
                              bool ripristino, std::string& motivo);
    std::optional<SessioneServer> sessione_richiesta(const httplib::Request& req,
                                                     httplib::Response& res);
    // The request's session and its user, who must still exist.
    std::optional<std::pair<SessioneServer, UtenteAuth>>
    sessione_e_utente(const httplib::Request& req, httplib::Response& res);
    // The request's session and its body as a JSON object; otherwise the error answer is
    // already written.
    std::optional<std::pair<SessioneServer, nlohmann::ordered_json>>
    sessione_e_corpo(const httplib::Request& req, httplib::Response& res, std::size_t limite);
    void ciclo_pulizia();
    void ciclo_guardia();

    ImpostazioniServizio impostazioni_;
    ArchivioAuth& archivio_;
    AdminRedis& redis_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<strumenti::AscoltoHttp> ascolto_;
    std::string hash_fittizio_;
    FrenoAccessi freno_;
    LimiteVerifiche verifiche_;
    // A session's Redis user and its hashes in the database change together.
    std::mutex mutex_utenti_;
    GuardiaRedis guardia_{archivio_, redis_, mutex_utenti_};
    std::mutex mutex_pulizia_;
    std::condition_variable sveglia_pulizia_;
    bool fermo_ = false;
    std::thread pulizia_;
    std::thread sorveglianza_;
};

} // namespace quillmere::lab_auth_server
