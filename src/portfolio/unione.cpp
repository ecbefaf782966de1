#include "portfolio/unione.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"
#include "portfolio/tre_copie.h"
#include "portfolio/unione_sessioni.h"

#include <cmath>
#include <map>

namespace quillmere::portfolio {

namespace {

using Somme = std::map<std::string, double, std::less<>>;

// Below a cent: two sums of the same amounts added in another order.
constexpr double TOLLERANZA_SOMMA = 0.001;

bool diversi(const Documento* a, const Documento* b) {
    return a != b && (!a || !b || *a != *b);
}

std::string sessione_di(const TreCopie& c) {
    const Documento* qualsiasi = c.remoto ? c.remoto : c.locale ? c.locale : c.base;
    return testo_campo(*qualsiasi, "sessione_id");
}

Documento unisci_movimenti(const Documento& base, const Documento& locale, const Documento& remoto,
                           const UnioneSessioni& sessioni) {
    Documento movimenti = Documento::array();
    for (const TreCopie& c : confronta_tre_copie(base, locale, remoto)) {
        const std::string sessione = sessione_di(c);
        const Documento* scelta = nullptr;
        if (const auto da = sessioni.movimenti_da.find(sessione);
            !sessione.empty() && da != sessioni.movimenti_da.end()) {
            scelta = da->second == Lato::remoto ? c.remoto : c.locale;
        } else {
            scelta = scelta_a_tre(c.base, c.locale, c.remoto);
        }
        if (scelta && !(!sessione.empty() && sessioni.rimosse.contains(sessione))) {
            movimenti.push_back(*scelta);
        }
    }
    return movimenti;
}

Somme somme_per_book(const Documento& movimenti) {
    Somme somme;
    for (const auto& m : movimenti) {
        const std::string book = testo_campo(m, "bookmaker");
        somme[std::string(rifila(book))] += numero_o(m, "importo", 0.0, Lettura::anche_testo);
    }
    return somme;
}

double somma(const Somme& somme, const std::string& book) {
    const auto it = somme.find(book);
    return it == somme.end() ? 0.0 : it->second;
}

double disponibile(const Documento* conto) {
    return conto ? numero_o(*conto, "disponibile", 0.0, Lettura::anche_testo) : 0.0;
}

// The sums of the movements of each copy, by bookmaker.
struct SommeCopie {
    Somme base, locale, remoto, unite;
};

class UnioneConto final {
public:
    UnioneConto(const std::string& book, const Documento* base, const Documento* locale,
                const Documento* remoto, const SommeCopie& somme)
        : book_(book)
        , base_(base)
        , locale_(locale)
        , remoto_(remoto)
        , somme_(somme) {}

    // The merged account record, or nothing when it is gone.
    std::optional<Documento> unisci() const {
        if (!locale_ && !remoto_) {
            return std::nullopt;
        }
        // Deleted on one side and left alone on the other.
        if (base_ && ((!locale_ && invariato(remoto_, somme_.remoto)) ||
                      (!remoto_ && invariato(locale_, somme_.locale)))) {
            return std::nullopt;
        }
        Documento conto = campi();
        conto["disponibile"] = saldo(conto);
        return conto;
    }

private:
    bool invariato(const Documento* lato, const Somme& somme) const {
        return !diversi(lato, base_) &&
               std::abs(somma(somme, book_) - somma(somme_.base, book_)) < TOLLERANZA_SOMMA;
    }

    // Every field but the balance from the side that changed it; a side that deleted the
    // account while the other changed it counts as unchanged (the change is kept).
    Documento campi() const {
        const Documento* l = locale_ ? locale_ : base_;
        const Documento* r = remoto_ ? remoto_ : base_;
        Documento conto = Documento::object();
        for (const Documento* lato : {r, l, base_}) {
            if (!lato || !lato->is_object()) {
                continue;
            }
            for (auto it = lato->begin(); it != lato->end(); ++it) {
                const std::string& chiave = it.key();
                if (conto.contains(chiave)) {
                    continue;
                }
                const Documento* scelta =
                    scelta_a_tre(base_ ? campo(*base_, chiave) : nullptr,
                                 l ? campo(*l, chiave) : nullptr, r ? campo(*r, chiave) : nullptr);
                if (scelta) {
                    conto[chiave] = *scelta;
                }
            }
        }
        return conto;
    }

    // What a side's balance holds beyond its movements (zero while every change of the balance
    // wrote its movement): merged three-way like any other value, so that the balance is the
    // merged movements plus it.
    double scarto(const Documento* lato, const Somme& somme) const {
        if (!lato && base_) {
            return scarto(base_, somme_.base);
        }
        return disponibile(lato) - somma(somme, book_);
    }

    double saldo(const Documento& conto) const {
        const double calcolato = somma(somme_.unite, book_) + scarto(locale_, somme_.locale) +
                                 scarto(remoto_, somme_.remoto) - scarto(base_, somme_.base);
        const double scelto = disponibile(&conto);
        // The value a side stored, exactly, when the merge comes to it.
        if (std::abs(calcolato - scelto) < TOLLERANZA_SOMMA) {
            return scelto;
        }
        return arrotonda(calcolato, 2);
    }

    const std::string& book_;
    const Documento* base_;
    const Documento* locale_;
    const Documento* remoto_;
    const SommeCopie& somme_;
};

const Documento* conto_in(const Documento& conti, const std::string& book) {
    return campo(conti, book);
}

Documento unisci_conti(const Documento& base, const Documento& locale, const Documento& remoto,
                       const SommeCopie& somme) {
    Documento conti = Documento::object();
    for (const Documento* lato : {&remoto, &locale, &base}) {
        for (auto it = lato->begin(); it != lato->end(); ++it) {
            const std::string& book = it.key();
            if (conti.contains(book)) {
                continue;
            }
            const UnioneConto unione(book, conto_in(base, book), conto_in(locale, book),
                                     conto_in(remoto, book), somme);
            if (auto conto = unione.unisci()) {
                conti[book] = std::move(*conto);
            }
        }
    }
    return conti;
}

} // namespace

EsitoUnione unisci_documenti(const Documento& base, const Documento& locale,
                             const Documento& remoto) {
    EsitoUnione esito;
    UnioneSessioni sessioni =
        unisci_sessioni(array_campo(base, "sessioni"), array_campo(locale, "sessioni"),
                        array_campo(remoto, "sessioni"));
    const Documento& mb = array_campo(base, "movimenti");
    const Documento& ml = array_campo(locale, "movimenti");
    const Documento& mr = array_campo(remoto, "movimenti");
    Documento movimenti = unisci_movimenti(mb, ml, mr, sessioni);
    const SommeCopie somme{somme_per_book(mb), somme_per_book(ml), somme_per_book(mr),
                           somme_per_book(movimenti)};

    Documento documento = documento_vuoto();
    if (locale.is_object()) {
        for (auto it = locale.begin(); it != locale.end(); ++it) {
            documento[it.key()] = it.value();
        }
    }
    if (const Documento* versione = campo(remoto, "version")) {
        documento["version"] = *versione;
    }
    documento["conti"] = unisci_conti(oggetto_campo(base, "conti"), oggetto_campo(locale, "conti"),
                                      oggetto_campo(remoto, "conti"), somme);
    documento["sessioni"] = std::move(sessioni.sessioni);
    documento["movimenti"] = std::move(movimenti);
    esito.documento = std::move(documento);
    esito.conflitti = std::move(sessioni.conflitti);
    return esito;
}

} // namespace quillmere::portfolio
