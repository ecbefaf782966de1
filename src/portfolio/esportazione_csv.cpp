#include "portfolio/esportazione_csv.h"

#include "base/numeri.h"

#include <initializer_list>

namespace quillmere::portfolio {

namespace {

struct Csv {
    std::string testo;
    bool inizio_riga = true;

    void cella(std::string_view valore) {
        if (!inizio_riga) {
            testo.push_back(',');
        }
        inizio_riga = false;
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

// A stored value as text: strings as they are, money with 2 decimals, other numbers in shortest
// form, null as an empty cell.
std::string _testo(const Documento& record, const char* chiave, bool denaro = false) {
    if (!record.is_object()) {
        return {};
    }
    const auto it = record.find(chiave);
    if (it == record.end() || it->is_null()) {
        return {};
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    if (it->is_number()) {
        const double v = it->get<double>();
        return denaro ? testo_fisso(v, 2) : testo_breve(v);
    }
    if (it->is_boolean()) {
        return it->get<bool>() ? "true" : "false";
    }
    return it->dump(-1, ' ', false, Documento::error_handler_t::replace);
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
        for (const Documento* g : gambe) {
            for (const char* c :
                 {"id", "surebet_id", "creata_il", "stato", "match", "sport", "mercato",
                  "mercato_etichetta", "commence_time", "liquidata_il"}) {
                csv.cella(_testo(s, c));
            }
            csv.cella(_testo(s, "pnl_realizzato", true));
            for (const char* c : {"id", "esito", "bookmaker", "quota_alert", "quota_giocata"}) {
                csv.cella(_testo(*g, c));
            }
            csv.cella(_testo(*g, "stake", true));
            for (const char* c : {"stato", "segnata_il", "vinta", "rimborsata"}) {
                csv.cella(_testo(*g, c));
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
            csv.cella(_testo(m, c));
        }
        csv.cella(_testo(m, "importo", true));
        for (const char* c : {"sessione_id", "gamba_id", "note"}) {
            csv.cella(_testo(m, c));
        }
        csv.fine_riga();
    }
    return csv.testo;
}

} // namespace quillmere::portfolio
