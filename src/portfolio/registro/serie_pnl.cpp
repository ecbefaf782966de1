/*
 * Turns the settled sessions of a period into a running P&L with one point per day. Amounts are
 * first added up per local day in an ordered map, so document order does not matter, then walked
 * in date order into the total; days without settlements get no point.
 */
#include "portfolio/registro/serie_pnl.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"

#include <map>

#include <QDateTime>

namespace quillmere::portfolio {

std::vector<PuntoPnl> serie_pnl_cumulato(const Documento& documento, base::Istante inizio,
                                         base::Istante fine) {
    std::map<QDate, double> per_giorno;
    const auto it = documento.find("sessioni");
    if (it != documento.end() && it->is_array()) {
        for (const auto& s : *it) {
            if (testo_campo(s, "stato", "") != STATO_LIQUIDATA) {
                continue;
            }
            std::string quando = testo_campo(s, "liquidata_il", "");
            // Sessions with no settlement time are placed by their creation time.
            if (quando.empty()) {
                quando = testo_campo(s, "creata_il", "");
            }
            const auto istante = base::istante_da_iso(rifila(quando), base::SenzaOffset::locale);
            if (!istante || *istante < inizio || *istante > fine) {
                continue;
            }
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(istante->time_since_epoch());
            const QDate giorno = QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime().date();
            per_giorno[giorno] += numero_o(s, "pnl_realizzato", 0.0, Lettura::anche_testo);
        }
    }
    std::vector<PuntoPnl> serie;
    double somma = 0.0;
    for (const auto& [giorno, pnl] : per_giorno) {
        somma += pnl;
        // Only the stored point is rounded, not the running sum: two days of 10.004 give 10.00 and
        // then 20.01, where adding rounded days would give 20.00.
        serie.push_back({giorno, arrotonda(somma, 2)});
    }
    return serie;
}

} // namespace quillmere::portfolio
