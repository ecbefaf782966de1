/*
 * Reads single typed settings out of a JSON configuration. A reader first tries the stored value,
 * then the value under the same key in valori_default(), and at last settles for zero, false or an
 * empty result. The type is tested on both sides, so a default of the wrong type is passed over as
 * well. The last four functions build on leggi_testo and add the rules of one setting, such as
 * trimming or a fixed fallback.
 */
#include "base/lettura_config.h"

#include "base/campi_json.h"
#include "base/testo.h"

namespace quillmere::base {

namespace {

// A key with no default gives a shared null value, so callers can test its type straight away
// without a pointer check.
const Config& predefinito(std::string_view chiave) {
    static const Config nullo;
    const Config* v = campo(valori_default(), chiave);
    return v ? *v : nullo;
}

} // namespace

double leggi_numero(const Config& config, std::string_view chiave) {
    if (const auto n = numero_campo(config, chiave)) {
        return *n;
    }
    return numero(predefinito(chiave)).value_or(0.0);
}

std::int64_t leggi_intero(const Config& config, std::string_view chiave) {
    if (const Config* v = campo(config, chiave)) {
        if (const auto n = intero(*v)) {
            return *n;
        }
    }
    return intero(predefinito(chiave)).value_or(0);
}

bool leggi_bool(const Config& config, std::string_view chiave) {
    const Config& d = predefinito(chiave);
    // The type test comes before get, so a default that is not a boolean counts as false.
    return vero_campo(config, chiave, d.is_boolean() && d.get<bool>());
}

std::string leggi_testo(const Config& config, std::string_view chiave) {
    if (const std::string* t = campo_testo(config, chiave)) {
        return *t;
    }
    const Config& d = predefinito(chiave);
    return d.is_string() ? d.get<std::string>() : std::string();
}

std::vector<std::string> leggi_lista_testi(const Config& config, std::string_view chiave) {
    const Config* v = campo(config, chiave);
    // Only a missing or wrongly typed value brings in the default: a stored empty array is kept
    // and gives an empty list.
    if (v == nullptr || !v->is_array()) {
        v = &predefinito(chiave);
    }
    std::vector<std::string> lista;
    if (v->is_array()) {
        for (const auto& voce : *v) {
            if (voce.is_string()) {
                lista.push_back(voce.get<std::string>());
            }
        }
    }
    return lista;
}

std::vector<std::pair<std::string, std::string>> leggi_etichette(const Config& config,
                                                                 std::string_view chiave) {
    const Config* v = campo(config, chiave);
    if (v == nullptr || !v->is_object()) {
        v = &predefinito(chiave);
    }
    std::vector<std::pair<std::string, std::string>> etichette;
    if (v->is_object()) {
        for (const auto& [k, etichetta] : v->items()) {
            if (etichetta.is_string()) {
                etichette.emplace_back(k, etichetta.get<std::string>());
            }
        }
    }
    return etichette;
}

std::string tema_config(const Config& config) {
    return leggi_testo(config, "tema_ui") == "giorno" ? "giorno" : "notte";
}

std::string indirizzo_servizio(const Config& config) {
    // Trimming comes before the empty test, so an address made only of blanks also gives the
    // fallback.
    std::string url(rifila(leggi_testo(config, "auth_api_url")));
    return url.empty() ? std::string(DEFAULT_AUTH_API_URL) : url;
}

std::string chiave_api_risultati(const Config& config) {
    return std::string(rifila(leggi_testo(config, "risultati_api_key")));
}

std::string provider_risultati(const Config& config) {
    const std::string provider(rifila(leggi_testo(config, "risultati_api_provider")));
    return provider.empty() ? "auto" : provider;
}

} // namespace quillmere::base
