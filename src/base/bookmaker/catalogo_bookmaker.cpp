#include "base/bookmaker/catalogo_bookmaker.h"

#include <algorithm>
#include <unordered_map>

namespace quillmere {

std::vector<VoceDefinita>
voci_definite(std::initializer_list<std::pair<const char*, const char*>> voci) {
    std::vector<VoceDefinita> out;
    out.reserve(voci.size());
    for (const auto& [chiave, etichetta] : voci) {
        out.push_back({chiave, etichetta ? etichetta : chiave});
    }
    return out;
}

const std::vector<VoceDefinita>& BOOKMAKER_DISPONIBILI() {
    static const std::vector<VoceDefinita> lista = voci_definite({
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

bool bookmaker_nascosto(std::string_view chiave) {
    const auto& l = BOOKMAKER_NASCOSTI();
    return std::find(l.begin(), l.end(), chiave) != l.end();
}

const std::vector<VoceDefinita>& BOOKMAKER_SELEZIONABILI() {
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

std::string etichetta_statica(const std::vector<VoceDefinita>& lista, std::string_view chiave) {
    for (const auto& v : lista) {
        if (v.chiave == chiave) {
            return v.etichetta;
        }
    }
    return {};
}

std::string etichetta_book(const std::string& chiave) {
    if (chiave.empty()) {
        return "?";
    }
    static const std::unordered_map<std::string, std::string> etichette = [] {
        std::unordered_map<std::string, std::string> m;
        for (const auto& v : BOOKMAKER_DISPONIBILI()) {
            m.emplace(v.chiave, v.etichetta);
        }
        return m;
    }();
    const auto it = etichette.find(chiave);
    return it == etichette.end() ? chiave : it->second;
}

} // namespace quillmere
