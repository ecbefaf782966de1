#pragma once

#include "base/limiti_scambio.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::account {

// Longest wait of one service request, in seconds.
inline constexpr int TIMEOUT_S = 12;

// Time-out of every service request; TIMEOUT_S unless changed (tests shorten it).
std::chrono::milliseconds timeout_richieste();
void imposta_timeout_richieste(std::chrono::milliseconds timeout);

// The largest answer read from the service: a portfolio at its bound and the envelope around
// it. Anything larger is refused before it fills the memory.
inline constexpr std::size_t LIMITE_RISPOSTA_SERVIZIO =
    LIMITE_SCAMBIO_PORTAFOGLIO + (std::size_t{64} << 10);

// What came back from one HTTP exchange, before its body is read as JSON. `troppo_grande`:
// the body to send was over LIMITE_SCAMBIO_PORTAFOGLIO (nothing was sent), or the answer over
// LIMITE_RISPOSTA_SERVIZIO once unpacked (it was cut off); `motivo` says which.
struct RispostaHttp {
    enum class Esito { risposta, rete, timeout, troppo_grande };
    Esito esito = Esito::rete;
    long stato = 0;     // HTTP status, 0 without an answer
    std::string corpo;  // the whole body, UTF-8 with invalid bytes replaced
    std::string motivo; // description of a failure without answer
};

using Intestazioni = std::vector<std::pair<std::string, std::string>>;

// One request to the service: Accept and X-Versione-Lab always, the JSON content type with
// a body, the bearer token when not empty, then `extra`. TLS verified, bounded by the
// time-out, and given up within 100 ms once `annullata` is set. Never raises.
RispostaHttp richiesta_http(std::string_view metodo, const std::string& url,
                            const std::optional<std::string>& corpo_json, std::string_view token,
                            const Intestazioni& extra = {},
                            const std::atomic<bool>* annullata = nullptr);

// Serialises a request body: JSON with non-ASCII characters escaped.
std::string corpo_json(const nlohmann::ordered_json& oggetto);

struct RispostaServizio {
    long stato = 0;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
};

// The request frame of the service client: status and payload object; failures without an
// answer and bodies that are not a JSON object come back as payloads made up locally.
RispostaServizio _richiesta_json(std::string_view metodo, const std::string& url,
                                 const std::optional<nlohmann::ordered_json>& corpo = std::nullopt,
                                 std::string_view token = {});

// True only for status 200 with `ok` true.
bool risposta_riuscita(const RispostaServizio& risposta);

} // namespace quillmere::account
