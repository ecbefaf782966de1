// Team-name rules: normalisation, match splitting and similarity.
#include "base/testo.h"
#include "settlement/confronto_nomi.h"
#include "settlement/gestalt.h"
#include "settlement/testo_utf8.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QList>
#include <QString>

namespace quillmere::settlement {

namespace {

// Only the two-letter entries take effect from here, through COPPIE_VUOTE. Longer words are
// spelled out again in e_parola_vuota, so a new one must be added in both places.
constexpr std::array<std::string_view, 22> PAROLE_VUOTE = {
    "fc",   "cf", "sc", "ac", "as",  "ss",  "us", "calcio", "club", "united", "city",
    "town", "de", "la", "el", "the", "afc", "bk", "if",     "fk",   "sk",     "nk"};

struct Alias {
    std::string_view nome;
    std::string_view alias;
};

constexpr std::array<Alias, 4> ALIAS_SQUADRE_ESITI = {{
    {"paris saint germain", "psg"},
    {"stade rennes", "rennes"},
    {"inter milano", "inter"},
    {"internazionale", "inter"},
}};

// Two-letter stop-words as a table of letter pairs.
constexpr std::array<bool, 26 * 26> COPPIE_VUOTE = [] {
    std::array<bool, 26 * 26> t{};
    for (const auto p : PAROLE_VUOTE) {
        if (p.size() == 2) {
            // Row by first letter, column by second: "fc" is 5 * 26 + 2 = 132. Entries must be
            // lower-case a-z to stay inside the table.
            t[static_cast<size_t>((p[0] - 'a') * 26 + (p[1] - 'a'))] = true;
        }
    }
    return t;
}();

// Choosing by length first means that most comparisons are skipped for ordinary words.
bool e_parola_vuota(std::string_view parola) {
    const auto lettera = [](char c) {
        return c >= 'a' && c <= 'z';
    };
    switch (parola.size()) {
    case 2:
        // The letter tests guard the index: a digit, as in "b2", would give an offset outside the
        // table.
        return lettera(parola[0]) && lettera(parola[1]) &&
               COPPIE_VUOTE[static_cast<size_t>((parola[0] - 'a') * 26 + (parola[1] - 'a'))];
    case 3:
        return parola == "the" || parola == "afc";
    case 4:
        return parola == "club" || parola == "city" || parola == "town";
    case 6:
        return parola == "calcio" || parola == "united";
    default:
        return false;
    }
}

// End of the word that starts at `i`: the next blank or the end of the text.
size_t fine_parola(std::string_view t, size_t i) {
    while (i < t.size() && t[i] != ' ') {
        ++i;
    }
    return i;
}

bool solo_ascii(std::string_view t) {
    return std::all_of(t.begin(), t.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string normalizza_nome(std::string_view testo) {
    if (testo.empty()) {
        return {};
    }
    // One pass over the symbols: words are written as they come, and a stop-word is taken
    // back when it ends.
    thread_local std::string simboli;
    simboli_semplici(testo, simboli);
    std::string r(simboli.size(), ' ');
    size_t n = 0;
    size_t prima_della_parola = 0;
    size_t inizio = std::string::npos;
    size_t inizio_ultima = std::string::npos;
    const auto chiudi = [&] {
        if (e_parola_vuota(std::string_view(r).substr(inizio, n - inizio))) {
            n = prima_della_parola;
        } else {
            inizio_ultima = inizio;
        }
        inizio = std::string::npos;
    };
    for (char c : simboli) {
        if (c != ' ') {
            if (inizio == std::string::npos) {
                prima_della_parola = n;
                if (n > 0) {
                    r[n++] = ' ';
                }
                inizio = n;
            }
            r[n++] = c;
        } else if (inizio != std::string::npos) {
            chiudi();
        }
    }
    if (inizio != std::string::npos) {
        chiudi();
    }
    r.resize(n);
    if (inizio_ultima != std::string::npos) {
        // Reserve and second teams compare equal whatever their suffix.
        const std::string_view ultima = std::string_view(r).substr(inizio_ultima);
        if (ultima == "b" || ultima == "ii" || ultima == "2") {
            r.resize(inizio_ultima);
            r.push_back('2');
        }
    }
    for (const auto& a : ALIAS_SQUADRE_ESITI) {
        if (r == a.nome) {
            return std::string(a.alias);
        }
    }
    return r;
}

std::optional<std::pair<std::string, std::string>> spezza_match(std::string_view testo) {
    if (testo.empty()) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 6> SEPARATORI = {" vs ", " VS ",     " v ",
                                                                   " - ",  " \u2013 ", " \u2014 "};
    // Separators are tried in table order, not by position in the text: "A - B vs C" splits at "
    // vs ". Their blanks are part of the match, so a hyphen inside a name does not split it. A
    // split that leaves one side empty passes on to the next separator.
    for (const auto sep : SEPARATORI) {
        const size_t pos = testo.find(sep);
        if (pos == std::string_view::npos) {
            continue;
        }
        const auto casa = rifila(testo.substr(0, pos));
        const auto trasferta = rifila(testo.substr(pos + sep.size()));
        if (!casa.empty() && !trasferta.empty()) {
            return std::pair{std::string(casa), std::string(trasferta)};
        }
    }
    return std::nullopt;
}

namespace {

// Up to three distinct blank-separated words of a text; returns how many were found.
int parole_distinte(std::string_view t, std::array<std::string_view, 3>& trovate) {
    int n = 0;
    size_t i = 0;
    // Stopping at three is enough: the caller needs the complete list only for a name with at most
    // two distinct words.
    while (i < t.size() && n < 3) {
        const size_t fine = fine_parola(t, i);
        if (fine > i) {
            const auto p = t.substr(i, fine - i);
            if (std::find(trovate.begin(), trovate.begin() + n, p) == trovate.begin() + n) {
                trovate[static_cast<size_t>(n++)] = p;
            }
        }
        i = fine + 1;
    }
    return n;
}

bool ha_parola(std::string_view t, std::string_view parola) {
    size_t i = 0;
    while (i < t.size()) {
        const size_t fine = fine_parola(t, i);
        if (t.substr(i, fine - i) == parola) {
            return true;
        }
        i = fine + 1;
    }
    return false;
}

// A shared word other than "2" while one of the names has at most two distinct words.
bool parola_in_comune(std::string_view na, std::string_view nb) {
    std::array<std::string_view, 3> pa{}, pb{};
    const int ua = parole_distinte(na, pa);
    const int ub = parole_distinte(nb, pb);
    if (std::min(ua, ub) > 2) {
        return false;
    }
    const bool piccolo_a = ua <= 2;
    const auto& piccolo = piccolo_a ? pa : pb;
    const int n = piccolo_a ? ua : ub;
    const std::string_view altro = piccolo_a ? nb : na;
    for (int k = 0; k < n; ++k) {
        const auto p = piccolo[static_cast<size_t>(k)];
        // normalizza_nome writes "2" for reserve teams, so sharing it says nothing about the club:
        // "roma 2" and "lazio 2" do not match by it.
        if (p != "2" && ha_parola(altro, p)) {
            return true;
        }
    }
    return false;
}

// The value of the rules before the gestalt ratio, or a negative value when none applies.
double regole_semplici(std::string_view na, std::string_view nb) {
    if (na.empty() || nb.empty()) {
        return 0.0;
    }
    if (na == nb) {
        return 1.0;
    }
    if (na.find(nb) != std::string_view::npos || nb.find(na) != std::string_view::npos) {
        return 0.92;
    }
    if (parola_in_comune(na, nb)) {
        return 0.9;
    }
    return -1.0;
}

double gestalt_testi(std::string_view na, std::string_view nb) {
    // In ASCII a byte is a character. Other text is widened to UCS-4 first, so that a letter of
    // several bytes counts once in the ratio.
    if (solo_ascii(na) && solo_ascii(nb)) {
        return rapporto_gestalt_byte(na, nb);
    }
    const auto ua = QString::fromUtf8(na.data(), static_cast<qsizetype>(na.size())).toUcs4();
    const auto ub = QString::fromUtf8(nb.data(), static_cast<qsizetype>(nb.size())).toUcs4();
    // The views point into `ua` and `ub`, which therefore have to stay alive until the call
    // returns.
    return rapporto_gestalt(std::u32string_view(reinterpret_cast<const char32_t*>(ua.data()),
                                                static_cast<size_t>(ua.size())),
                            std::u32string_view(reinterpret_cast<const char32_t*>(ub.data()),
                                                static_cast<size_t>(ub.size())));
}

// Letters take 0 to 25, digits 26 to 35 and the blank 36, all within the 40 counters that
// regole_preparate compares. Minus one marks a symbol that cannot be counted.
int indice_simbolo(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= '0' && c <= '9') {
        return 26 + (c - '0');
    }
    return c == ' ' ? 36 : -1;
}

} // namespace

double similarita_normalizzati(std::string_view na, std::string_view nb) {
    const double semplice = regole_semplici(na, nb);
    return semplice >= 0.0 ? semplice : gestalt_testi(na, nb);
}

double similarita(std::string_view a, std::string_view b) {
    return similarita_normalizzati(normalizza_nome(a), normalizza_nome(b));
}

namespace {

std::uint64_t bit_della_parola(std::string_view p) {
    // FNV-1a: any fixed function of the text will do.
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : p) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // The top six bits of the hash, 0 to 63, pick one bit of the mask. Different words may share a
    // bit, so a set bit only suggests a word, while a clear one proves its absence.
    return std::uint64_t{1} << (h >> 58);
}

} // namespace

// Prepares a name once so that many comparisons can reuse the counts and words. When
// solo_simboli_noti ends up false the other fields are incomplete, and comparisons must go by the
// text.
NomeConfronto::NomeConfronto(std::string normalizzato)
    : nome(std::move(normalizzato)) {
    if (nome.size() > MAX_LUNGHEZZA) {
        solo_simboli_noti = false;
        return;
    }
    for (char c : nome) {
        const int i = indice_simbolo(c);
        if (i < 0) {
            solo_simboli_noti = false;
            return;
        }
        ++conteggi[static_cast<size_t>(i)];
    }
    // One pass: every word, and the distinct ones up to three.
    const std::string_view t = nome;
    size_t i = 0;
    while (i < t.size()) {
        size_t fine = i;
        while (fine < t.size() && t[fine] != ' ') {
            ++fine;
        }
        if (fine > i) {
            const auto p = t.substr(i, fine - i);
            // With more words than the table holds, the mask and the distinct list are partial;
            // parole_tutte tells readers to scan the text instead.
            if (n_parole == MAX_PAROLE) {
                parole_tutte = false;
                break;
            }
            // Position and length, unlike views, stay right when the object and its string are
            // copied or moved.
            parole[static_cast<size_t>(n_parole)] = {static_cast<unsigned>(i),
                                                     static_cast<unsigned>(fine - i)};
            bit_parole[static_cast<size_t>(n_parole)] = bit_della_parola(p);
            maschera_parole |= bit_parole[static_cast<size_t>(n_parole)];
            // n_distinte stops at 3, which means three or more. Only the first two indices are
            // stored, as they are used only for names with at most two distinct words.
            if (n_distinte < 3) {
                bool nuova = true;
                for (int k = 0; k < n_distinte && k < 2; ++k) {
                    nuova = nuova && parola(distinte[static_cast<size_t>(k)]) != p;
                }
                if (nuova) {
                    if (n_distinte < 2) {
                        distinte[static_cast<size_t>(n_distinte)] = n_parole;
                    }
                    ++n_distinte;
                }
            }
            ++n_parole;
        }
        i = fine + 1;
    }
}

bool NomeConfronto::ha_parola(std::string_view p) const {
    if (!parole_tutte) {
        // Qualified because the member's own name hides the free function inside this class.
        return quillmere::settlement::ha_parola(nome, p);
    }
    for (int k = 0; k < n_parole; ++k) {
        if (parola(k) == p) {
            return true;
        }
    }
    return false;
}

namespace {

struct Confronto {
    double semplice; // value of the rules before the gestalt ratio, negative when none applies
    int comuni;      // items the two names share, counted with repetition
};

// The rules before the gestalt ratio, with the letter counts ruling out equality and
// containment cheaply. Both names hold only known symbols.
Confronto regole_preparate(const NomeConfronto& a, const NomeConfronto& b) {
    const size_t la = a.nome.size();
    const size_t lb = b.nome.size();
    if (la == 0 || lb == 0) {
        return {0.0, 0};
    }
    // Lane-wise minima first, summed once: the loop vectorises. Names are at most
    // MAX_LUNGHEZZA long, so no sum leaves 16 bits.
    std::array<std::uint16_t, 40> minimi{};
    for (size_t i = 0; i < minimi.size(); ++i) {
        minimi[i] = std::min(a.conteggi[i], b.conteggi[i]);
    }
    int comuni = 0;
    for (const auto m : minimi) {
        comuni += m;
    }
    // Equality and containment both need every symbol of the shorter name to be shared, so a lower
    // count rules them out without a search. An equal count proves nothing, as "roma" and "amor"
    // show, hence the text tests.
    if (static_cast<size_t>(comuni) == std::min(la, lb)) {
        if (la == lb && a.nome == b.nome) {
            return {1.0, comuni};
        }
        if (a.nome.find(b.nome) != std::string::npos || b.nome.find(a.nome) != std::string::npos) {
            return {0.92, comuni};
        }
    }
    if (!a.parole_tutte || !b.parole_tutte) {
        if (parola_in_comune(a.nome, b.nome)) {
            return {0.9, comuni};
        }
    } else if (std::min(a.n_distinte, b.n_distinte) <= 2) {
        const bool piccolo_a = a.n_distinte <= 2;
        const NomeConfronto& piccolo = piccolo_a ? a : b;
        const NomeConfronto& altro = piccolo_a ? b : a;
        for (int k = 0; k < piccolo.n_distinte; ++k) {
            const int indice = piccolo.distinte[static_cast<size_t>(k)];
            // No common bit means that the word is surely missing from the other name, which saves
            // the lookup.
            if ((altro.maschera_parole & piccolo.bit_parole[static_cast<size_t>(indice)]) == 0) {
                continue;
            }
            const auto p = piccolo.parola(indice);
            // The bit may come from another word with the same hash bits, so the word itself is
            // checked. "2" is ignored as in parola_in_comune.
            if (p != "2" && altro.ha_parola(p)) {
                return {0.9, comuni};
            }
        }
    }
    return {-1.0, comuni};
}

} // namespace

// Follows the same rules and values as similarita_normalizzati, so a change to one must be made in
// the other. The byte ratio suits prepared names because their known symbols are all ASCII.
double similarita_confronto(const NomeConfronto& a, const NomeConfronto& b) {
    if (!a.solo_simboli_noti || !b.solo_simboli_noti) {
        return similarita_normalizzati(a.nome, b.nome);
    }
    const Confronto c = regole_preparate(a, b);
    return c.semplice >= 0.0 ? c.semplice : rapporto_gestalt_byte(a.nome, b.nome);
}

// Bounds the similarity from above without computing the gestalt ratio. "roma" and "torino" share
// one "o" and one "r", so the bound is 2 * 2 / 10 = 0.4. When a simple rule applies, the value is
// exact.
double limite_similarita(const NomeConfronto& a, const NomeConfronto& b) {
    if (!a.solo_simboli_noti || !b.solo_simboli_noti) {
        // Nothing was fully counted for such a name, so only the highest possible similarity can
        // be promised.
        return 1.0;
    }
    const Confronto c = regole_preparate(a, b);
    if (c.semplice >= 0.0) {
        return c.semplice;
    }
    // The matching blocks can hold no more items than the two names share.
    return 2.0 * c.comuni / static_cast<double>(a.nome.size() + b.nome.size());
}

} // namespace quillmere::settlement
