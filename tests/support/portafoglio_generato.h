#pragma once

#include "portfolio/documento.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test {

// What the generator itself knows of a leg it placed: money in cents, odds in thousandths.
struct GambaGenerata {
    std::string id;
    std::string esito;
    std::string bookmaker;
    std::int64_t stake_centesimi = 0;
    std::int64_t quota_millesimi = 0;
    // 0: the message had no odds for it.
    std::int64_t alert_millesimi = 0;
    // 0: no closing odds recorded.
    std::int64_t chiusura_millesimi = 0;
    bool vinta = false;
    bool rimborsata = false;
};

struct SessioneGenerata {
    std::string id;
    std::string sport;
    std::string mercato;
    std::vector<std::string> esiti;
    bool liquidata = false;
    // "AAAA-MM" of the settlement day; the day itself is `giorno` of that month.
    std::string mese;
    int giorno = 0;
    std::vector<GambaGenerata> gambe;
};

struct PortafoglioGenerato {
    portfolio::Documento documento;
    std::vector<SessioneGenerata> sessioni;
};

// A portfolio built through the real operations (marks, corrections, double legs, settlements
// with refunds, reversals, legs removed after settlement) on several bookmakers, sports and
// months, each settlement dated at local noon of a day of 2026. Stakes and odds never make an
// exact tie at the cent, where the binary product decides the rounding.
PortafoglioGenerato genera_portafoglio(unsigned seme, int sessioni = 40);

} // namespace quillmere::test
