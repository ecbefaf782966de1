#include "board/definizioni.h"

namespace quillmere::board {

const std::vector<VoceDefinita>& SPORT_DISPONIBILI() {
    static const std::vector<VoceDefinita> lista = voci_definite({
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

} // namespace quillmere::board
