// Markets that a final score alone cannot settle: a part of the match, a handicap, a quarter
// line. The sources give only the full-time score, so automatic settlement leaves them open.
#include "base/campi_json.h"
#include "base/testo.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace quillmere::settlement {

namespace {

bool cifra(char c) {
    return c >= '0' && c <= '9';
}

bool lettera(char c) {
    return c >= 'a' && c <= 'z';
}

// Words of a lower-cased text: runs of a-z and 0-9, a number keeping its "." or "," decimals
// ("2.25"); every other byte separates.
std::vector<std::string_view> parole(std::string_view t) {
    std::vector<std::string_view> r;
    size_t i = 0;
    while (i < t.size()) {
        if (!cifra(t[i]) && !lettera(t[i])) {
            ++i;
            continue;
        }
        const size_t inizio = i;
        while (i < t.size() && (cifra(t[i]) || lettera(t[i]) ||
                                ((t[i] == '.' || t[i] == ',') && i > inizio && cifra(t[i - 1]) &&
                                 i + 1 < t.size() && cifra(t[i + 1])))) {
            ++i;
        }
        r.push_back(t.substr(inizio, i - inizio));
    }
    return r;
}

template <size_t N>
bool tra(std::string_view parola, const std::array<std::string_view, N>& elenco) {
    return std::find(elenco.begin(), elenco.end(), parola) != elenco.end();
}

constexpr std::array<std::string_view, 11> PARTI_SEMPRE = {
    "1t", "2t", "ht", "1h", "2h", "1st", "2nd", "half", "halftime", "intervallo", "parziale"};
// Words that name a part when an ordinal stands beside them ("1° tempo", "set 2").
constexpr std::array<std::string_view, 8> PARTI_NUMERATE = {
    "tempo", "set", "periodo", "period", "quarter", "quarto", "frazione", "inning"};
constexpr std::array<std::string_view, 17> ORDINALI = {
    "1",     "2",      "3",     "4",      "5",   "primo", "secondo", "terzo", "quinto",
    "first", "second", "third", "fourth", "3rd", "4th",   "5th",     "1o"};
constexpr std::array<std::string_view, 7> HANDICAP = {"ah",  "eh",    "ahc",     "handicap",
                                                      "hcp", "asian", "asiatico"};

bool parte_della_partita(const std::vector<std::string_view>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (tra(p[i], PARTI_SEMPRE)) {
            return true;
        }
        if (tra(p[i], PARTI_NUMERATE) &&
            ((i > 0 && tra(p[i - 1], ORDINALI)) || (i + 1 < p.size() && tra(p[i + 1], ORDINALI)))) {
            return true;
        }
    }
    return false;
}

// "AH", "AH1", "handicap", "hcp", or a signed line in brackets ("(-1)", "( +0.5 )").
bool handicap(std::string_view t, const std::vector<std::string_view>& p) {
    for (const auto parola : p) {
        if (tra(parola, HANDICAP) ||
            (parola.size() == 3 && parola.substr(0, 2) == "ah" && cifra(parola[2]))) {
            return true;
        }
        if (parola.find("handicap") != std::string_view::npos ||
            parola.find("hcp") != std::string_view::npos) {
            return true;
        }
    }
    for (size_t i = t.find('('); i != std::string_view::npos; i = t.find('(', i + 1)) {
        size_t j = i + 1;
        while (j < t.size() && t[j] == ' ') {
            ++j;
        }
        if (j + 1 < t.size() && (t[j] == '+' || t[j] == '-') && cifra(t[j + 1])) {
            return true;
        }
    }
    return false;
}

// A line ending in .25 or .75: half the stake on each neighbouring line.
bool linea_a_quarti(const std::vector<std::string_view>& p) {
    for (const auto parola : p) {
        if (!cifra(parola.front())) {
            continue;
        }
        std::string numero(parola);
        std::replace(numero.begin(), numero.end(), ',', '.');
        double v = 0.0;
        const auto [fine, errore] =
            std::from_chars(numero.data(), numero.data() + numero.size(), v);
        if (errore != std::errc{} || fine != numero.data() + numero.size()) {
            continue;
        }
        const double quarti = v * 4.0;
        if (std::isfinite(quarti) && quarti == std::floor(quarti) &&
            std::fmod(quarti, 2.0) == 1.0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool mercato_solo_manuale(std::string_view mercato, std::string_view mercato_etichetta,
                          const InsiemeEtichette& etichette) {
    // Each text on its own, so that a label never reads as the ordinal of the market's words.
    std::vector<std::string> testi = {minuscolo_ascii(mercato) + " " +
                                      minuscolo_ascii(mercato_etichetta)};
    for (const auto& e : etichette) {
        testi.push_back(minuscolo_ascii(e));
    }
    return std::any_of(testi.begin(), testi.end(), [](const std::string& t) {
        const auto p = parole(t);
        return parte_della_partita(p) || handicap(t, p) || linea_a_quarti(p);
    });
}

EsitoSessione esito_sessione_automatico(long long home, long long away,
                                        const nlohmann::ordered_json& sessione) {
    const std::string mercato = testo_campo(sessione, "mercato");
    const std::string etichetta = testo_campo(sessione, "mercato_etichetta");
    const InsiemeEtichette etichette = etichette_sessione(sessione);
    if (mercato_solo_manuale(mercato, etichetta, etichette)) {
        return {};
    }
    return esito_sessione_da_punteggio(home, away, mercato, etichetta, etichette);
}

} // namespace quillmere::settlement
