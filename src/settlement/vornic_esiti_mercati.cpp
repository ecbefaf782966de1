// Market rules: categories, lines, winning labels, push and leg coverage.
#include "base/campi_json.h"
#include "base/testo.h"
#include "settlement/vornic_esiti.h"

#include <array>
#include <charconv>
#include <limits>

#include <QChar>

namespace quillmere::settlement {

namespace {

bool cifra(char c) {
    return c >= '0' && c <= '9';
}

// In floating point: lines are real numbers, and no score from a source can overflow it.
double totale_di(long long home, long long away) {
    return static_cast<double>(home) + static_cast<double>(away);
}

// A line as written: digits, optionally "." or "," and more digits, starting at `pos`.
// Returns its length (0 when there is no digit at `pos`).
size_t lunghezza_numero(std::string_view t, size_t pos) {
    size_t i = pos;
    while (i < t.size() && cifra(t[i])) {
        ++i;
    }
    if (i == pos) {
        return 0;
    }
    // A separator counts only with a digit after it: "2.5" has length 3, while "2." has length 1
    // and leaves the dot to the caller.
    if (i + 1 < t.size() && (t[i] == '.' || t[i] == ',') && cifra(t[i + 1])) {
        i += 2;
        while (i < t.size() && cifra(t[i])) {
            ++i;
        }
    }
    return i - pos;
}

// Expects the digits that lunghezza_numero measured. The comma becomes a dot because from_chars
// accepts only the dot, whatever the locale; text without a leading number gives 0.0.
double valore_numero(std::string_view numero) {
    std::string testo(numero);
    for (char& c : testo) {
        if (c == ',') {
            c = '.';
        }
    }
    double v = 0.0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), v);
    // from_chars leaves v untouched on this error, so a number too large for a double would read
    // as 0.0; as infinity it stays above every total.
    if (errore == std::errc::result_out_of_range) {
        return std::numeric_limits<double>::infinity();
    }
    (void)fine;
    return v;
}

// Case-insensitive ASCII prefix test at `pos`.
bool inizia_con(std::string_view t, size_t pos, std::string_view parola) {
    if (pos + parola.size() > t.size()) {
        return false;
    }
    for (size_t k = 0; k < parola.size(); ++k) {
        char c = t[pos + k];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // Only the text is lower-cased, so `parola` must be passed in lower case or it cannot
        // match.
        if (c != parola[k]) {
            return false;
        }
    }
    return true;
}

// Goes by code point rather than byte, so a blank of several bytes is passed whole; `pos` follows
// `p` only when the code point just read was a blank.
size_t salta_spazi(std::string_view t, size_t pos) {
    while (pos < t.size()) {
        size_t p = pos;
        if (!e_spazio(leggi_codice(t, p))) {
            break;
        }
        pos = p;
    }
    return pos;
}

// Zero stands for the end of the text in contiene_parola and so counts as a word boundary.
bool carattere_parola(char32_t c) {
    return c == '_' || (c != 0 && QChar::isLetterOrNumber(c));
}

// Finds `parola` only where no word character touches it on either side: "gg" is found in "gg/ng"
// but not in "oggi". A rejected hit moves the search on by one byte. Letter case matters, so
// callers lower-case the text first.
bool contiene_parola(std::string_view testo, std::string_view parola) {
    for (size_t pos = testo.find(parola); pos != std::string_view::npos;
         pos = testo.find(parola, pos + 1)) {
        const size_t dopo = pos + parola.size();
        size_t p = dopo;
        const char32_t successivo = dopo < testo.size() ? leggi_codice(testo, p) : 0;
        if (!carattere_parola(codice_precedente(testo, pos)) && !carattere_parola(successivo)) {
            return true;
        }
    }
    return false;
}

bool alfanumerico_ascii(char c) {
    return cifra(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of a period token ("1T", "2T", "1H", "2H", "1st", "2nd", any letter case) standing as a
// word at `pos`, 0 when there is none.
size_t lunghezza_periodo(std::string_view t, size_t pos) {
    // A letter or digit just before means that `pos` is inside a longer word or number, as at the
    // second character of "11T".
    if (pos > 0 && alfanumerico_ascii(t[pos - 1])) {
        return 0;
    }
    for (const std::string_view token : {"1t", "2t", "1h", "2h", "1st", "2nd"}) {
        const size_t fine = pos + token.size();
        if (inizia_con(t, pos, token) && (fine == t.size() || !alfanumerico_ascii(t[fine]))) {
            return token.size();
        }
    }
    return 0;
}

// The texts are kept beside the values because the winning labels repeat the line as written,
// "2,5" staying "2,5". They are views into the market text, which must outlive this struct.
struct LineeIncrociate {
    std::string_view testo_under;
    std::string_view testo_over;
    double under;
    double over;
};

// "U/O Incrociato {Lu}/{Lo}", any letter case, blanks allowed around the parts.
std::optional<LineeIncrociate> linee_incrociate(std::string_view t) {
    // Any part that does not fit abandons this start and tries the next byte. The steps of 3 and
    // 10 are the lengths of "u/o" and "incrociato". "U/O Incrociato 3.5/1.5" gives under 3.5 and
    // over 1.5.
    for (size_t inizio = 0; inizio < t.size(); ++inizio) {
        if (!inizia_con(t, inizio, "u/o")) {
            continue;
        }
        size_t p = salta_spazi(t, inizio + 3);
        if (!inizia_con(t, p, "incrociato")) {
            continue;
        }
        p = salta_spazi(t, p + 10);
        const size_t lu = lunghezza_numero(t, p);
        if (lu == 0) {
            continue;
        }
        const auto testo_under = t.substr(p, lu);
        p = salta_spazi(t, p + lu);
        if (p >= t.size() || t[p] != '/') {
            continue;
        }
        p = salta_spazi(t, p + 1);
        const size_t lo = lunghezza_numero(t, p);
        if (lo == 0) {
            continue;
        }
        const auto testo_over = t.substr(p, lo);
        return LineeIncrociate{testo_under, testo_over, valore_numero(testo_under),
                               valore_numero(testo_over)};
    }
    return std::nullopt;
}

// The market text comes first. A line of zero there counts as absent, and the label's result then
// replaces it, even when that result is nothing.
std::optional<double> linea_uo(std::string_view mercato, std::string_view etichetta) {
    auto linea = parse_linea_uo(mercato);
    if (!linea || *linea == 0.0) {
        linea = parse_linea_uo(etichetta);
    }
    return linea;
}

// `da` is compared with lower-cased text, so it must be lower case; `a` must be spelled exactly as
// esiti_vincenti_da_punteggio writes the label.
struct AliasEsito {
    std::string_view da;
    std::string_view a;
};

constexpr std::array<AliasEsito, 6> ALIAS_ESITI = {{
    {"goal", "GG"},
    {"no goal", "NG"},
    {"over", "O"},
    {"under", "U"},
    {"1x", "1X"},
    {"x2", "X2"},
}};

} // namespace

std::optional<double> parse_linea_uo(std::string_view testo) {
    for (size_t i = 0; i < testo.size(); ++i) {
        if (!cifra(testo[i])) {
            continue;
        }
        // "1T U/O 1.5": the period is not the line, the first number after it is.
        if (const size_t periodo = lunghezza_periodo(testo, i)) {
            // One less than the token's length, since the loop's own ++i takes the last step: in
            // "1T U/O 1.5" the scan resumes at the blank after "1T".
            i += periodo - 1;
            continue;
        }
        // The number is read from its first digit, so a sign in front of it is not part of the
        // result.
        return valore_numero(testo.substr(i, lunghezza_numero(testo, i)));
    }
    return std::nullopt;
}

// The two empty answers differ: nothing means that no label had the descriptive form, so the
// caller falls back to the market text, while an empty set means that such labels were judged and
// none won.
std::optional<InsiemeEtichette> esiti_vincenti_uo_da_etichette(long long home, long long away,
                                                               const InsiemeEtichette& etichette) {
    if (etichette.empty()) {
        return std::nullopt;
    }
    const double t = totale_di(home, away);
    bool vista = false;
    InsiemeEtichette vincenti;
    for (const auto& grezza : etichette) {
        const auto e = rifila(grezza);
        if (e.empty()) {
            continue;
        }
        bool under = false;
        size_t p = 0;
        if (inizia_con(e, 0, "under")) {
            under = true;
            p = 5;
        } else if (inizia_con(e, 0, "over")) {
            p = 4;
        } else {
            continue;
        }
        const size_t dopo_spazi = salta_spazi(e, p);
        // At least one blank must separate the word from the number, so "Under2.5" is not taken as
        // descriptive.
        if (dopo_spazi == p) {
            continue;
        }
        const size_t n = lunghezza_numero(e, dopo_spazi);
        // The number must reach the end of the label: "Over 2.5" is judged, "Over 2.5 goals" is
        // passed over.
        if (n == 0 || dopo_spazi + n != e.size()) {
            continue;
        }
        vista = true;
        const double linea = valore_numero(e.substr(dopo_spazi, n));
        // Both comparisons are strict, so a total on the line wins neither side: 2-1 makes 3, and
        // both "Under 3" and "Over 3" lose here.
        if ((under && t < linea) || (!under && t > linea)) {
            vincenti.emplace(e);
        }
    }
    if (!vista) {
        return std::nullopt;
    }
    return vincenti;
}

// The order of the tests decides the category. Market and label are searched as one lower-cased
// text, joined by a blank so that no word forms across the seam. Text that fits no test, empty
// text included, is "1x2".
std::string categoria_mercato(std::string_view mercato, std::string_view mercato_etichetta) {
    std::string blob = minuscolo_ascii(mercato);
    blob.push_back(' ');
    blob += minuscolo_ascii(mercato_etichetta);
    const auto rifilato = rifila(blob);
    const auto contiene = [&](std::string_view s) {
        return blob.find(s) != std::string::npos;
    };
    // The short codes must be the whole text, so "1x2" is not mistaken for "1x". The tests on
    // `mercato` alone still catch "1X" when a label is present.
    if (contiene("doppia") || rifilato == "dc" || rifilato == "1x" || rifilato == "12" ||
        rifilato == "x2" || mercato == "1X" || mercato == "12" || mercato == "X2") {
        return "dc";
    }
    if (contiene_parola(blob, "gg") || contiene("goal/no") || contiene("entrambe")) {
        return "ggng";
    }
    // Must come before the plain Over/Under test, because "u/o incrociato" contains "u/o" as well.
    if (contiene("incrociato")) {
        return "uo_incrociato";
    }
    if (contiene("u/o") || contiene("under") || contiene("over")) {
        return "uo";
    }
    return "1x2";
}

InsiemeEtichette esiti_vincenti_da_punteggio(long long home, long long away,
                                             std::string_view mercato,
                                             std::string_view mercato_etichetta,
                                             const InsiemeEtichette& etichette_gambe) {
    if (!etichette_gambe.empty()) {
        // Descriptive leg labels outrank the market text, and their answer is final even when it
        // is an empty set.
        if (auto descrittive = esiti_vincenti_uo_da_etichette(home, away, etichette_gambe)) {
            return *descrittive;
        }
    }
    const std::string categoria = categoria_mercato(mercato, mercato_etichetta);
    const double t = totale_di(home, away);
    if (categoria == "1x2") {
        return {home > away ? "1" : home == away ? "X" : "2"};
    }
    if (categoria == "dc") {
        if (home > away) {
            return {"1", "12", "1X"};
        }
        if (home == away) {
            return {"X", "1X", "X2"};
        }
        return {"2", "12", "X2"};
    }
    if (categoria == "ggng") {
        if (home > 0 && away > 0) {
            // Several spellings of one outcome are returned so that a leg label written in any of
            // these ways is matched.
            return {"GG", "Si", "Yes", "Goal", "S\u00ec"};
        }
        return {"NG", "No", "No Goal"};
    }
    if (categoria == "uo") {
        const auto linea = linea_uo(mercato, mercato_etichetta);
        if (!linea) {
            return {};
        }
        if (t > *linea) {
            return {"O", "Over", "over"};
        }
        if (t < *linea) {
            return {"U", "Under", "under"};
        }
        // A total exactly on the line has no winner; push_over_under recognises the same case for
        // the refund.
        return {};
    }
    // Crossed Over/Under: both lines are judged, and both labels can win at once.
    auto linee = linee_incrociate(mercato);
    if (!linee) {
        linee = linee_incrociate(mercato_etichetta);
    }
    InsiemeEtichette vincenti;
    if (linee) {
        // Each line is judged by itself. With under 3.5 and over 1.5 a total of 2 wins both; with
        // under 2.5 and over 3.5 a total of 3 wins neither.
        if (t < linee->under) {
            vincenti.insert("Under " + std::string(linee->testo_under));
        }
        if (t > linee->over) {
            vincenti.insert("Over " + std::string(linee->testo_over));
        }
    }
    return vincenti;
}

bool push_over_under(long long home, long long away, std::string_view mercato,
                     std::string_view mercato_etichetta) {
    // Crossed markets have a category of their own and so do not push.
    if (categoria_mercato(mercato, mercato_etichetta) != "uo") {
        return false;
    }
    const auto linea = linea_uo(mercato, mercato_etichetta);
    // Exact comparison suits this: totals are whole, so 2-1 equals a line of 3, while a line of
    // 2.5 can equal no total.
    return linea && totale_di(home, away) == *linea;
}

// Tries the label as written, then trimmed and mapped through the aliases, then without regard to
// case. " over " becomes "O" in the second step; "si" meets "Si" in the third.
bool esito_gamba_coperta(std::string_view esito, const InsiemeEtichette& vincenti) {
    if (vincenti.count(std::string(esito)) > 0) {
        return true;
    }
    const auto rifilato = rifila(esito);
    const std::string minuscolo = minuscolo_ascii(rifilato);
    std::string mappato(rifilato);
    for (const auto& a : ALIAS_ESITI) {
        if (minuscolo == a.da) {
            mappato = a.a;
            break;
        }
    }
    if (vincenti.count(mappato) > 0) {
        return true;
    }
    const std::string alto = maiuscolo(rifilato);
    for (const auto& v : vincenti) {
        if (maiuscolo(v) == alto) {
            return true;
        }
    }
    return false;
}

// Malformed data is skipped rather than reported: a record that is no object, or has no "gambe"
// array, gives an empty set. Equal labels on several legs collapse into one.
InsiemeEtichette etichette_sessione(const nlohmann::ordered_json& sessione) {
    InsiemeEtichette r;
    if (!sessione.is_object()) {
        return r;
    }
    const auto it = sessione.find("gambe");
    if (it == sessione.end() || !it->is_array()) {
        return r;
    }
    for (const auto& gamba : *it) {
        if (!gamba.is_object()) {
            continue;
        }
        const auto e = gamba.find("esito");
        if (e != gamba.end() && e->is_string() && !e->get_ref<const std::string&>().empty()) {
            r.insert(e->get<std::string>());
        }
    }
    return r;
}

EsitoSessione esito_sessione_da_punteggio(long long home, long long away, std::string_view mercato,
                                          std::string_view mercato_etichetta,
                                          const InsiemeEtichette& etichette) {
    const auto vincenti =
        esiti_vincenti_da_punteggio(home, away, mercato, mercato_etichetta, etichette);
    EsitoSessione r;
    // The result holds the session's own labels as written, not the rule's spellings: with "O"
    // winning, a leg "over" is reported as "over".
    for (const auto& e : etichette) {
        if (esito_gamba_coperta(e, vincenti)) {
            r.esiti_vincenti.insert(e);
        }
    }
    // A refund needs a push and no winner. On a line of 3 with a score of 2-1, a leg "Over 2.5"
    // wins, so nothing is refunded, not even the other labels.
    if (r.esiti_vincenti.empty() && push_over_under(home, away, mercato, mercato_etichetta)) {
        r.esiti_rimborsati = etichette;
    }
    return r;
}

EsitoSessione esito_sessione_da_punteggio(long long home, long long away,
                                          const nlohmann::ordered_json& sessione) {
    return esito_sessione_da_punteggio(home, away, testo_campo(sessione, "mercato"),
                                       testo_campo(sessione, "mercato_etichetta"),
                                       etichette_sessione(sessione));
}

} // namespace quillmere::settlement
