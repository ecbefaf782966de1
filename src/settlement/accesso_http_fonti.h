#pragma once

#include "settlement/client_http_fonti.h"
#include "settlement/tabelle_fonti.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::settlement {

inline constexpr const char* AGENTE_BROWSER =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";

// How deep a source's JSON answer may nest before it is refused.
inline constexpr int PROFONDITA_MASSIMA_JSON_FONTI = 64;

// The four GETs of the result sources. None throws for network, HTTP, time-out or body
// failures: each gives the answer or nothing and at most a log line. The browser-like
// client is tried first where the sources need it, when there is one.
class AccessoHttpFonti final {
public:
    AccessoHttpFonti(std::shared_ptr<ClientHttpFonti> semplice,
                     std::shared_ptr<ClientHttpFonti> browser,
                     std::shared_ptr<TabelleFonti> tabelle);

    // Plain client, the caller's headers as they are; nothing on any failure. A body that
    // is not valid UTF-8 throws (a fault of the source, caught by the dispatcher).
    std::optional<nlohmann::ordered_json> _http_get_json(const std::string& url,
                                                         const IntestazioniHttp& intestazioni);

    std::optional<std::string>
    _http_get_bytes(const std::string& url, const IntestazioniHttp& intestazioni, bool silenzioso);

    std::optional<std::string>
    _http_get_text(const std::string& url, const IntestazioniHttp& extra,
                   std::chrono::milliseconds timeout = TIMEOUT_FONTI_DEFAULT,
                   std::string_view etichetta = "http");

    std::optional<std::string>
    _http_get_bytes_quiet(const std::string& url, const IntestazioniHttp& extra,
                          std::chrono::milliseconds timeout = TIMEOUT_FONTI_DEFAULT,
                          std::string_view etichetta = "http");

    // The plain client alone (feeds that need no browser): the raw body, or nothing with the
    // reason in `errore` (an error status counts as a failure).
    std::optional<std::string> http_get_semplice(const std::string& url,
                                                 const IntestazioniHttp& intestazioni,
                                                 std::string& errore);

    // `http_get_semplice` read as bounded JSON (invalid bytes replaced); on any failure writes
    // "<etichetta> fallito: <reason>" and gives nothing.
    std::optional<nlohmann::ordered_json>
    http_get_json_semplice(const std::string& url, const IntestazioniHttp& intestazioni,
                           std::string_view etichetta);

    // Only "scoremer" with status 403 blocks; the first time writes its line.
    void _segna_fonte_bloccata(std::string_view etichetta, long stato);

    void _log_http_limitato(std::string_view etichetta, std::string_view riga);

    TabelleFonti& tabelle() { return *tabelle_; }
    bool browser_disponibile() const { return browser_ != nullptr; }

private:
    std::shared_ptr<ClientHttpFonti> semplice_;
    std::shared_ptr<ClientHttpFonti> browser_;
    std::shared_ptr<TabelleFonti> tabelle_;
};

// Defaults with the caller's headers on top; equal names (any letter case) take the caller's.
IntestazioniHttp unisci_intestazioni(IntestazioniHttp base, const IntestazioniHttp& sopra);

// Bytes as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string utf8_con_sostituzioni(std::string_view grezzo);

bool utf8_valido(std::string_view testo);

// Parses JSON text nesting at most `profondita` levels; nothing for invalid or deeper text.
std::optional<nlohmann::ordered_json> json_limitato(std::string_view testo,
                                                    int profondita = PROFONDITA_MASSIMA_JSON_FONTI);

} // namespace quillmere::settlement
