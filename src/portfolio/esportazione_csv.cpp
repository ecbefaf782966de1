/*
 * Turns a portfolio document into CSV text for spreadsheets. Both exports write their header
 * first, walk one array of the document, and pass every stored value through `_cella`, which picks
 * a text form by JSON type, and then through `Csv::cella`, which separates, neutralises and quotes
 * it. Rows must emit cells in exactly the header's order, since nothing checks that the two agree.
 * A missing or non-array list gives a header-only file, and entries that are not objects are
 * skipped.
 */
#include "portfolio/esportazione_csv.h"

#include "base/campi_json.h"
#include "base/numeri.h"

#include <cmath>
#include <initializer_list>

namespace quillmere::portfolio {

namespace {

struct Csv {
    std::string testo;
    // True until the first cell of a line is written. It has to be a flag because an empty first
    // cell adds no text, so the next cell could not tell from `testo` that it needs a comma.
    bool inizio_riga = true;

    // A text cell that a spreadsheet would read as a formula gets a leading apostrophe; numbers
    // stay numbers.
    void cella(std::string_view valore, bool numero = false) {
        if (!inizio_riga) {
            testo.push_back(',');
        }
        inizio_riga = false;
        // Declared outside the `if` because `valore` becomes a view into it and is read until the
        // end of the call.
        std::string neutro;
        if (!numero && !valore.empty() &&
            std::string_view("=+-@\t\r").find(valore.front()) != std::string_view::npos) {
            neutro = "'" + std::string(valore);
            valore = neutro;
        }
        // Quoting comes after the apostrophe, so a neutralised value is quoted as a whole. Plain
        // values go out bare; `a "b", c` becomes `"a ""b"", c"`, with each inner quote doubled.
        if (valore.find_first_of(",\"\r\n") == std::string_view::npos) {
            testo.append(valore);
            return;
        }
        testo.push_back('"');
        for (const char c : valore) {
            if (c == '"') {
                testo.push_back('"');
            }
            testo.push_back(c);
        }
        testo.push_back('"');
    }

    void fine_riga() {
        testo.append("\r\n");
        inizio_riga = true;
    }
};

// A cell from a stored value: strings as they are, money with 2 decimals, other numbers in
// shortest form, null as an empty cell.
void _cella(Csv& csv, const Documento& record, const char* chiave, bool denaro = false) {
    const Documento* it = campo(record, chiave);
    if (it == nullptr || it->is_null()) {
        csv.cella({});
    } else if (it->is_string()) {
        csv.cella(it->get_ref<const std::string&>());
    } else if (it->is_number()) {
        const double v = it->get<double>();
        // A non-finite value is passed as text, so it does go through the formula check; a finite
        // negative such as -5 keeps its sign without an apostrophe.
        csv.cella(denaro ? testo_fisso(v, 2) : testo_breve(v), std::isfinite(v));
    } else if (it->is_boolean()) {
        csv.cella(it->get<bool>() ? "true" : "false");
    } else {
        // Arrays and objects become one line of JSON. The `replace` handler substitutes invalid
        // UTF-8, where the default handler would throw and lose the whole export.
        csv.cella(it->dump(-1, ' ', false, Documento::error_handler_t::replace));
    }
}

void _intestazione(Csv& csv, std::initializer_list<const char*> colonne) {
    for (const char* c : colonne) {
        csv.cella(c);
    }
    csv.fine_riga();
}

} // namespace

std::string csv_sessioni(const Documento& documento) {
    Csv csv;
    _intestazione(csv, {"sessione_id",   "surebet_id",   "creata_il",      "stato",
                        "match",         "sport",        "mercato",        "mercato_etichetta",
                        "commence_time", "liquidata_il", "pnl_realizzato", "gamba_id",
                        "esito",         "bookmaker",    "quota_alert",    "quota_giocata",
                        "stake",         "stato_gamba",  "segnata_il",     "vinta",
                        "rimborsata"});
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return csv.testo;
    }
    // Stands in for the leg of a session without legs: every key lookup fails on it, so the ten
    // leg columns come out empty and the row keeps its 21 cells.
    static const Documento nessuna = Documento::object();
    for (const auto& s : *it) {
        if (!s.is_object()) {
            continue;
        }
        std::vector<const Documento*> gambe;
        if (const auto g = s.find("gambe"); g != s.end() && g->is_array()) {
            for (const auto& gamba : *g) {
                if (gamba.is_object()) {
                    gambe.push_back(&gamba);
                }
            }
        }
        if (gambe.empty()) {
            gambe.push_back(&nessuna);
        }
        // Session columns are repeated on every leg row, `pnl_realizzato` included: a session with
        // three legs shows its profit three times, so a plain sum of that column counts it three
        // times.
        for (const Documento* g : gambe) {
            for (const char* c :
                 {"id", "surebet_id", "creata_il", "stato", "match", "sport", "mercato",
                  "mercato_etichetta", "commence_time", "liquidata_il"}) {
                _cella(csv, s, c);
            }
            _cella(csv, s, "pnl_realizzato", true);
            for (const char* c : {"id", "esito", "bookmaker", "quota_alert", "quota_giocata"}) {
                _cella(csv, *g, c);
            }
            _cella(csv, *g, "stake", true);
            for (const char* c : {"stato", "segnata_il", "vinta", "rimborsata"}) {
                _cella(csv, *g, c);
            }
            csv.fine_riga();
        }
    }
    return csv.testo;
}

std::string csv_movimenti(const Documento& documento) {
    Csv csv;
    _intestazione(csv,
                  {"id", "ts", "tipo", "bookmaker", "importo", "sessione_id", "gamba_id", "note"});
    const auto it = documento.find("movimenti");
    if (it == documento.end() || !it->is_array()) {
        return csv.testo;
    }
    for (const auto& m : *it) {
        if (!m.is_object()) {
            continue;
        }
        for (const char* c : {"id", "ts", "tipo", "bookmaker"}) {
            _cella(csv, m, c);
        }
        _cella(csv, m, "importo", true);
        for (const char* c : {"sessione_id", "gamba_id", "note"}) {
            _cella(csv, m, c);
        }
        csv.fine_riga();
    }
    return csv.testo;
}

} // namespace quillmere::portfolio
