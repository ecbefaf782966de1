#include "portfolio/unione_sessioni.h"

#include "base/campi_json.h"
#include "portfolio/tre_copie.h"

#include <optional>

namespace quillmere::portfolio {

namespace {

bool diversi(const Documento* a, const Documento* b) {
    return a != b && (!a || !b || *a != *b);
}

// Both sides changed the value, each in its own way.
bool in_conflitto(const Documento* base, const Documento* locale, const Documento* remoto) {
    return diversi(locale, base) && diversi(remoto, base) && diversi(locale, remoto);
}

bool liquidata(const Documento& sessione) {
    return testo_campo(sessione, "stato") == STATO_LIQUIDATA;
}

// A settlement, its undoing, or a change of what it recorded: nothing else may change the
// session on the other side, since the P&L and the credits were worked out from its legs.
bool tocca_liquidazione(const Documento& base, const Documento& lato) {
    if (liquidata(base) != liquidata(lato)) {
        return true;
    }
    for (const char* chiave : {"liquidata_il", "pnl_realizzato", "risultato_match"}) {
        if (diversi(campo(base, chiave), campo(lato, chiave))) {
            return true;
        }
    }
    return false;
}

std::optional<Documento> unisci_gambe(const Documento& base, const Documento& locale,
                                      const Documento& remoto) {
    Documento gambe = Documento::array();
    for (const TreCopie& c :
         confronta_tre_copie(array_campo(base, "gambe"), array_campo(locale, "gambe"),
                             array_campo(remoto, "gambe"))) {
        // A leg changed on both sides, even alike, carries a movement from each: one copy must
        // be kept whole with its own.
        if (diversi(c.locale, c.base) && diversi(c.remoto, c.base)) {
            return std::nullopt;
        }
        if (const Documento* scelta = scelta_a_tre(c.base, c.locale, c.remoto)) {
            gambe.push_back(*scelta);
        }
    }
    return gambe;
}

// The session changed on both sides, merged field by field and leg by leg; nothing when the
// two changes cannot both hold.
std::optional<Documento> fondi_sessione(const Documento& base, const Documento& locale,
                                        const Documento& remoto) {
    if (!locale.is_object() || !remoto.is_object() || tocca_liquidazione(base, locale) ||
        tocca_liquidazione(base, remoto)) {
        return std::nullopt;
    }
    std::optional<Documento> gambe = unisci_gambe(base, locale, remoto);
    if (!gambe) {
        return std::nullopt;
    }
    Documento fusa = Documento::object();
    const auto unisci_campo = [&](const std::string& chiave) {
        if (fusa.contains(chiave)) {
            return true;
        }
        if (chiave == "gambe") {
            fusa["gambe"] = *gambe;
            return true;
        }
        const Documento* b = campo(base, chiave);
        const Documento* l = campo(locale, chiave);
        const Documento* r = campo(remoto, chiave);
        // The state follows the legs; it is worked out again below.
        if (chiave != "stato" && in_conflitto(b, l, r)) {
            return false;
        }
        if (const Documento* scelta = scelta_a_tre(b, l, r)) {
            fusa[chiave] = *scelta;
        }
        return true;
    };
    for (const Documento* lato : {&remoto, &locale}) {
        for (auto it = lato->begin(); it != lato->end(); ++it) {
            if (!unisci_campo(it.key())) {
                return std::nullopt;
            }
        }
    }
    _ricalcola_stato_sessione(fusa);
    return fusa;
}

// The same settlement on both devices differs only in when it was made: no change is lost.
bool equivalenti(Documento a, Documento b) {
    a.erase("liquidata_il");
    b.erase("liquidata_il");
    return a == b;
}

class UnioneInCorso final {
public:
    explicit UnioneInCorso(UnioneSessioni& esito)
        : esito_(esito) {}

    void aggiungi(const Documento& sessione) { esito_.sessioni.push_back(sessione); }

    // One copy kept whole after a conflict; the user is told unless nothing was lost.
    void tieni(const Documento& sessione, Lato lato, bool avvisa) {
        aggiungi(sessione);
        const std::string id = testo_campo(sessione, "id");
        esito_.movimenti_da[id] = lato;
        if (avvisa) {
            esito_.conflitti.push_back({id, testo_campo(sessione, "match", "?"), lato});
        }
    }

    void unisci(const TreCopie& c) {
        if (!c.locale && !c.remoto) {
            esito_.rimosse.insert(testo_campo(*c.base, "id"));
            return;
        }
        if (!diversi(c.locale, c.base) || !diversi(c.remoto, c.base)) {
            const Documento* scelta = scelta_a_tre(c.base, c.locale, c.remoto);
            if (scelta) {
                aggiungi(*scelta);
            } else {
                esito_.rimosse.insert(testo_campo(*c.base, "id"));
            }
            return;
        }
        // Changed on both sides. An edit beats a delete.
        if (!c.locale || !c.remoto) {
            tieni(c.locale ? *c.locale : *c.remoto, c.locale ? Lato::locale : Lato::remoto, true);
            return;
        }
        const Documento vuota = Documento::object();
        if (auto fusa = fondi_sessione(c.base ? *c.base : vuota, *c.locale, *c.remoto)) {
            aggiungi(*fusa);
            return;
        }
        tieni(*c.remoto, Lato::remoto, !equivalenti(*c.locale, *c.remoto));
    }

private:
    UnioneSessioni& esito_;
};

} // namespace

UnioneSessioni unisci_sessioni(const Documento& base, const Documento& locale,
                               const Documento& remoto) {
    UnioneSessioni esito;
    UnioneInCorso unione(esito);
    for (const TreCopie& c : confronta_tre_copie(base, locale, remoto)) {
        unione.unisci(c);
    }
    return esito;
}

} // namespace quillmere::portfolio
