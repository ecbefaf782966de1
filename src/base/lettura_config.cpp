#include "base/lettura_config.h"

#include "base/testo.h"

#include <cmath>
#include <limits>

namespace quillmere::base {

namespace {

const Config* valore(const Config& config, std::string_view chiave) {
    if (!config.is_object()) {
        return nullptr;
    }
    const auto it = config.find(chiave);
    return it == config.end() ? nullptr : &*it;
}

const Config& predefinito(std::string_view chiave) {
    static const Config nullo;
    const auto* v = valore(valori_default(), chiave);
    return v ? *v : nullo;
}

bool numero_finito(const Config* v) {
    return v != nullptr && v->is_number() && std::isfinite(v->get<double>());
}

} // namespace

double leggi_numero(const Config& config, std::string_view chiave) {
    if (const auto* v = valore(config, chiave); numero_finito(v)) {
        return v->get<double>();
    }
    const auto& d = predefinito(chiave);
    return d.is_number() ? d.get<double>() : 0.0;
}

std::int64_t leggi_intero(const Config& config, std::string_view chiave) {
    const auto* v = valore(config, chiave);
    if (v != nullptr && v->is_number_integer()) {
        return v->get<std::int64_t>();
    }
    // A whole number stored as 120.0 counts; anything out of range takes the default.
    constexpr double limite = 9.0e18;
    if (numero_finito(v) && std::fabs(v->get<double>()) < limite) {
        return static_cast<std::int64_t>(std::trunc(v->get<double>()));
    }
    const auto& d = predefinito(chiave);
    return d.is_number_integer() ? d.get<std::int64_t>() : 0;
}

bool leggi_bool(const Config& config, std::string_view chiave) {
    if (const auto* v = valore(config, chiave); v != nullptr && v->is_boolean()) {
        return v->get<bool>();
    }
    const auto& d = predefinito(chiave);
    return d.is_boolean() && d.get<bool>();
}

std::string leggi_testo(const Config& config, std::string_view chiave) {
    if (const auto* v = valore(config, chiave); v != nullptr && v->is_string()) {
        return v->get<std::string>();
    }
    const auto& d = predefinito(chiave);
    return d.is_string() ? d.get<std::string>() : std::string();
}

std::vector<std::string> leggi_lista_testi(const Config& config, std::string_view chiave) {
    const auto* v = valore(config, chiave);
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
    const auto* v = valore(config, chiave);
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
