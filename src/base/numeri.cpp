/*
 * Formats doubles as text and reads decimals typed by a person. testo_fisso is the base of the
 * fixed forms: arrotonda rounds by way of its text, so a rounded number and a printed one agree on
 * ties, and testo_fisso_virgola only swaps the point for a comma.
 */
#include "base/numeri.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillmere {

double arrotonda(double valore, int decimali) {
    if (!std::isfinite(valore)) {
        return valore;
    }
    return std::strtod(testo_fisso(valore, decimali).c_str(), nullptr);
}

std::string testo_fisso(double valore, int decimali) {
    // Room for the sign, the 309 integer digits of the largest double and about 200 decimals.
    // Beyond that to_chars fails and std::to_string answers with its six decimals.
    std::array<char, 512> buf{};
    const auto [fine, err] = std::to_chars(buf.data(), buf.data() + buf.size(), valore,
                                           std::chars_format::fixed, decimali < 0 ? 0 : decimali);
    if (err != std::errc{}) {
        return std::to_string(valore);
    }
    std::string testo(buf.data(), fine);
    // Only a result made of zeros loses its sign: -0.004 with two decimals becomes "0.00", while
    // "-0.05" stays as it is.
    if (testo == "-0" || testo.rfind("-0.", 0) == 0) {
        // "-0.00" reads as a negative amount on screen and in files.
        if (testo.find_first_not_of("-0.") == std::string::npos) {
            testo.erase(0, 1);
        }
    }
    return testo;
}

std::string testo_fisso_virgola(double valore, int decimali) {
    std::string testo = testo_fisso(valore, decimali);
    for (char& c : testo) {
        if (c == '.') {
            c = ',';
        }
    }
    return testo;
}

std::string testo_breve(double valore) {
    std::array<char, 64> buf{};
    const auto [fine, err] = std::to_chars(buf.data(), buf.data() + buf.size(), valore);
    if (err != std::errc{}) {
        return std::to_string(valore);
    }
    return std::string(buf.data(), fine);
}

std::string testo_breve_float(double valore) {
    std::string testo = testo_breve(valore);
    // Without a point or an exponent the text would read as an integer, so "100" becomes "100.0"
    // and "1e-07" is left alone.
    if (std::isfinite(valore) && testo.find_first_of(".eEn") == std::string::npos) {
        testo += ".0";
    }
    return testo;
}

std::optional<double> leggi_decimale(std::string_view testo) {
    std::string normale;
    bool separatore = false;
    bool cifre = false;
    // Builds the form from_chars accepts, which has no leading plus and no comma: "+1,5" becomes
    // "1.5". Only one separator is allowed, so "1.234,5" is refused at the comma.
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c >= '0' && c <= '9') {
            cifre = true;
            normale += c;
        } else if ((c == ',' || c == '.') && !separatore) {
            separatore = true;
            normale += '.';
        } else if ((c == '-' || c == '+') && i == 0) {
            if (c == '-') {
                normale += c;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!cifre) {
        return std::nullopt;
    }
    double valore = 0.0;
    const char* fine = normale.data() + normale.size();
    const auto [p, err] = std::from_chars(normale.data(), fine, valore);
    if (err != std::errc{} || p != fine) {
        return std::nullopt;
    }
    return valore;
}

} // namespace quillmere
