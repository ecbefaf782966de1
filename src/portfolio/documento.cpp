#include "portfolio/documento.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testo.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include <QUuid>

namespace quillmere::portfolio {

bool stato_aperto(std::string_view stato) {
    return stato == STATO_APERTA || stato == STATO_COMPLETA || stato == STATO_PARZIALE ||
           stato == STATO_SPEZZATA;
}

bool stato_riusabile(std::string_view stato) {
    return stato_aperto(stato) || stato == STATO_ANNULLATA;
}

Documento documento_vuoto() {
    Documento d = Documento::object();
    d["version"] = 1;
    d["conti"] = Documento::object();
    d["sessioni"] = Documento::array();
    d["movimenti"] = Documento::array();
    d["_sync_versione"] = 0;
    return d;
}

void assicura_struttura(Documento& documento) {
    if (!documento.is_object()) {
        documento = documento_vuoto();
        return;
    }
    if (!documento["conti"].is_object()) {
        documento["conti"] = Documento::object();
    }
    for (const char* chiave : {"sessioni", "movimenti"}) {
        if (!documento[chiave].is_array()) {
            documento[chiave] = Documento::array();
        }
    }
}

std::string _nuovo_id() {
    // `Id128` gives 32 hex digits without braces or hyphens. The first 12 come before the version
    // digit of a random UUID, so all 48 bits are random.
    const QByteArray hex = QUuid::createUuid().toByteArray(QUuid::Id128);
    return std::string(hex.constData(), 12);
}

void _ricalcola_stato_sessione(Documento& sessione) {
    if (!sessione.is_object()) {
        return;
    }
    const auto it_gambe = sessione.find("gambe");
    // Tested before the settled state, so a session without legs becomes `STATO_APERTA` whatever
    // it held.
    if (it_gambe == sessione.end() || !it_gambe->is_array() || it_gambe->empty()) {
        sessione["stato"] = STATO_APERTA;
        return;
    }
    if (testo_campo(sessione, "stato", "") == STATO_LIQUIDATA) {
        return;
    }
    const Documento& gambe = *it_gambe;
    std::set<std::string, std::less<>> piazzati;
    bool una_piazzata = false;
    for (const auto& g : gambe) {
        if (testo_campo(g, "stato", "") == GAMBA_PIAZZATA) {
            una_piazzata = true;
            const std::string testo = testo_campo(g, "esito", "");
            const std::string_view esito = rifila(testo);
            // A placed leg with a blank outcome counts as placed but covers nothing.
            if (!esito.empty()) {
                piazzati.emplace(esito);
            }
        }
    }
    if (!una_piazzata) {
        sessione["stato"] = STATO_ANNULLATA;
        return;
    }
    bool attesa_scoperta = false;
    bool non_fatta_scoperta = false;
    for (const auto& g : gambe) {
        const std::string stato = testo_campo(g, "stato", "");
        if (stato != GAMBA_NON_FATTA && stato != GAMBA_IN_ATTESA) {
            continue;
        }
        const std::string testo = testo_campo(g, "esito", "");
        const std::string_view esito = rifila(testo);
        // With "1" placed, a leg not done on "1" is covered and leaves the session complete. A
        // waiting leg on "X" makes it `STATO_PARZIALE`, and an undone leg on "2" makes it
        // `STATO_SPEZZATA`, which wins when both occur.
        const bool scoperta = esito.empty() || piazzati.find(esito) == piazzati.end();
        if (scoperta) {
            (stato == GAMBA_NON_FATTA ? non_fatta_scoperta : attesa_scoperta) = true;
        }
    }
    if (!attesa_scoperta && !non_fatta_scoperta) {
        sessione["stato"] = STATO_COMPLETA;
    } else if (non_fatta_scoperta) {
        sessione["stato"] = STATO_SPEZZATA;
    } else {
        sessione["stato"] = STATO_PARZIALE;
    }
}

namespace {

// An account stored as a bare amount ("A": "12.5") becomes the record every reader expects,
// with that amount.
bool migra_conti(Documento& documento) {
    const auto it = documento.find("conti");
    if (it == documento.end() || !it->is_object()) {
        return false;
    }
    bool cambiato = false;
    for (auto& [chiave, conto] : it->items()) {
        const auto importo = conto.is_object() ? std::nullopt : numero(conto, Lettura::anche_testo);
        if (importo) {
            Documento record = Documento::object();
            record["disponibile"] = arrotonda(*importo, 2);
            record["note"] = "";
            record["aggiornato_il"] = base::ora_iso_locale();
            conto = std::move(record);
            cambiato = true;
        }
    }
    return cambiato;
}

} // namespace

bool _migra_documento(Documento& documento) {
    if (!documento.is_object()) {
        return false;
    }
    bool cambiato = migra_conti(documento);
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return cambiato;
    }
    for (auto& s : *it) {
        if (!s.is_object()) {
            continue;
        }
        const auto it_gambe = s.find("gambe");
        if (it_gambe != s.end() && it_gambe->is_array()) {
            for (auto& g : *it_gambe) {
                if (!g.is_object()) {
                    continue;
                }
                const auto it_id = g.find("id");
                const bool manca =
                    it_id == g.end() || it_id->is_null() ||
                    (it_id->is_string() && it_id->get_ref<const std::string&>().empty());
                if (manca) {
                    g["id"] = _nuovo_id();
                    cambiato = true;
                }
            }
        }
        const auto it_stato = s.find("stato");
        if (it_stato != s.end() && it_stato->is_string() &&
            it_stato->get_ref<const std::string&>() == STATO_LIQUIDATA) {
            continue;
        }
        const Documento prima = it_stato == s.end() ? Documento() : *it_stato;
        _ricalcola_stato_sessione(s);
        if (s["stato"] != prima) {
            cambiato = true;
        }
    }
    return cambiato;
}

} // namespace quillmere::portfolio
