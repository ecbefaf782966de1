#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::board {

using json = nlohmann::ordered_json;

// Tolerant readers of message and configuration fields: a missing field or one of
// an unexpected type reads as absent, never as an error.

inline std::string testo_campo(const json& oggetto, std::string_view chiave) {
    if (!oggetto.is_object()) {
        return {};
    }
    const auto it = oggetto.find(chiave);
    if (it == oggetto.end() || !it->is_string()) {
        return {};
    }
    return it->get<std::string>();
}

inline std::optional<double> numero(const json& valore) {
    if (valore.is_number()) {
        return valore.get<double>();
    }
    return std::nullopt;
}

inline std::optional<double> numero_campo(const json& oggetto, std::string_view chiave) {
    if (!oggetto.is_object()) {
        return std::nullopt;
    }
    const auto it = oggetto.find(chiave);
    if (it == oggetto.end()) {
        return std::nullopt;
    }
    return numero(*it);
}

inline bool vero_campo(const json& oggetto, std::string_view chiave, bool predefinito = false) {
    if (!oggetto.is_object()) {
        return predefinito;
    }
    const auto it = oggetto.find(chiave);
    if (it == oggetto.end() || !it->is_boolean()) {
        return predefinito;
    }
    return it->get<bool>();
}

// The array under `chiave`, or an empty array.
inline const json& array_campo(const json& oggetto, std::string_view chiave) {
    static const json vuoto = json::array();
    if (!oggetto.is_object()) {
        return vuoto;
    }
    const auto it = oggetto.find(chiave);
    if (it == oggetto.end() || !it->is_array()) {
        return vuoto;
    }
    return *it;
}

inline bool contiene_testo(const json& lista, std::string_view valore) {
    if (!lista.is_array()) {
        return false;
    }
    for (const auto& v : lista) {
        if (v.is_string() && v.get_ref<const std::string&>() == valore) {
            return true;
        }
    }
    return false;
}

} // namespace quillmere::board
