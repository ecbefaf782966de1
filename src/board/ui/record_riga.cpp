/*
 * Derives from a row's record copies of its legs with the odds and stakes of the last result, and
 * which legs are still in play with their stake advice, leaving the stored surebet unchanged.
 */
#include "board/ui/record_riga.h"

namespace quillmere::board {

json gambe_risultato(const RecordRiga& record) {
    json out = json::array();
    if (!record.risultato) {
        return out;
    }
    const json& gambe = array_campo(record.surebet, "gambe");
    const auto& r = *record.risultato;
    // Legs beyond the calculated stakes are left out; a leg without odds in the result keeps its
    // stored `quota`.
    for (std::size_t i = 0; i < gambe.size() && i < r.stake.gambe.size(); ++i) {
        json g = gambe[i];
        if (i < r.quote.size()) {
            g["quota"] = r.quote[i];
        }
        g["stake"] = r.stake.gambe[i].stake;
        g["ritorno"] = r.stake.gambe[i].ritorno;
        out.push_back(std::move(g));
    }
    return out;
}

GambeInGioco gambe_in_gioco(const RecordRiga& record, bool a_rischio) {
    const json& gambe = array_campo(record.surebet, "gambe");
    const json tolte = a_rischio && record.gambe_tolte ? *record.gambe_tolte : json(false);
    GambeInGioco out;
    out.tolta.assign(gambe.size(), false);
    std::vector<json> attive;
    std::vector<std::size_t> indici_attive;
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        out.tolta[i] = gamba_tolta(tolte, testo_campo(gambe[i], "bookmaker"));
        if (!out.tolta[i]) {
            attive.push_back(gambe[i]);
            indici_attive.push_back(i);
        }
    }
    // Advice positions count only the legs in play: with leg 0 of three dropped, position 1 maps
    // back to leg 2.
    for (const auto& [pos, etichetta] : _consiglio_puntata_per_gambe(attive)) {
        out.consiglio[indici_attive[pos]] = etichetta;
    }
    return out;
}

} // namespace quillmere::board
