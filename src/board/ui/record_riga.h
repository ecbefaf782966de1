#pragma once

#include "base/campi_json.h"
#include "base/testi_importi.h"
#include "board/alternative.h"
#include "board/freschezza.h"
#include "stakes/stake_calc.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QString>

namespace quillmere::board {

class _RigaAlbero;

// Stakes of the last refresh of a row, with the odds each leg was worked out with
// (the manual odds where the user typed some).
struct RisultatoRiga {
    stakes::RisultatoStake stake;
    std::vector<json> quote;
};

// What a leg or alternative sub-row was drawn from, kept so that a refresh that only changes the
// stakes touches neither the stored surebet nor the cells the stakes cannot change.
struct SottorigaDisegnata {
    std::string bookmaker;
    QString url; // empty without a page
    bool tolta = false;
    // The bookmaker cell as a fresh cell shows it, before the balance and the page mark it.
    QString testo_book;
    QString tooltip_book;
    std::optional<QIcon> icona_book;
};
struct GambaDisegnata {
    std::string esito;
    SottorigaDisegnata gamba;
    std::vector<SottorigaDisegnata> alternative; // the visible ones, in row order
};

// One board row: the surebet row item and what the board knows of it.
struct RecordRiga {
    _RigaAlbero* item = nullptr;
    double primo_avvistamento = 0.0;
    double ultima_azione = 0.0;    // 0.0: never notified
    double apparsa_dal_vivo = 0.0; // when a live message created it; 0.0: snapshot or never
    json surebet;
    std::optional<RisultatoRiga> risultato;
    bool roi_ottimizzato = false;
    bool visibile = false; // after the last refresh
    // The account preference is applied again only when the surebet or the balances changed.
    bool surebet_cambiata = true;
    std::optional<MappaSaldi> saldi_preferenza;
    // The start time as last parsed, so that a refresh parses it only when it changed.
    std::optional<json> inizio_letto;
    std::string inizio_testo;
    std::optional<double> inizio_epoca;
    bool inizio_vicino = false;      // as last drawn: the clock mark and the starts-soon filter
    std::optional<json> gambe_tolte; // only while at risk: false, null or a list
    // Set whenever the stored surebet or its at-risk state changes: the next refresh draws
    // every cell again instead of only those that depend on the stakes.
    bool disegno_da_rifare = true;
    std::uint64_t disegno_generazione = 0;
    bool disegno_a_rischio = false;
    bool disegno_protezione = true;
    QuoteManuali disegno_quote_manuali;
    // The answer of the filters that no stake changes (sport, market, bookmakers), and for
    // which generation of their settings: a budget change does not ask them again.
    bool passa_filtri_surebet = false;
    std::optional<double> importo_massimo; // the surebet's advised ceiling, at the last full draw
    // The result's odds as numbers, as the stakes are worked out with them.
    std::vector<std::optional<double>> quote_calcolo;
    std::uint64_t filtri_generazione = 0;
    std::vector<GambaDisegnata> gambe_disegnate;
    MemoriaVariazioni variazioni_quota;
    MemoriaConferme conferme_quota;
    QuoteManuali quote_manuali;
};

// The legs of the stake result as records: copies of the stored legs with the odds used,
// `stake` and `ritorno`; empty without a result.
json gambe_risultato(const RecordRiga& record);

// Which legs are dropped (only while the row is at risk) and the stake advice of the legs
// still in play, by leg index.
struct GambeInGioco {
    std::vector<bool> tolta;
    std::map<std::size_t, std::string> consiglio;
};
GambeInGioco gambe_in_gioco(const RecordRiga& record, bool a_rischio);

} // namespace quillmere::board
