#pragma once

#include "settlement/ambito_richieste_fonti.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::settlement {

using IntestazioniHttp = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::chrono::milliseconds TIMEOUT_FONTI_DEFAULT{20000};

// No source's answer for one day is anywhere near this, once unpacked.
inline constexpr std::size_t LIMITE_CORPO_FONTI = std::size_t{8} << 20;

struct RichiestaGet {
    std::string url;
    IntestazioniHttp intestazioni;
    std::chrono::milliseconds timeout = TIMEOUT_FONTI_DEFAULT;
    // The bounds of the scope the request is made in.
    http::Interruzione interruzione = AmbitoRichiesteFonti::corrente();
    std::size_t limite_corpo = LIMITE_CORPO_FONTI;
};

// One GET exchange. `risposta` false: no answer came (network failure, time-out); `errore`
// says why. With an answer, `stato` is the HTTP status and `corpo` the raw body bytes.
struct RispostaGet {
    bool risposta = false;
    long stato = 0;
    std::string corpo;
    std::string errore;
    // The body went past its limit: no answer, whatever the status.
    bool troppo_grande = false;
};

// The transport under the result sources; tests replace it. Never throws.
class ClientHttpFonti {
public:
    virtual ~ClientHttpFonti() = default;
    virtual RispostaGet get(const RichiestaGet& richiesta) = 0;
};

// libcurl with TLS verified, no redirects followed, no proxy for the loopback; a body past
// its limit, a cancel and the scope's deadline end the exchange as a failure.
class ClientCurlFonti final : public ClientHttpFonti {
public:
    RispostaGet get(const RichiestaGet& richiesta) override;
};

// The browser-like client when the libcurl in use can present a desktop browser's
// fingerprint (checked at run time); nothing otherwise.
std::unique_ptr<ClientHttpFonti> crea_client_browser();

} // namespace quillmere::settlement
