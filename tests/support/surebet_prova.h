#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test {

struct GambaProva {
    std::string esito;
    std::string bookmaker;
    double quota = 0;
};

// A surebet message as the board keeps it; the defaults are a two-way "12" market on snai and
// sisal. A field left empty (optional) is not written.
struct SurebetProva {
    std::optional<std::string> id = "sb1";
    std::string match = "Alfa - Beta";
    std::optional<std::string> sport = std::nullopt;
    std::string mercato = "12";
    std::string mercato_etichetta = "Testa a testa";
    std::optional<std::string> commence_time = std::nullopt;
    std::vector<GambaProva> gambe = {{"1", "snai", 2.10}, {"2", "sisal", 2.00}};
};

nlohmann::ordered_json surebet_prova(const SurebetProva& surebet = {});

// What the stake calculator adds to one leg; `quote_disponibili` is not written when null.
struct StakeProva {
    double stake = 0;
    nlohmann::ordered_json quote_disponibili = nullptr;
};

// The stake result of a surebet: its legs, in order, with their stakes.
nlohmann::ordered_json risultato_prova(const SurebetProva& surebet,
                                       const std::vector<StakeProva>& stake);

// A line entry of `quote_disponibili`.
nlohmann::ordered_json linea_prova(const std::string& bookmaker, double quota,
                                   const std::string& url = {});

} // namespace quillmere::test
