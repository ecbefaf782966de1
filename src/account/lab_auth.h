#pragma once

#include "account/richiesta_servizio.h"
#include "account/sessione_auth.h"
#include "account/sessione_locale.h"
#include "base/lettura_config.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere::account {

// The local development service, used when no address is configured.
using base::DEFAULT_AUTH_API_URL;

// Result of a sign-in or restore attempt.
struct EsitoAuth {
    bool ok = false;
    std::optional<SessioneAuth> sessione;
    std::string errore;
    std::string messaggio;
    std::string url_download;
    std::string sha256; // digest of the package at url_download, as the service published it
};

// The service address from the configured `auth_api_url`: trimmed, the local service when empty.
std::string indirizzo_servizio(std::string_view auth_api_url);

// Base address without trailing "/"; empty means DEFAULT_AUTH_API_URL.
std::string _url_base(std::string_view api_url);

// A session from a service answer, or nothing when redis_url, token or email is missing.
std::optional<SessioneAuth> _sessione_da_payload(const nlohmann::ordered_json& payload);

EsitoAuth login(std::string_view identificativo, std::string_view password,
                std::string_view api_url = DEFAULT_AUTH_API_URL);
EsitoAuth ripristina_sessione(std::string_view api_url = DEFAULT_AUTH_API_URL);
void logout(std::string_view api_url = DEFAULT_AUTH_API_URL,
            const std::optional<std::string>& token = std::nullopt);
std::pair<bool, nlohmann::ordered_json>
richiedi_info_account(std::string_view token, std::string_view api_url = DEFAULT_AUTH_API_URL);
std::pair<bool, std::string>
richiedi_elimina_account(std::string_view token, std::string_view api_url = DEFAULT_AUTH_API_URL);

} // namespace quillmere::account
