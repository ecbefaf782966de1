#pragma once

#include "base/vornic_config.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::base {

// Address of the local development service, used when no service address is set.
inline constexpr const char* DEFAULT_AUTH_API_URL = "http://127.0.0.1:8765";

// Readers of single keys, built on the field readers of base/campi_json.h. A stored value
// of a type the reader cannot use (a string for a number, a list for an object) gives the
// key's default; no reader throws.
double leggi_numero(const Config& config, std::string_view chiave);
std::int64_t leggi_intero(const Config& config, std::string_view chiave);
bool leggi_bool(const Config& config, std::string_view chiave);
std::string leggi_testo(const Config& config, std::string_view chiave);
// The string entries of a list (others are skipped).
std::vector<std::string> leggi_lista_testi(const Config& config, std::string_view chiave);
// The key-to-label pairs of an object, in stored order (non-string labels are skipped).
std::vector<std::pair<std::string, std::string>> leggi_etichette(const Config& config,
                                                                 std::string_view chiave);

// `tema_ui` as the start-up reads it: "giorno" or, for anything else, "notte".
std::string tema_config(const Config& config);

// `auth_api_url` trimmed, or DEFAULT_AUTH_API_URL when empty.
std::string indirizzo_servizio(const Config& config);

// `risultati_api_key` trimmed.
std::string chiave_api_risultati(const Config& config);

// `risultati_api_provider` trimmed, "auto" when empty.
std::string provider_risultati(const Config& config);

} // namespace quillmere::base
