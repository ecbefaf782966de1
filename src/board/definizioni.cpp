/*
 * Holds the filter vocabularies of the board (sports, markets, bookmakers) as key and label pairs,
 * and answers lookups on them. Each list is a function-local static, filled on the first call and
 * then handed out by const reference, so its order stays fixed and callers share one copy. The
 * selectable bookmakers are derived from the full list minus the hidden keys, and two of the
 * market labels come from the grouped-category lookup, so an edit to one table shows up in what is
 * built on it.
 */
#include "board/definizioni.h"

#include <algorithm>

namespace quillmere::board {

namespace {

// Builds a list in the order given. A null label means that the key doubles as the label:
// {"Tennis", nullptr} becomes {"Tennis", "Tennis"}, while "Calcio A 5" keeps its longer text. The
// key itself must not be null, since a std::string is made from it.
std::vector<VoceDefinita> uguali(std::initializer_list<std::pair<const char*, const char*>> voci) {
    std::vector<VoceDefinita> out;
    out.reserve(voci.size());
    for (const auto& [chiave, etichetta] : voci) {
        out.push_back({chiave, etichetta ? etichetta : chiave});
    }
    return out;
}

} // namespace

// Entries are matched by their exact key, capitals included, so "Hockey Su Ghiaccio" must stay as
// it is even though its label is written differently.
const std::vector<VoceDefinita>& SPORT_DISPONIBILI() {
    static const std::vector<VoceDefinita> lista = uguali({
        {"Calcio", nullptr},
        {"Calcio A 5", "Calcio A 5 (Futsal)"},
        {"Calcio Gaelico", nullptr},
        {"Tennis", nullptr},
        {"Tennis Tavolo", nullptr},
        {"Basket", nullptr},
        {"Volley", nullptr},
        {"Beach Volley", nullptr},
        {"Baseball", nullptr},
        {"Pesapallo", nullptr},
        {"Football Americano", nullptr},
        {"Football Australiano", nullptr},
        {"Rugby", nullptr},
        {"Rugby League", nullptr},
        {"Rugby Union", nullptr},
        {"Hockey Su Ghiaccio", "Hockey su Ghiaccio"},
        {"Cricket", nullptr},
        {"Pugilato", nullptr},
        {"Freccette", nullptr},
        {"Snooker", nullptr},
        {"Golf", nullptr},
        {"Pallamano", nullptr},
        {"Ciclismo", nullptr},
        {"Motociclismo", nullptr},
        {"Automobilismo", nullptr},
        {"Sci Nordico", nullptr},
        {"Padel", nullptr},
        {"Futsal", nullptr},
        {"Badminton", nullptr},
        {"Vela", nullptr},
        {"Surf", nullptr},
    });
    return lista;
}

const std::vector<VoceDefinita>& MERCATI_DISPONIBILI() {
    // The lambda runs once, inside the static's initialisation. Later calls, also from other
    // threads, get the finished vector.
    static const std::vector<VoceDefinita> lista = [] {
        std::vector<VoceDefinita> l = {
            {"1X2", "1X2 (testa a testa / vincente incontro)"},
            {"T/T Set 1", "Vincente 1° set (Tennis/Volley/Beach/Padel/…)"},
            {"T/T Set 2", "Vincente 2° set (Tennis/Volley/Beach/Padel/…)"},
            {"T/T Set 3", "Vincente 3° set (Tennis/Volley/Beach/Padel/…)"},
            {"T/T Set 4", "Vincente 4° set (Tennis best-of-5)"},
            {"T/T Set 5", "Vincente 5° set (Tennis best-of-5)"},
            {"GG/NG", "Goal/No Goal (entrambe le squadre segnano)"},
        };
        // Adds nine football lines, from "U/O 0.5" with the label "Under/Over 0.5 gol totali
        // (Calcio)" up to "U/O 8.5". The key format matters: _etichetta_esito_mercato reads the
        // line back from a market written as "U/O " plus a number.
        for (const char* linea : {"0.5", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5", "8.5"}) {
            l.push_back({std::string("U/O ") + linea,
                         std::string("Under/Over ") + linea + " gol totali (Calcio)"});
        }
        // The grouped categories have no number in their key. Their labels come from
        // etichetta_categoria_raggruppata, which keeps the text in one place; a new category needs
        // a branch there, or its label here would be empty.
        l.push_back({std::string(CATEGORIA_UO_ALTRI_SPORT),
                     etichetta_categoria_raggruppata(CATEGORIA_UO_ALTRI_SPORT)});
        l.push_back({std::string(CATEGORIA_UO_INCROCIATO),
                     etichetta_categoria_raggruppata(CATEGORIA_UO_INCROCIATO)});
        l.push_back({"Doppia Chance 1X", "Doppia Chance 1X (Casa o Pareggio) vs 2"});
        l.push_back({"Doppia Chance 12", "Doppia Chance 12 (Casa o Trasferta) vs X"});
        l.push_back({"Doppia Chance X2", "Doppia Chance X2 (Pareggio o Trasferta) vs 1"});
        return l;
    }();
    return lista;
}

const std::vector<VoceDefinita>& BOOKMAKER_DISPONIBILI() {
    static const std::vector<VoceDefinita> lista = uguali({
        {"eurobet", "Eurobet"},
        {"sisal", "Sisal"},
        {"snai", "SNAI"},
        {"goldbet", "Goldbet"},
        {"lottomatica", "Lottomatica"},
        {"betflag", "Betflag"},
        {"planetwin365", "Planetwin365"},
        {"gioco_digitale", "Gioco Digitale"},
        {"daznbet", "DAZN Bet"},
        {"betfair_sportsbook", "Betfair Sportsbook"},
        {"bet365", "Bet365"},
        {"domusbet", "Domusbet"},
        {"stanleybetit", "StanleyBet"},
        {"leovegasit", "LeoVegas"},
        {"n888sportit", "888sport"},
        {"williamhillit", "William Hill"},
        {"betsson", "Betsson"},
        {"fastbet", "Fastbet"},
        {"starcasinoit", "StarCasino"},
        {"marathonbetit", "Marathonbet"},
        {"quigioco", "Quigioco"},
        {"stakeit", "Stake"},
        {"totosi", "Totosi"},
        {"codereit", "CodereIT"},
        {"sportbetit", "SportbetIT"},
        {"betpointit", "Betpoint"},
        {"bwin", "Bwin"},
        {"pokerstars", "PokerStars"},
        {"eplay24", "Eplay24"},
        {"betwin360", "Betwin360"},
        {"sportium", "Sportium"},
        {"admiralbet", "AdmiralBet"},
        {"betitaly", "BetItaly"},
        {"betpassion", "BetPassion"},
        {"netbet", "NetBet"},
        {"casino_sanremo", "Casino Sanremo"},
        {"casino_venezia", "Casino Venezia"},
        {"staryes", "Staryes"},
        {"sunbet", "Sunbet"},
        {"bgame", "Bgame"},
        {"perlaplay", "Perlaplay"},
        {"netwin", "Netwin"},
        {"vincitu", "Vincitu"},
        {"gioca7", "Gioca7"},
        {"mylotteries", "Mylotteries"},
        {"starvegas", "StarVegas"},
        {"elabet", "Elabet"},
        {"winbet", "Winbet"},
        {"zonagioco", "Zonagioco"},
    });
    return lista;
}

// These are plain keys, and some have no entry in BOOKMAKER_DISPONIBILI. That does no harm:
// bookmaker_nascosto compares keys alone and still answers true for them.
const std::vector<std::string>& BOOKMAKER_NASCOSTI() {
    static const std::vector<std::string> lista = {
        "bet365",
        "elabet",
        "netwin",
        "winbet",
        "eurobet",
        "tombola",
        "vincitu",
        "winamax",
        "betitaly",
        "domusbet",
        "giochi24",
        "betpassion",
        "betfair_sportsbook",
    };
    return lista;
}

// Exact, case-sensitive match on the key, not on the label: a display name with capitals is not
// recognised as hidden.
bool bookmaker_nascosto(std::string_view chiave) {
    const auto& l = BOOKMAKER_NASCOSTI();
    return std::find(l.begin(), l.end(), chiave) != l.end();
}

const std::vector<VoceDefinita>& BOOKMAKER_SELEZIONABILI() {
    // Calls two other lists while its own static is being initialised. This works because neither
    // of them calls back here; a cycle between these initialisers would be undefined behaviour.
    // Being computed once, the result does not follow later changes of state.
    static const std::vector<VoceDefinita> lista = [] {
        std::vector<VoceDefinita> l;
        for (const auto& v : BOOKMAKER_DISPONIBILI()) {
            if (!bookmaker_nascosto(v.chiave)) {
                l.push_back(v);
            }
        }
        return l;
    }();
    return lista;
}

// Compares with the two constants of the header. The empty result for other keys lets a caller
// tell a grouped category from a plain market.
std::string etichetta_categoria_raggruppata(std::string_view chiave) {
    if (chiave == CATEGORIA_UO_ALTRI_SPORT) {
        return "Under/Over - altri sport (Tennis/Basket/Volley/Baseball/Hockey)";
    }
    if (chiave == CATEGORIA_UO_INCROCIATO) {
        return "Under/Over - linee incrociate (nessun 'buco', ogni sport incl. Calcio)";
    }
    return {};
}

// Linear scan in list order, so with a duplicated key the first entry wins. The label is returned
// as a copy and does not depend on the list's lifetime. Pass BOOKMAKER_DISPONIBILI to label a
// hidden bookmaker, as BOOKMAKER_SELEZIONABILI lacks it.
std::string etichetta_statica(const std::vector<VoceDefinita>& lista, std::string_view chiave) {
    for (const auto& v : lista) {
        if (v.chiave == chiave) {
            return v.etichetta;
        }
    }
    return {};
}

} // namespace quillmere::board
