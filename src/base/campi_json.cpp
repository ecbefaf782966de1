/*
 * Reads fields out of JSON records, treating a wrong shape as absence. Lookups by key go through
 * `campo`, which answers nullptr for a non-object or a missing key; the typed readers then check
 * the type of the value and fall back to absent, nullptr or a default. Number conversion sits in
 * `numero`, which `intero` reuses for values not stored as integers.
 */
#include "base/campi_json.h"

#include "base/testo.h"

#include <charconv>
#include <cmath>

namespace quillmere {

namespace {

std::optional<double> numero_da_testo(std::string_view t) {
    t = rifila(t);
    // from_chars takes a leading minus but no plus, so "+12.5" is cut to "12.5" first.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    if (t.empty()) {
        return std::nullopt;
    }
    // from_chars reads the same whatever the locale and refuses hexadecimal forms.
    double v = 0.0;
    const auto [fine, err] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Stopping before the end refuses "12abc"; the finite check refuses "inf" and "nan", which
    // from_chars does parse.
    if (err != std::errc{} || fine != t.data() + t.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

} // namespace

// The pointer leads into `oggetto`, so it lasts only as long as that record stays alive and
// unchanged.
const json* campo(const json& oggetto, std::string_view chiave) {
    if (!oggetto.is_object()) {
        return nullptr;
    }
    const auto it = oggetto.find(chiave);
    return it == oggetto.end() ? nullptr : &*it;
}

json campo_o(const json& oggetto, std::string_view chiave, json predefinito) {
    const json* v = campo(oggetto, chiave);
    return v ? *v : predefinito;
}

std::optional<double> numero(const json& valore, Lettura lettura) {
    if (valore.is_number()) {
        const double v = valore.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (valore.is_string() && lettura == Lettura::anche_testo) {
        return numero_da_testo(valore.get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<double> numero_campo(const json& oggetto, std::string_view chiave, Lettura lettura) {
    const json* v = campo(oggetto, chiave);
    return v ? numero(*v, lettura) : std::nullopt;
}

double numero_o(const json& oggetto, std::string_view chiave, double predefinito, Lettura lettura) {
    return numero_campo(oggetto, chiave, lettura).value_or(predefinito);
}

std::optional<std::int64_t> intero(const json& valore, Lettura lettura) {
    if (valore.is_number_integer()) {
        return valore.get<std::int64_t>();
    }
    // A whole number stored as 120.0 counts; anything out of range is absent.
    constexpr double limite = 9.0e18;
    const auto v = numero(valore, lettura);
    // The limit stays under 2^63 (about 9.22e18), so the cast cannot overflow. 120.9 gives 120 and
    // -3.7 gives -3.
    if (v && std::fabs(*v) < limite) {
        return static_cast<std::int64_t>(std::trunc(*v));
    }
    return std::nullopt;
}

const std::string* campo_testo(const json& oggetto, std::string_view chiave) {
    const json* v = campo(oggetto, chiave);
    return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

std::string testo_campo(const json& oggetto, std::string_view chiave,
                        std::string_view predefinito) {
    const std::string* t = campo_testo(oggetto, chiave);
    return t ? *t : std::string(predefinito);
}

bool vero_campo(const json& oggetto, std::string_view chiave, bool predefinito) {
    const json* v = campo(oggetto, chiave);
    return v && v->is_boolean() ? v->get<bool>() : predefinito;
}

const json& array_campo(const json& oggetto, std::string_view chiave) {
    // Static, so the reference returned for an absent list outlives the call; a list that is found
    // is referenced inside `oggetto`.
    static const json vuoto = json::array();
    const json* v = campo(oggetto, chiave);
    return v && v->is_array() ? *v : vuoto;
}

const json& oggetto_campo(const json& oggetto, std::string_view chiave) {
    static const json vuoto = json::object();
    const json* v = campo(oggetto, chiave);
    return v && v->is_object() ? *v : vuoto;
}

bool contiene_testo(const json& lista, std::string_view valore) {
    if (!lista.is_array()) {
        return false;
    }
    for (const auto& v : lista) {
        // Elements that are not texts are skipped: the number 7 does not match "7".
        if (v.is_string() && v.get_ref<const std::string&>() == valore) {
            return true;
        }
    }
    return false;
}

} // namespace quillmere
