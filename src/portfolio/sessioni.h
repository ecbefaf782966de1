#pragma once

#include "portfolio/documento.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

using InsiemeEsiti = std::set<std::string, std::less<>>;

// Live pointers into the document, valid until `sessioni` or `gambe` next change; nullptr when
// there is none.
Documento* _trova_sessione(Documento& documento, std::string_view sessione_id);
const Documento* _trova_sessione(const Documento& documento, std::string_view sessione_id);
Documento* _trova_gamba(Documento& sessione, std::string_view gamba_id);

// A leg record not attached to any session.
Documento _nuova_gamba(std::string_view esito, std::optional<std::string_view> bookmaker = {},
                       std::optional<double> quota_alert = {});

// The session a new mark on this surebet joins (the last one in a reusable state), or nullptr.
Documento* _trova_sessione_per_surebet(Documento& documento, std::string_view surebet_id);
const Documento* _trova_sessione_per_surebet(const Documento& documento,
                                             std::string_view surebet_id);
const Documento* sessione_per_surebet(const Documento& documento, std::string_view surebet_id);

InsiemeEsiti esiti_piazzati_per_surebet(const Documento& documento, std::string_view surebet_id);

// Outcome to the bookmakers (trimmed, lower-case) already placed on it; with `esito` given only
// that outcome's entry can appear.
std::map<std::string, std::set<std::string>>
bookmaker_piazzati_per_esito(const Documento& documento, std::string_view surebet_id,
                             std::optional<std::string_view> esito = {});

std::map<std::string, int> conteggio_piazzate_per_esito(const Documento& documento,
                                                        std::string_view surebet_id);

// The coverage anchor, the placed leg marked last: {esito, bookmaker, stake, quota}.
std::optional<Documento> ultima_gamba_piazzata_dettaglio(const Documento& documento,
                                                         std::string_view surebet_id);
std::optional<Documento> prima_gamba_piazzata_dettaglio(const Documento& documento,
                                                        std::string_view surebet_id);

// Outcomes with fewer placed legs than the anchor's outcome.
InsiemeEsiti esiti_da_coprire_per_ancora(const Documento& documento, std::string_view surebet_id,
                                         const std::vector<std::string>& esiti_attesi = {});

// Joins the surebet's session or creates it from the message (a copy is returned).
Documento apri_o_aggiorna_sessione(Documento& documento, const Documento& surebet,
                                   const std::vector<std::string>& esiti_attesi = {});

struct ArgomentiSegnaGiocata {
    const Documento& surebet;
    std::string esito;
    std::string bookmaker;
    double quota_giocata = 0.0;
    double stake = 0.0;
    std::optional<double> quota_alert = {};
    // Percent of the net winnings the bookmaker keeps; recorded on the leg when above 0.
    double commissione = 0.0;
};
// Marks a leg placed and debits its stake; returns the session.
Documento segna_giocata(Documento& documento, const ArgomentiSegnaGiocata& argomenti);

struct ArgomentiSegnaNonFatta {
    const Documento& surebet;
    std::string esito;
    std::optional<std::string> bookmaker = {};
};
Documento segna_non_fatta(Documento& documento, const ArgomentiSegnaNonFatta& argomenti);

// Each value left out keeps the stored one.
struct CorrezioneGamba {
    std::optional<std::string> bookmaker = {};
    std::optional<double> quota_giocata = {};
    std::optional<double> stake = {};
};
Documento modifica_gamba(Documento& documento, std::string_view sessione_id,
                         std::string_view gamba_id, const CorrezioneGamba& correzione);

// Removes a leg, putting back its effect on the balance (and on the P&L of a settled session).
Documento elimina_gamba(Documento& documento, std::string_view sessione_id,
                        std::string_view gamba_id);

// "{match} [{esito}]", the start of every note of a leg's movements.
std::string etichetta_gamba(const Documento& sessione, const Documento& gamba);

} // namespace quillmere::portfolio
