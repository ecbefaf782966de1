/*
 * Adds the odds to a bookmaker address as a highlight parameter, after removing earlier ones. The
 * odds become text first; if that is empty, the address is returned as it came. Otherwise the
 * address is cut at the first '#' and then at the first '?', and the cleaned fragment decides the
 * place: in the query if something of the fragment remains, as a new fragment if not. Queries are
 * handled as decoded pairs, whereas fragments are edited as raw text so that a site's route keeps
 * its spelling.
 */
#include "board/notifiche/url_evidenziazione.h"

#include "base/numeri.h"
#include "base/testo.h"

#include <cmath>
#include <utility>
#include <vector>

namespace quillmere::board {

namespace {

using Coppie = std::vector<std::pair<std::string, std::string>>;

// Form decoding: '+' is a blank, %XX a byte.
std::string decodifica_form(std::string_view testo) {
    std::string out;
    out.reserve(testo.size());
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < testo.size() && valore_hex(testo[i + 1]) >= 0 &&
                   valore_hex(testo[i + 2]) >= 0) {
            out += static_cast<char>(valore_hex(testo[i + 1]) * 16 + valore_hex(testo[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Form encoding: letters, digits and "_.-~" stay, a blank becomes '+', the rest %XX.
std::string codifica_form(std::string_view testo) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(testo.size() * 3);
    for (const char c : testo) {
        // Bytes above 127 would be negative where char is signed and would index HEX out of bounds
        // after the shift.
        const auto u = static_cast<unsigned char>(c);
        const bool sicuro = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                            (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-' || u == '~';
        if (sicuro) {
            out += c;
        } else if (u == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 0x0F];
        }
    }
    return out;
}

// Pairs of a query, keeping those with empty values; empty segments are dropped.
Coppie coppie_query(std::string_view query) {
    Coppie coppie;
    std::size_t inizio = 0;
    // With `<=` the last segment is handled even when empty, and stepping past the end stops the
    // loop; an empty query gives no pairs.
    while (inizio <= query.size()) {
        std::size_t fine = query.find('&', inizio);
        if (fine == std::string_view::npos) {
            fine = query.size();
        }
        const std::string_view pezzo = query.substr(inizio, fine - inizio);
        if (!pezzo.empty()) {
            // Splitting comes before decoding, so an encoded '&' or '=' inside a value does not
            // separate anything. Only the first '=' counts: "a=b=c" gives "a" and "b=c".
            const std::size_t uguale = pezzo.find('=');
            if (uguale == std::string_view::npos) {
                coppie.emplace_back(decodifica_form(pezzo), std::string());
            } else {
                coppie.emplace_back(decodifica_form(pezzo.substr(0, uguale)),
                                    decodifica_form(pezzo.substr(uguale + 1)));
            }
        }
        inizio = fine + 1;
    }
    return coppie;
}

// Each pair is written with its '=', so a bare "x" read by `coppie_query` comes back as "x=".
std::string query_codificata(const Coppie& coppie) {
    std::string out;
    for (const auto& [nome, valore] : coppie) {
        if (!out.empty()) {
            out += '&';
        }
        out += codifica_form(nome);
        out += '=';
        out += codifica_form(valore);
    }
    return out;
}

// Names are compared after decoding, so a parameter written as "sb%2Devidenzia" is found too.
bool contiene_evidenzia(const Coppie& coppie) {
    for (const auto& c : coppie) {
        if (c.first == PARAMETRO_EVIDENZIA) {
            return true;
        }
    }
    return false;
}

Coppie senza_evidenzia(Coppie coppie) {
    std::erase_if(coppie, [](const auto& c) { return c.first == PARAMETRO_EVIDENZIA; });
    return coppie;
}

// Compares the raw name, without decoding. A piece with no '=' is taken whole, so the bare
// parameter name matches as well.
bool pezzo_evidenzia(std::string_view pezzo) {
    const std::string_view nome = pezzo.substr(0, pezzo.find('='));
    return nome == PARAMETRO_EVIDENZIA;
}

// The fragment without any highlight parameter of its own (an earlier "#sb-evidenzia=..." or a
// route's "?sb-evidenzia=..."), so that exactly one is ever present.
std::string frammento_senza_evidenzia(std::string_view frammento) {
    std::string out;
    // The separator a dropped piece leaves to the next one (a flag, not std::optional<char>,
    // which GCC's -O1 under TSan wrongly sees as read uninitialised).
    bool ha_eredita = false;
    char eredita = 0;
    char prima = 0;
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t fine = frammento.find_first_of("?&", inizio);
        const std::string_view pezzo = frammento.substr(inizio, fine - inizio);
        if (pezzo_evidenzia(pezzo)) {
            // In a run of dropped pieces the first separator is the one kept, since it is the one
            // that followed the last copied text.
            if (!ha_eredita) {
                ha_eredita = true;
                eredita = prima;
            }
        } else {
            char separatore = prima;
            // Only a '?' or the start of the fragment (0) is inherited. After a dropped '&' piece
            // the next one keeps its own separator.
            if (ha_eredita && (eredita == 0 || eredita == '?')) {
                separatore = eredita;
            }
            ha_eredita = false;
            if (separatore != 0) {
                out += separatore;
            }
            out += pezzo;
        }
        if (fine == std::string_view::npos) {
            return out;
        }
        prima = frammento[fine];
        inizio = fine + 1;
    }
}

} // namespace

std::string testo_quota_evidenziazione(const nlohmann::ordered_json& quota) {
    if (quota.is_number_integer() || quota.is_number_unsigned()) {
        return quota.get<long long>() > 0 ? quota.dump() : std::string();
    }
    if (quota.is_number_float()) {
        // Zero, negative and non-finite odds give an empty text, as does a number stored as a JSON
        // string.
        const double q = quota.get<double>();
        return std::isfinite(q) && q > 0 ? testo_breve_float(q) : std::string();
    }
    return {};
}

std::string _url_con_evidenziazione(std::string_view url, const nlohmann::ordered_json& quota) {
    const std::string valore = testo_quota_evidenziazione(quota);
    if (url.empty() || valore.empty()) {
        return std::string(url);
    }
    const std::size_t cancelletto = url.find('#');
    // The fragment is cut off before looking for '?', so a '?' inside a route is not mistaken for
    // the start of the query.
    const std::string_view senza_frammento = url.substr(0, cancelletto);
    const std::string frammento = cancelletto == std::string_view::npos
                                      ? std::string()
                                      : frammento_senza_evidenzia(url.substr(cancelletto + 1));
    const std::size_t punto_domanda = senza_frammento.find('?');
    const std::string_view base = senza_frammento.substr(0, punto_domanda);
    const std::string_view query = punto_domanda == std::string_view::npos
                                       ? std::string_view()
                                       : senza_frammento.substr(punto_domanda + 1);
    // Tested after cleaning: an address whose fragment held only an old highlight takes the other
    // path. With odds 2.05, "/p?a=1#/live" becomes "/p?a=1&sb-evidenzia=2.05#/live".
    if (!frammento.empty()) {
        Coppie coppie = senza_evidenzia(coppie_query(query));
        coppie.emplace_back(std::string(PARAMETRO_EVIDENZIA), valore);
        return std::string(base) + "?" + query_codificata(coppie) + "#" + frammento;
    }

    // An old value left in the query would contradict the new one at the end.
    std::string indirizzo(senza_frammento);
    // The query is rebuilt only when it holds an old highlight; otherwise its original encoding is
    // left untouched. If nothing else remains, the '?' goes too.
    if (const Coppie coppie = coppie_query(query); contiene_evidenzia(coppie)) {
        const std::string resto = query_codificata(senza_evidenzia(coppie));
        indirizzo = std::string(base) + (resto.empty() ? "" : "?" + resto);
    }
    return indirizzo + "#" + std::string(PARAMETRO_EVIDENZIA) + "=" + valore;
}

} // namespace quillmere::board
