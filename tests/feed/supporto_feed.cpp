/*
 * Shared helpers for the feed tests: a log that can be searched while other threads write to it,
 * subscriber settings with short timeouts, and functions to connect and publish.
 */
#include "supporto_feed.h"

#include "feed/url_redis.h"

#include <fstream>

namespace quillmere::feed::test {

// The returned function keeps a pointer to this object, which must outlive everything that may
// still log through it. Each line is copied, because the view need not stay valid after the call.
RedisSubscriber::Log RegistroLog::log() {
    return [this](std::string_view riga) {
        const std::lock_guard lock(mutex_);
        righe_.emplace_back(riga);
    };
}

bool RegistroLog::contiene(const std::string& pezzo) const {
    // Takes no lock here, because conta locks the mutex itself.
    return conta(pezzo) > 0;
}

int RegistroLog::conta(const std::string& pezzo) const {
    const std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& r : righe_) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        n += r.find(pezzo) != std::string::npos ? 1 : 0;
    }
    return n;
}

std::vector<std::string> RegistroLog::righe() const {
    const std::lock_guard lock(mutex_);
    return righe_;
}

RedisSubscriber::Impostazioni impostazioni_veloci(const std::filesystem::path& cartella,
                                                  RegistroLog& registro) {
    using namespace std::chrono_literals;
    RedisSubscriber::Impostazioni i;
    i.percorsi =
        PercorsiCursore{cartella / "primario" / NOME_FILE_CURSORE,
                        cartella / "alternato" / NOME_FILE_CURSORE, std::nullopt, std::nullopt};
    i.opzioni.timeout_connessione = 1000ms;
    i.opzioni.timeout_socket = 1000ms;
    i.tempi.slack_xread = 900ms;
    i.tempi.stallo = 2000ms;
    i.tempi.pausa_senza_client = 100ms;
    i.tempi.pausa_dopo_riconnessione = 50ms;
    i.tempi.tolleranza_rifiuto = 500ms;
    i.tempi_cursore.backoff = 1ms;
    i.log = registro.log();
    return i;
}

std::unique_ptr<ClientRedis> apri_client(const std::string& url) {
    // The URL must be valid, since the parsed result is dereferenced unchecked.
    return ClientRedis::apri(*analizza_url_redis(url), OpzioniRedis{});
}

std::string pubblica(ClientRedis& client, const std::string& payload, const std::string& campo) {
    // The asterisk makes the server assign the entry ID, which comes back as the reply text.
    return client.comando({"XADD", NOME_STREAM, "*", campo, payload}).testo;
}

} // namespace quillmere::feed::test
