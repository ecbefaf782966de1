#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// Rounds to `decimali` decimals from the exact binary value, ties to even
// (the result of printf's "%.*f"), so 0.125 -> 0.12 and 62.5 -> 62.
double arrotonda(double valore, int decimali);

// Fixed text with `decimali` decimals and a decimal point, rounded as `arrotonda`.
std::string testo_fisso(double valore, int decimali);

// Same as `testo_fisso` with the Italian decimal comma and no thousands separator.
std::string testo_fisso_virgola(double valore, int decimali);

// Shortest text that reads back as the same double ("2.1", "100", "1e-07").
std::string testo_breve(double valore);

// Shortest round-trip text that always shows it is a floating-point number ("100.0").
std::string testo_breve_float(double valore);

// A decimal number written by a person: "," or "." as the decimal separator whatever the
// locale, an optional leading sign, nothing else (no blanks, exponent or thousands
// separators). Nothing for any other text.
std::optional<double> leggi_decimale(std::string_view testo);

// An amount typed into a box that keeps `decimali` decimals: "1.250,40", "1 250,40",
// "1250,40" and "1250.40" all read 1250.40 ("." or blanks group thousands, "," ends the
// whole part). With fewer than three decimals, one "." or "," followed by exactly three
// digits ("1.250", "1,250") could be a thousands group or a decimal point: `ambiguo`, never
// a guess. `valore` is empty for any text that is not an amount.
struct LetturaImporto final {
    std::optional<double> valore;
    bool ambiguo = false;
};
LetturaImporto leggi_importo(std::string_view testo, int decimali);

} // namespace quillmere
