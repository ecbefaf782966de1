#include "portfolio/tabelle_esportazione.h"

#include "base/campi_json.h"
#include "base/tempo_iso.h"
#include "base/testo.h"
#include "portfolio/statistiche.h"

#include <set>

namespace quillmere::portfolio {

namespace {

using Cella = CellaEsportazione;

Cella cella_testo(std::string testo) {
    Cella c;
    c.tipo = testo.empty() ? Cella::Tipo::vuota : Cella::Tipo::testo;
    c.testo = std::move(testo);
    return c;
}

Cella cella_numero(std::optional<double> v, int decimali = -1) {
    Cella c;
    if (v) {
        c.tipo = Cella::Tipo::numero;
        c.numero = *v;
        c.decimali = decimali;
    }
    return c;
}

// A stored timestamp as local time; text that is no time stays text.
Cella cella_tempo(const Documento& record, std::string_view chiave) {
    const std::string testo = testo_campo(record, chiave, "");
    const QDateTime t = base::data_ora_da_iso(rifila(testo), base::SenzaOffset::locale);
    if (!t.isValid()) {
        return cella_testo(testo);
    }
    const QDateTime locale = t.toLocalTime();
    Cella c;
    c.tipo = Cella::Tipo::tempo;
    c.anno = locale.date().year();
    c.mese = locale.date().month();
    c.giorno = locale.date().day();
    c.ora = locale.time().hour();
    c.minuto = locale.time().minute();
    c.secondo = locale.time().second();
    return c;
}

Cella cella_campo(const Documento& record, std::string_view chiave) {
    return cella_testo(testo_campo(record, chiave, ""));
}

Cella cella_si_no(const Documento& record, std::string_view chiave) {
    const Documento* v = campo(record, chiave);
    return v != nullptr && v->is_boolean() ? cella_testo(v->get<bool>() ? "si" : "no") : Cella();
}

Cella soldi(const Documento& record, std::string_view chiave) {
    return cella_numero(numero_campo(record, chiave, Lettura::anche_testo), 2);
}

Cella cella_quota(const Documento& record, std::string_view chiave) {
    return cella_numero(numero_campo(record, chiave, Lettura::anche_testo), 3);
}

std::string nome_mostrato(const NomeBookmaker& nome, const std::string& chiave) {
    return nome && !chiave.empty() ? nome(chiave) : chiave;
}

// "2-1" from the home and away goals of a result, empty without them.
std::string punteggio(const Documento& risultato) {
    const auto casa = intero(campo_o(risultato, "home_goals"), Lettura::anche_testo);
    const auto ospiti = intero(campo_o(risultato, "away_goals"), Lettura::anche_testo);
    if (!casa || !ospiti) {
        return {};
    }
    return std::to_string(*casa) + "-" + std::to_string(*ospiti);
}

std::vector<Cella> riga_sessione(const Documento& s, const NomeBookmaker& nome) {
    int piazzate = 0;
    double volume = 0.0;
    std::set<std::string> libri;
    std::string nomi;
    for (const auto& g : array_campo(s, "gambe")) {
        if (testo_campo(g, "stato", "") != GAMBA_PIAZZATA) {
            continue;
        }
        ++piazzate;
        volume += numero_o(g, "stake", 0.0, Lettura::anche_testo);
        const std::string book(rifila(testo_campo(g, "bookmaker", "")));
        if (!book.empty() && libri.insert(book).second) {
            nomi += (nomi.empty() ? "" : ", ") + nome_mostrato(nome, book);
        }
    }
    const Documento& risultato = oggetto_campo(s, "risultato_match");
    return {cella_campo(s, "id"),
            cella_campo(s, "surebet_id"),
            cella_tempo(s, "creata_il"),
            cella_tempo(s, "liquidata_il"),
            cella_campo(s, "stato"),
            cella_campo(s, "match"),
            cella_campo(s, "sport"),
            cella_campo(s, "mercato"),
            cella_campo(s, "mercato_etichetta"),
            cella_tempo(s, "commence_time"),
            cella_numero(static_cast<double>(piazzate), 0),
            cella_numero(volume, 2),
            soldi(s, "pnl_realizzato"),
            cella_testo(punteggio(risultato)),
            cella_campo(risultato, "fonte"),
            cella_campo(risultato, "note"),
            cella_testo(nomi)};
}

} // namespace

TabellaEsportazione tabella_sessioni(const Documento& documento, const NomeBookmaker& nome) {
    TabellaEsportazione t;
    t.colonne = {
        "sessione_id",    "surebet_id", "creata_il",      "liquidata_il",      "stato",
        "match",          "sport",      "mercato",        "mercato_etichetta", "commence_time",
        "gambe_piazzate", "volume",     "pnl_realizzato", "risultato",         "fonte",
        "note",           "bookmaker"};
    for (const auto& s : array_campo(documento, "sessioni")) {
        if (s.is_object()) {
            t.righe.push_back(riga_sessione(s, nome));
        }
    }
    return t;
}

TabellaEsportazione tabella_gambe(const Documento& documento, const NomeBookmaker& nome) {
    TabellaEsportazione t;
    t.colonne = {"sessione_id",    "gamba_id",    "match",         "esito",          "bookmaker",
                 "bookmaker_nome", "quota_alert", "quota_giocata", "quota_chiusura", "stake",
                 "stato",          "segnata_il",  "vinta",         "rimborsata",     "pnl"};
    for (const auto& s : array_campo(documento, "sessioni")) {
        const bool liquidata = testo_campo(s, "stato", "") == STATO_LIQUIDATA;
        for (const auto& g : array_campo(s, "gambe")) {
            if (!g.is_object()) {
                continue;
            }
            const bool piazzata = testo_campo(g, "stato", "") == GAMBA_PIAZZATA;
            const std::string book(rifila(testo_campo(g, "bookmaker", "")));
            t.righe.push_back({cella_campo(s, "id"), cella_campo(g, "id"), cella_campo(s, "match"),
                               cella_campo(g, "esito"), cella_testo(book),
                               cella_testo(nome_mostrato(nome, book)),
                               cella_quota(g, "quota_alert"), cella_quota(g, "quota_giocata"),
                               cella_quota(g, CHIAVE_QUOTA_CHIUSURA), soldi(g, "stake"),
                               cella_campo(g, "stato"), cella_tempo(g, "segnata_il"),
                               cella_si_no(g, "vinta"), cella_si_no(g, "rimborsata"),
                               liquidata && piazzata ? cella_numero(pnl_gamba(g), 2) : Cella()});
        }
    }
    return t;
}

TabellaEsportazione tabella_movimenti(const Documento& documento, const NomeBookmaker& nome) {
    TabellaEsportazione t;
    t.colonne = {"id",      "ts",          "tipo",     "bookmaker", "bookmaker_nome",
                 "importo", "sessione_id", "gamba_id", "note"};
    for (const auto& m : array_campo(documento, "movimenti")) {
        if (!m.is_object()) {
            continue;
        }
        const std::string book(rifila(testo_campo(m, "bookmaker", "")));
        t.righe.push_back({cella_campo(m, "id"), cella_tempo(m, "ts"), cella_campo(m, "tipo"),
                           cella_testo(book), cella_testo(nome_mostrato(nome, book)),
                           soldi(m, "importo"), cella_campo(m, "sessione_id"),
                           cella_campo(m, "gamba_id"), cella_campo(m, "note")});
    }
    return t;
}

} // namespace quillmere::portfolio
