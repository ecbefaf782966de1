#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

using json = nlohmann::ordered_json;

// Tolerant readers of fields of records that come from messages, files and answers of any
// device: a missing field, a record that is not an object or a value of a type the reader
// cannot use reads as absent (or the given default), never as an error.

// The value under `chiave`; nullptr when `oggetto` is not an object or has no such key.
const json* campo(const json& oggetto, std::string_view chiave);

// A copy of the value under `chiave`, or `predefinito`.
json campo_o(const json& oggetto, std::string_view chiave, json predefinito = nullptr);

// Whether a text can stand for a number. Message odds and configuration values are JSON
// numbers only; fields that other devices or older files may hold as text ("12.5", " 1e3 ")
// are read with `anche_testo`. A text is read whole once trimmed, whatever the locale.
enum class Lettura { solo_numeri, anche_testo };

// A finite number, or absent.
std::optional<double> numero(const json& valore, Lettura lettura = Lettura::solo_numeri);
std::optional<double> numero_campo(const json& oggetto, std::string_view chiave,
                                   Lettura lettura = Lettura::solo_numeri);
double numero_o(const json& oggetto, std::string_view chiave, double predefinito,
                Lettura lettura = Lettura::solo_numeri);

// A whole number: a JSON integer, or what `numero` reads cut to its whole part when it fits.
std::optional<std::int64_t> intero(const json& valore, Lettura lettura = Lettura::solo_numeri);

// The text under `chiave`; nullptr when missing or not a text.
const std::string* campo_testo(const json& oggetto, std::string_view chiave);
std::string testo_campo(const json& oggetto, std::string_view chiave,
                        std::string_view predefinito = {});

// A JSON true or false; any other value is `predefinito`.
bool vero_campo(const json& oggetto, std::string_view chiave, bool predefinito = false);

// The list (object) under `chiave`, or an empty one.
const json& array_campo(const json& oggetto, std::string_view chiave);
const json& oggetto_campo(const json& oggetto, std::string_view chiave);

// True when `lista` is a list holding the text `valore`.
bool contiene_testo(const json& lista, std::string_view valore);

} // namespace quillmere
