// Request bodies sent to the local service by any client, signed in or not.
#include "admin_redis.h"
#include "archivio_auth.h"
#include "cartella_fuzz.h"
#include "servizio_auth.h"

#include <chrono>
#include <httplib.h>
#include <memory>
#include <sodium.h>
#include <thread>

using namespace quillmere::lab_auth_server;

namespace {

constexpr const char* TOKEN = "token-del-fuzz";

struct Servizio {
    std::unique_ptr<ArchivioAuth> archivio;
    std::unique_ptr<AdminRedis> redis;
    std::unique_ptr<ServizioAuth> servizio;
    int porta = 0;
};

// One service for the whole run, with one account and one session to reach the
// endpoints behind sign-in. Redis is not reachable: its steps fail as they would.
Servizio& servizio() {
    static Servizio s = [] {
        Servizio s;
        if (sodium_init() < 0) {
            std::abort();
        }
        std::string errore;
        s.archivio = ArchivioAuth::apri(quillmere::fuzz::cartella_fuzz() / "auth.db", errore);
        IndirizzoRedis redis;
        redis.host = "127.0.0.1";
        redis.porta = 1;
        s.redis = std::make_unique<AdminRedis>(redis);
        s.archivio->aggiungi_utente("fuzz@example.org", "fuzz", "x", errore);
        const auto utente = s.archivio->trova_utente("fuzz@example.org");
        s.archivio->crea_sessione(
            SessioneServer{sha256_esadecimale(TOKEN), utente->id, "u", std::int64_t{1} << 40});
        for (int porta = 20000 + ::getpid() % 20000;; ++porta) {
            ImpostazioniServizio imp;
            imp.porta = porta;
            imp.redis_client = redis;
            s.servizio = std::make_unique<ServizioAuth>(imp, *s.archivio, *s.redis);
            if (s.servizio->collega(errore)) {
                s.porta = porta;
                break;
            }
        }
        std::thread([p = s.servizio.get()] { p->esegui(); }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return s;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    Servizio& s = servizio();
    if (n == 0) {
        return 0;
    }
    // The first byte picks the endpoint, so each one gets its share of inputs; the rest is the
    // body.
    const std::string corpo(reinterpret_cast<const char*>(dati) + 1, n - 1);
    httplib::Client client("127.0.0.1", s.porta);
    client.set_read_timeout(10, 0);
    const httplib::Headers firmato{{"Authorization", std::string("Bearer ") + TOKEN}};
    switch (dati[0] % 3) {
    case 0:
        client.Post("/api/v1/login", corpo, "application/json");
        break;
    case 1:
        client.Post("/api/v1/logout", corpo, "application/json");
        break;
    default:
        client.Post("/api/v1/portafoglio", firmato, corpo, "application/json");
        client.Get("/api/v1/portafoglio", firmato);
        break;
    }
    return 0;
}
