/*
 * Reads from a team name the signs that separate sides of the same club, and compares two such
 * readings. di splits the simplified name into words and sets a marker for each one it recognizes;
 * compatibili then rejects pairs whose markers conflict. The word lists are lower case and matched
 * against whole words.
 */
#include "settlement/marcatori_squadra.h"

#include "settlement/testo_utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quillmere::settlement {

namespace {

// Short entries such as "w" are usable only because whole words are compared, never parts of them.
constexpr std::array<std::string_view, 14> DONNE = {
    "women",    "womens",   "w",        "femminile", "donne", "ladies", "fem",
    "femenino", "feminino", "feminine", "frauen",    "damen", "dames",  "wfc"};
constexpr std::array<std::string_view, 7> GIOVANILI = {
    "primavera", "youth", "juniores", "junior", "juniors", "giovanili", "allievi"};
constexpr std::array<std::string_view, 4> RISERVE = {"reserves", "reserve", "riserve", "jong"};

template <size_t N>
bool tra(std::string_view parola, const std::array<std::string_view, N>& elenco) {
    return std::find(elenco.begin(), elenco.end(), parola) != elenco.end();
}

// The age limit of a youth side: 17 to 23.
int eta_giovanile(std::string_view numero) {
    // Needs exactly two digits, and 0 means no age, so callers can use the result as a condition:
    // "19" gives 19, "24" and "9" give 0.
    if (numero.size() != 2 || numero[0] < '0' || numero[0] > '9' || numero[1] < '0' ||
        numero[1] > '9') {
        return 0;
    }
    const int n = (numero[0] - '0') * 10 + (numero[1] - '0');
    return n >= 17 && n <= 23 ? n : 0;
}

// The words are views into t, which must outlive them; repeated spaces yield no empty words.
std::vector<std::string_view> parole(std::string_view t) {
    std::vector<std::string_view> r;
    size_t i = 0;
    while (i < t.size()) {
        const size_t fine = std::min(t.find(' ', i), t.size());
        if (fine > i) {
            r.push_back(t.substr(i, fine - i));
        }
        i = fine + 1;
    }
    return r;
}

} // namespace

MarcatoriSquadra MarcatoriSquadra::di(std::string_view nome) {
    // The buffer is reused by the next call on this thread, so no view into it may end up in the
    // result.
    thread_local std::string simboli;
    simboli_semplici(nome, simboli);
    const auto p = parole(simboli);
    MarcatoriSquadra m;
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string_view w = p[i];
        if (tra(w, DONNE)) {
            m.donne = true;
        } else if (tra(w, GIOVANILI)) {
            m.giovanili = true;
        } else if (tra(w, RISERVE)) {
            m.riserve = true;
        } else if (w == "city" || w == "town") {
            // Assigns a literal and not w, which points into the reused buffer. If several such
            // words occur, the last one wins.
            m.distintiva = w == "city" ? "city" : "town";
        } else if (w == "united" || w == "utd") {
            m.distintiva = "united";
        } else if (w.size() == 3 && w[0] == 'u' && eta_giovanile(w.substr(1))) {
            // "u19" is read in one piece; the next branch handles "u 19", "under 19" and "sub 19"
            // by looking one word ahead.
            m.giovanili = true;
            m.eta = eta_giovanile(w.substr(1));
        } else if ((w == "u" || w == "under" || w == "sub") && i + 1 < p.size() &&
                   eta_giovanile(p[i + 1])) {
            m.giovanili = true;
            m.eta = eta_giovanile(p[i + 1]);
        }
    }
    // A final "B", "II" or "2" marks the reserve side, as the name rules read it.
    if (!p.empty() && (p.back() == "b" || p.back() == "ii" || p.back() == "2")) {
        m.riserve = true;
    }
    return m;
}

bool MarcatoriSquadra::compatibili(const MarcatoriSquadra& altro) const {
    if (donne != altro.donne || giovanili != altro.giovanili || riserve != altro.riserve) {
        return false;
    }
    // Ages conflict only when both are given: 19 against 17 fails, 19 against a youth side without
    // an age passes.
    if (eta != 0 && altro.eta != 0 && eta != altro.eta) {
        return false;
    }
    // A missing word is no conflict: "city" goes with none, but not with "united".
    return distintiva.empty() || altro.distintiva.empty() || distintiva == altro.distintiva;
}

} // namespace quillmere::settlement
