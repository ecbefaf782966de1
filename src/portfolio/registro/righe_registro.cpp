#include "portfolio/registro/righe_registro.h"

#include "base/campi_json.h"
#include "base/tempo_iso.h"
#include "base/testo.h"

#include <algorithm>
#include <optional>
#include <variant>

#include <QString>

namespace quillmere::portfolio {

namespace {

using Chiave = std::variant<std::monostate, std::string, double>;

// Case folding goes through Qt so that accented letters fold too; a byte-wise lowercase would
// leave them as they are.
std::string piegato(const std::string& testo) {
    return QString::fromStdString(testo).toCaseFolded().toStdString();
}

std::string mercato_sessione(const Documento& s) {
    std::string t = testo_campo(s, "mercato_etichetta", "");
    return t.empty() ? testo_campo(s, "mercato", "") : t;
}

// The sort key of a session; monostate for the keys kept out of the sort.
Chiave chiave_sessione(const Documento& s, int colonna) {
    switch (colonna) {
    case COL_DATA:
    case COL_EVENTO: {
        // By instant: the texts carry different offsets ("+01:00", "Z").
        const std::string t =
            testo_campo(s, colonna == COL_DATA ? "creata_il" : "commence_time", "");
        const auto us = base::microsecondi_da_iso(rifila(t), base::SenzaOffset::locale);
        if (!us) {
            return std::monostate{};
        }
        return static_cast<double>(*us);
    }
    case COL_MATCH:
        return piegato(testo_campo(s, "match", ""));
    case COL_MERCATO:
        return piegato(mercato_sessione(s));
    case COL_RISULTATO:
        return testo_campo(s, "stato", "") == STATO_LIQUIDATA ? 1.0 : 0.0;
    case COL_PNL: {
        const auto it = s.find("pnl_realizzato");
        if (it == s.end() || it->is_null()) {
            return std::monostate{};
        }
        return numero(*it, Lettura::anche_testo).value_or(0.0);
    }
    case COL_GAMBE:
        return static_cast<double>(gambe_visibili(s));
    default:
        return std::monostate{};
    }
}

} // namespace

CriteriRegistro periodo_registro(int anno_da, int mese_da, int giorno_da, int anno_a, int mese_a,
                                 int giorno_a) {
    CriteriRegistro c;
    // A day that cannot be turned into an instant leaves that bound at the default `Istante`; the
    // other bound is unaffected.
    c.inizio = base::inizio_giorno_locale(anno_da, mese_da, giorno_da).value_or(base::Istante{});
    c.fine = base::fine_giorno_locale(anno_a, mese_a, giorno_a).value_or(base::Istante{});
    return c;
}

bool sessione_nel_periodo(const Documento& sessione, base::Istante inizio, base::Istante fine) {
    const std::string creata = testo_campo(sessione, "creata_il", "");
    const auto istante = base::istante_da_iso(rifila(creata), base::SenzaOffset::locale);
    return istante && *istante >= inizio && *istante <= fine;
}

bool passa_filtro_stato(const Documento& sessione, std::string_view filtro) {
    const std::string stato = testo_campo(sessione, "stato", "");
    if (filtro == FILTRO_REFERTATE) {
        return stato == STATO_LIQUIDATA;
    }
    if (filtro == FILTRO_APERTE) {
        return stato_aperto(stato);
    }
    return true;
}

int gambe_visibili(const Documento& sessione) {
    int n = 0;
    if (const auto g = sessione.find("gambe"); g != sessione.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            const std::string stato = testo_campo(gamba, "stato", "");
            n += (stato != GAMBA_NON_FATTA && stato != GAMBA_IN_ATTESA) ? 1 : 0;
        }
    }
    return n;
}

// The two text columns start from A, the date and numeric ones from the latest or highest.
bool discendente_per_colonna(int colonna) {
    return colonna != COL_MATCH && colonna != COL_MERCATO;
}

void _ordina_sessioni(std::vector<std::size_t>& posizioni, const Documento& sessioni, int colonna,
                      bool discendente) {
    struct Voce {
        std::size_t posizione;
        Chiave chiave;
    };
    std::vector<Voce> ordinabili;
    std::vector<std::size_t> in_coda;
    ordinabili.reserve(posizioni.size());
    for (std::size_t p : posizioni) {
        Chiave k = chiave_sessione(sessioni[p], colonna);
        if (std::holds_alternative<std::monostate>(k)) {
            in_coda.push_back(p);
        } else {
            ordinabili.push_back({p, std::move(k)});
        }
    }
    // Descending is the less-than with its arguments swapped, so ties keep their order in both
    // directions; reversing an ascending result would flip them. With P&L 5, null, 5, -2 at
    // positions 0 to 3, descending gives 0, 2, 3, 1 and ascending 3, 0, 2, 1.
    std::stable_sort(ordinabili.begin(), ordinabili.end(),
                     [discendente](const Voce& a, const Voce& b) {
                         return discendente ? b.chiave < a.chiave : a.chiave < b.chiave;
                     });
    posizioni.clear();
    for (const Voce& v : ordinabili) {
        posizioni.push_back(v.posizione);
    }
    posizioni.insert(posizioni.end(), in_coda.begin(), in_coda.end());
}

std::vector<std::size_t> righe_filtrate(const Documento& documento,
                                        const CriteriRegistro& criteri) {
    std::vector<std::size_t> posizioni;
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return posizioni;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Documento& s = (*it)[i];
        if (!s.is_object() || testo_campo(s, "stato", "") == STATO_ANNULLATA) {
            continue;
        }
        if (sessione_nel_periodo(s, criteri.inizio, criteri.fine) &&
            passa_filtro_stato(s, criteri.filtro)) {
            posizioni.push_back(i);
        }
    }
    return posizioni;
}

std::vector<std::size_t> righe_registro(const Documento& documento,
                                        const CriteriRegistro& criteri) {
    std::vector<std::size_t> posizioni = righe_filtrate(documento, criteri);
    // Positions exist only if `sessioni` was found as a list, so `at` does not throw here.
    if (!posizioni.empty()) {
        _ordina_sessioni(posizioni, documento.at("sessioni"), criteri.colonna, criteri.discendente);
    }
    return posizioni;
}

} // namespace quillmere::portfolio
