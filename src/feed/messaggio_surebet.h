#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::feed {

// A surebet message stays the JSON object it arrived as; these helpers read it.
using Surebet = nlohmann::ordered_json;

// Message kind, from the top-level `tipo`.
enum class TipoMessaggio {
    completa,  // absent or any unknown value: the whole object replaces the stored one
    rimozione, // "rimozione"
    a_rischio, // "a_rischio"
    rientro,   // "rientro"
};

TipoMessaggio tipo_messaggio(const Surebet& messaggio);

// The `tipo` text of a kind, or nothing for a full surebet.
std::optional<std::string_view> nome_tipo(TipoMessaggio tipo);

// Key of the board row: the surebet's id (base/id_surebet.h), otherwise the stream entry ID.
std::string chiave_riga(const Surebet& messaggio, std::string_view id_entry = {});

// A leg is dropped when the `gambe_tolte` in force is null, or an array holding the
// leg's `bookmaker`; false (or absent) drops nothing.
bool gamba_tolta(const Surebet& gamba, const Surebet& gambe_tolte);

// The alternative's `quota`, or the leg's when the alternative has none; nothing when
// neither is a number.
std::optional<double> quota_effettiva(const Surebet& alternativa, const Surebet& gamba);

// A snapshot value split into what it stands for: the full surebet (without the four
// snapshot fields) and, when it was at risk, the "a_rischio" message that follows it.
struct SnapshotDiviso {
    Surebet surebet;
    std::optional<Surebet> a_rischio;
};

// `id_campo` is the hash field name, given as `id` when the value has none.
SnapshotDiviso dividi_snapshot(Surebet valore, std::string_view id_campo = {});

// Outcome of decoding a payload: the object, or the reason it was refused.
struct PayloadDecodificato {
    std::optional<Surebet> messaggio;
    std::string errore;

    explicit operator bool() const { return messaggio.has_value(); }
};

// Deepest nesting accepted in a payload; deeper texts are refused rather than risk the
// stack in later recursive copies.
inline constexpr int PROFONDITA_MASSIMA_PAYLOAD = 256;

// Decodes a payload text: it must be valid JSON and an object. Never throws.
PayloadDecodificato decodifica_payload(std::string_view testo);

} // namespace quillmere::feed
