#include "portfolio/testo_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillmere::portfolio {

namespace {

constexpr char ESADECIMALI[] = "0123456789abcdef";

void aggiungi_numero(std::string& out, double v, bool* fedele) {
    if (!std::isfinite(v)) {
        out.append("null");
        *fedele = false;
        return;
    }
    std::array<char, 64> buf{};
    const auto [fine, err] =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    if (err != std::errc{}) {
        out.append("null");
        *fedele = false;
        return;
    }
    // Shortest digits and exponent: "-d.ddde+XX".
    const char* p = buf.data();
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char cifre[32];
    int n = 0;
    while (p < fine && *p != 'e') {
        if (*p != '.') {
            cifre[n++] = *p;
        }
        ++p;
    }
    int esponente = 0;
    if (p < fine) {
        std::from_chars(p + (p[1] == '+' ? 2 : 1), fine, esponente);
    }
    const int punto = esponente + 1; // digits are 0.ddd x 10^punto
    if (punto > -4 && punto <= 16) {
        if (punto <= 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-punto), '0');
            out.append(cifre, static_cast<std::size_t>(n));
        } else if (punto >= n) {
            out.append(cifre, static_cast<std::size_t>(n));
            out.append(static_cast<std::size_t>(punto - n), '0');
            out.append(".0");
        } else {
            out.append(cifre, static_cast<std::size_t>(punto));
            out.push_back('.');
            out.append(cifre + punto, static_cast<std::size_t>(n - punto));
        }
        return;
    }
    out.push_back(cifre[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(cifre + 1, static_cast<std::size_t>(n - 1));
    }
    char esp[16];
    const int m = std::snprintf(esp, sizeof esp, "e%c%02d", esponente < 0 ? '-' : '+',
                                esponente < 0 ? -esponente : esponente);
    out.append(esp, static_cast<std::size_t>(m));
}

// Length of the valid UTF-8 sequence at `i`, 0 when the bytes there are not one.
std::size_t sequenza_utf8(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) {
        return static_cast<unsigned char>(s[k]);
    };
    const unsigned char c = b(i);
    const std::size_t resto = s.size() - i;
    auto cont = [&](std::size_t k) {
        return (b(i + k) & 0xC0) == 0x80;
    };
    if (c >= 0xC2 && c <= 0xDF) {
        return resto >= 2 && cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (resto < 3 || !cont(1) || !cont(2)) {
            return 0;
        }
        if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) > 0x9F)) {
            return 0;
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (resto < 4 || !cont(1) || !cont(2) || !cont(3)) {
            return 0;
        }
        if ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) > 0x8F)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

void aggiungi_testo(std::string& out, const std::string& s, bool* fedele) {
    out.push_back('"');
    std::size_t inizio = 0; // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = sequenza_utf8(s, i)) {
                i += n;
                continue;
            }
        }
        out.append(s, inizio, i - inizio);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.push_back(ESADECIMALI[c >> 4]);
                out.push_back(ESADECIMALI[c & 0xF]);
            } else {
                out.append("\xEF\xBF\xBD"); // an invalid byte
                *fedele = false;
            }
        }
        ++i;
        inizio = i;
    }
    out.append(s, inizio, std::string::npos);
    out.push_back('"');
}

void a_capo(std::string& out, int livello) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(livello) * 2, ' ');
}

void aggiungi(std::string& out, const Documento& v, int livello, bool* fedele) {
    switch (v.type()) {
    case Documento::value_t::object: {
        if (v.empty()) {
            out.append("{}");
            return;
        }
        out.push_back('{');
        bool primo = true;
        for (const auto& [chiave, valore] : v.items()) {
            if (!primo) {
                out.push_back(',');
            }
            primo = false;
            a_capo(out, livello + 1);
            aggiungi_testo(out, chiave, fedele);
            out.append(": ");
            aggiungi(out, valore, livello + 1, fedele);
        }
        a_capo(out, livello);
        out.push_back('}');
        return;
    }
    case Documento::value_t::array: {
        if (v.empty()) {
            out.append("[]");
            return;
        }
        out.push_back('[');
        bool primo = true;
        for (const auto& valore : v) {
            if (!primo) {
                out.push_back(',');
            }
            primo = false;
            a_capo(out, livello + 1);
            aggiungi(out, valore, livello + 1, fedele);
        }
        a_capo(out, livello);
        out.push_back(']');
        return;
    }
    case Documento::value_t::string:
        aggiungi_testo(out, v.get_ref<const std::string&>(), fedele);
        return;
    case Documento::value_t::boolean:
        out.append(v.get<bool>() ? "true" : "false");
        return;
    case Documento::value_t::number_integer:
        out.append(std::to_string(v.get<std::int64_t>()));
        return;
    case Documento::value_t::number_unsigned:
        out.append(std::to_string(v.get<std::uint64_t>()));
        return;
    case Documento::value_t::number_float:
        aggiungi_numero(out, v.get<double>(), fedele);
        return;
    case Documento::value_t::null:
        out.append("null");
        return;
    case Documento::value_t::binary:
    case Documento::value_t::discarded:
        out.append("null");
        *fedele = false;
        return;
    }
}

} // namespace

std::string testo_json(const Documento& documento, bool* fedele) {
    bool ignorato = true;
    bool* esito = fedele != nullptr ? fedele : &ignorato;
    *esito = true;
    std::string out;
    aggiungi(out, documento, 0, esito);
    return out;
}

std::string testo_numero_json(double valore) {
    bool ignorato = true;
    std::string out;
    aggiungi_numero(out, valore, &ignorato);
    return out;
}

} // namespace quillmere::portfolio
