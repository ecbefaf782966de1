#include "portfolio/registro/serie_pnl.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"

#include <algorithm>

namespace quillmere::portfolio {

std::vector<PuntoPnl> serie_pnl_cumulato(const Documento& documento, base::Istante inizio,
                                         base::Istante fine) {
    struct Liquidazione {
        base::Istante quando;
        double pnl;
        std::string id;
    };
    std::vector<Liquidazione> liquidate;
    for (const auto& s : array_campo(documento, "sessioni")) {
        if (testo_campo(s, "stato", "") != STATO_LIQUIDATA) {
            continue;
        }
        std::string quando = testo_campo(s, "liquidata_il", "");
        if (quando.empty()) {
            quando = testo_campo(s, "creata_il", "");
        }
        const auto istante = base::istante_da_iso(rifila(quando), base::SenzaOffset::locale);
        if (!istante || *istante < inizio || *istante > fine) {
            continue;
        }
        liquidate.push_back({*istante, numero_o(s, "pnl_realizzato", 0.0, Lettura::anche_testo),
                             testo_campo(s, "id", "")});
    }
    std::stable_sort(
        liquidate.begin(), liquidate.end(),
        [](const Liquidazione& a, const Liquidazione& b) { return a.quando < b.quando; });
    std::vector<PuntoPnl> serie;
    double somma = 0.0;
    for (const Liquidazione& l : liquidate) {
        somma += l.pnl;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(l.quando.time_since_epoch());
        serie.push_back(
            {QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime(), arrotonda(somma, 2), l.id});
    }
    return serie;
}

} // namespace quillmere::portfolio
