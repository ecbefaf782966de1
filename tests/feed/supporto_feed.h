#pragma once

#include "feed/client_redis.h"
#include "feed/redis_subscriber.h"
#include "support/file_prova.h"
#include "support/server_redis_test.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace quillmere::feed::test {

// Log lines kept for the checks, from any thread.
class RegistroLog final {
public:
    RedisSubscriber::Log log();
    bool contiene(const std::string& pezzo) const;
    int conta(const std::string& pezzo) const;
    std::vector<std::string> righe() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> righe_;
};

// Settings for a consumer under test: cursor files in `cartella`, short time-outs and pauses.
RedisSubscriber::Impostazioni impostazioni_veloci(const std::filesystem::path& cartella,
                                                  RegistroLog& registro);

std::unique_ptr<ClientRedis> apri_client(const std::string& url);
// Adds one entry with the field `payload` (or `campo`) and returns its ID.
std::string pubblica(ClientRedis& client, const std::string& payload,
                     const std::string& campo = "payload");
using quillmere::test::leggi_file;

} // namespace quillmere::feed::test
