#include "base/numeri.h"

#include <algorithm>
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

namespace {

bool solo_cifre(std::string_view t) {
    return t.find_first_not_of("0123456789") == std::string_view::npos;
}

// The whole part with optional thousands groups: "1", "1250", "1.250", "1 250 000".
std::optional<std::string> parte_intera(std::string_view t, char gruppo) {
    if (gruppo == 0) {
        return solo_cifre(t) ? std::optional<std::string>(t) : std::nullopt;
    }
    std::string cifre;
    std::size_t inizio = 0;
    bool primo = true;
    while (true) {
        const std::size_t fine = t.find(gruppo, inizio);
        const std::string_view pezzo = t.substr(
            inizio, fine == std::string_view::npos ? std::string_view::npos : fine - inizio);
        const bool misura = primo ? (!pezzo.empty() && pezzo.size() <= 3) : pezzo.size() == 3;
        if (!misura || !solo_cifre(pezzo)) {
            return std::nullopt;
        }
        cifre += pezzo;
        primo = false;
        if (fine == std::string_view::npos) {
            return cifre;
        }
        inizio = fine + 1;
    }
}

} // namespace

LetturaImporto leggi_importo(std::string_view testo, int decimali) {
    std::string t;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        // A no-break space (U+00A0) or narrow one (U+202F) groups thousands like a blank.
        if (testo.compare(i, 2, "\xc2\xa0") == 0) {
            t += ' ';
            ++i;
        } else if (testo.compare(i, 3, "\xe2\x80\xaf") == 0) {
            t += ' ';
            i += 2;
        } else {
            t += testo[i];
        }
    }
    std::string segno;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        segno = t[0] == '-' ? "-" : "";
        t.erase(0, 1);
    }
    const auto virgole = std::count(t.begin(), t.end(), ',');
    const auto punti = std::count(t.begin(), t.end(), '.');
    const bool spazi = t.find(' ') != std::string::npos;
    char decimale = 0;
    char gruppo = spazi ? ' ' : 0;
    if (virgole > 1 || (virgole == 1 && punti > 0 && t.find('.') > t.find(','))) {
        // "1,250,000" or "1,250.40": the comma cannot end the whole part.
        return {{}, virgole > 1 || punti > 0};
    }
    if (virgole == 1) {
        decimale = ',';
        if (punti > 0) {
            if (spazi) {
                return {};
            }
            gruppo = '.';
        }
    } else if (punti > 1) {
        if (spazi) {
            return {};
        }
        gruppo = '.';
    } else if (punti == 1) {
        decimale = '.';
    }
    const std::size_t pos = decimale ? t.find(decimale) : std::string::npos;
    const std::string_view intera = std::string_view(t).substr(0, pos);
    const std::string_view frazione =
        pos == std::string::npos ? std::string_view{} : std::string_view(t).substr(pos + 1);
    if (!solo_cifre(frazione) || (intera.empty() && frazione.empty())) {
        return {};
    }
    if (decimali < 3 && gruppo == 0 && frazione.size() == 3 && !intera.empty() &&
        intera.size() <= 3 && intera[0] != '0') {
        return {{}, true};
    }
    if (static_cast<int>(frazione.size()) > decimali) {
        return {};
    }
    const auto cifre =
        intera.empty() ? std::optional<std::string>("0") : parte_intera(intera, gruppo);
    if (!cifre) {
        return {};
    }
    const std::string normale =
        segno + *cifre + (frazione.empty() ? "" : ".") + std::string(frazione);
    double valore = 0.0;
    const char* fine = normale.data() + normale.size();
    const auto [p, err] = std::from_chars(normale.data(), fine, valore);
    if (err != std::errc{} || p != fine) {
        return {};
    }
    return {valore, false};
}

} // namespace quillmere
