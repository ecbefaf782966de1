#include "portfolio/conti.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "portfolio/errore_portafoglio.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillmere::portfolio {

namespace {

Documento nuovo_conto(double disponibile) {
    Documento c = Documento::object();
    c["disponibile"] = disponibile;
    c["note"] = "";
    c["aggiornato_il"] = base::ora_iso_locale();
    return c;
}

// Committed stakes per bookmaker over the open sessions, summed in document order.
std::map<std::string, double, std::less<>> impegnati_per_book(const Documento& documento) {
    std::map<std::string, double, std::less<>> somme;
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return somme;
    }
    for (const auto& s : *it) {
        if (!stato_aperto(testo_campo(s, "stato", ""))) {
            continue;
        }
        const auto it_g = s.find("gambe");
        if (it_g == s.end() || !it_g->is_array()) {
            continue;
        }
        for (const auto& g : *it_g) {
            if (testo_campo(g, "stato", "") != GAMBA_PIAZZATA) {
                continue;
            }
            const std::string* book = campo_testo(g, "bookmaker");
            if (book) {
                somme[*book] += numero_o(g, "stake", 0.0, Lettura::anche_testo);
            }
        }
    }
    return somme;
}

// The free balance of an account record, read as `assicurati_conto` reads it: a record stored
// as a bare amount holds that amount.
double disponibile_di(const Documento& conto) {
    return conto.is_object() ? numero_o(conto, "disponibile", 0.0, Lettura::anche_testo)
                             : numero(conto, Lettura::anche_testo).value_or(0.0);
}

Documento fotografia_conto(const std::string& chiave, const Documento* conto, double impegnato) {
    const double disponibile = conto ? arrotonda(disponibile_di(*conto), 2) : 0.0;
    Documento s = Documento::object();
    s["bookmaker"] = chiave;
    s["disponibile"] = disponibile;
    s["impegnato"] = impegnato;
    s["saldo_contabile"] = arrotonda(disponibile + impegnato, 2);
    s["note"] = conto ? testo_campo(*conto, "note", "") : std::string();
    return s;
}

const Documento* trova_conto(const Documento& documento, std::string_view chiave) {
    const auto it = documento.find("conti");
    if (it == documento.end() || !it->is_object()) {
        return nullptr;
    }
    const auto c = it->find(chiave);
    return c == it->end() ? nullptr : &*c;
}

} // namespace

Documento& assicurati_conto(Documento& documento, std::string_view bookmaker) {
    const std::string chiave(rifila(bookmaker));
    if (chiave.empty()) {
        throw ErrorePortafoglio("bookmaker vuoto");
    }
    Documento& conti = documento["conti"];
    if (!conti.is_object()) {
        conti = Documento::object();
    }
    Documento& conto = conti[chiave];
    if (!conto.is_object()) {
        // A record in another shape keeps its amount if it had one.
        conto = nuovo_conto(arrotonda(numero(conto, Lettura::anche_testo).value_or(0.0), 2));
    }
    return conto;
}

double impegnato_per_book(const Documento& documento, std::string_view bookmaker) {
    const auto somme = impegnati_per_book(documento);
    const auto it = somme.find(bookmaker);
    return it == somme.end() ? 0.0 : arrotonda(it->second, 2);
}

Documento snapshot_conto(Documento& documento, std::string_view bookmaker, bool crea) {
    const std::string chiave(rifila(bookmaker));
    if (crea) {
        assicurati_conto(documento, chiave);
    }
    return fotografia_conto(chiave, trova_conto(documento, chiave),
                            impegnato_per_book(documento, chiave));
}

std::vector<Documento> elenco_conti(const Documento& documento) {
    std::vector<Documento> elenco;
    const auto it = documento.find("conti");
    if (it == documento.end() || !it->is_object()) {
        return elenco;
    }
    const auto somme = impegnati_per_book(documento);
    std::vector<std::string> chiavi;
    for (const auto& [k, v] : it->items()) {
        chiavi.push_back(k);
    }
    std::sort(chiavi.begin(), chiavi.end()); // UTF-8 byte order is code-point order
    for (const auto& k : chiavi) {
        const auto s = somme.find(k);
        elenco.push_back(
            fotografia_conto(k, &(*it)[k], s == somme.end() ? 0.0 : arrotonda(s->second, 2)));
    }
    return elenco;
}

Documento riepilogo_conti(const Documento& documento) {
    const auto elenco = elenco_conti(documento);
    double disponibile = 0.0;
    double impegnato = 0.0;
    for (const auto& s : elenco) {
        disponibile += s["disponibile"].get<double>();
        impegnato += s["impegnato"].get<double>();
    }
    // Adding cent values in binary leaves residue, as 0.1 + 0.2 gives 0.30000000000000004, so the
    // totals are rounded again before they are stored and added together.
    disponibile = arrotonda(disponibile, 2);
    impegnato = arrotonda(impegnato, 2);
    Documento r = Documento::object();
    r["n_conti"] = elenco.size();
    r["disponibile"] = disponibile;
    r["impegnato"] = impegnato;
    r["saldo_contabile"] = arrotonda(disponibile + impegnato, 2);
    return r;
}

void elimina_conto(Documento& documento, std::string_view bookmaker) {
    const std::string chiave(rifila(bookmaker));
    if (chiave.empty()) {
        throw ErrorePortafoglio("bookmaker vuoto");
    }
    const double impegnato = impegnato_per_book(documento, chiave);
    if (impegnato > 1e-09) {
        throw ErrorePortafoglio("non posso eliminare " + etichetta_book(chiave) +
                                ": ci sono ancora " + testo_euro(impegnato) +
                                " impegnati su eventi non liquidati");
    }
    if (!trova_conto(documento, chiave)) {
        throw ErrorePortafoglio("conto " + etichetta_book(chiave) + " non presente");
    }
    documento["conti"].erase(chiave);
}

void aggiungi_movimento(Documento& documento, std::string_view tipo, std::string_view bookmaker,
                        double importo, const Documento& sessione_id, const std::string* gamba_id,
                        std::string_view note) {
    Documento m = Documento::object();
    m["id"] = _nuovo_id();
    m["ts"] = base::ora_iso_locale();
    m["tipo"] = tipo;
    m["bookmaker"] = bookmaker;
    m["importo"] = arrotonda(importo, 2);
    m["sessione_id"] = sessione_id;
    if (gamba_id) {
        m["gamba_id"] = *gamba_id;
    }
    m["note"] = note;
    Documento& movimenti = documento["movimenti"];
    if (!movimenti.is_array()) {
        movimenti = Documento::array();
    }
    movimenti.push_back(std::move(m));
}

bool importo_valido(double importo) {
    return std::isfinite(importo) && std::fabs(importo) <= IMPORTO_MASSIMO;
}

double importo_in_centesimi(double importo) {
    const double arrotondato = arrotonda(importo, 2);
    if (!importo_valido(importo) || !importo_valido(arrotondato)) {
        throw ErrorePortafoglio("importo non valido");
    }
    return arrotondato;
}

namespace {

// The balance after applying an amount already in cents; refused when it leaves the range.
double nuovo_disponibile(const Documento& conto, double importo) {
    const double nuovo =
        arrotonda(numero_o(conto, "disponibile", 0.0, Lettura::anche_testo) + importo, 2);
    if (!importo_valido(nuovo)) {
        throw ErrorePortafoglio("importo non valido");
    }
    return nuovo;
}

} // namespace

void muovi_disponibile(Documento& documento, std::string_view bookmaker, double delta) {
    const double importo = importo_in_centesimi(delta);
    Documento& conto = assicurati_conto(documento, bookmaker);
    conto["disponibile"] = nuovo_disponibile(conto, importo);
    conto["aggiornato_il"] = base::ora_iso_locale();
}

Documento regola_disponibile(Documento& documento, std::string_view bookmaker, double delta,
                             std::string_view note, std::string_view tipo) {
    // The movement and the balance change are the same amount in cents.
    const double importo = importo_in_centesimi(delta);
    assicura_struttura(documento);
    Documento& conto = assicurati_conto(documento, bookmaker);
    const std::string chiave(rifila(bookmaker));
    const double nuovo = nuovo_disponibile(conto, importo);
    if (nuovo < -0.001) {
        throw ErrorePortafoglio("disponibile insufficiente su " + etichetta_book(chiave) +
                                " (diventerebbe " + testo_breve_float(nuovo) + ")");
    }
    conto["disponibile"] = std::max(0.0, nuovo);
    conto["aggiornato_il"] = base::ora_iso_locale();
    aggiungi_movimento(documento, tipo, chiave, importo, nullptr, nullptr, note);
    return snapshot_conto(documento, chiave, false);
}

} // namespace quillmere::portfolio
