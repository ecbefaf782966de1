#include "board/ui/eta_quote.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/bookmaker/icone_bookmaker.h"
#include "board/ui/riga_albero.h"

#include <algorithm>

namespace quillmere::board {

namespace {

QColor colore_avviso(const ColoriRighe& c) {
    const auto it = c.rischio.find("Medio");
    return it != c.rischio.end() && it->second.isValid() ? it->second : c.quota_scesa;
}

bool scrivi_eta(QTreeWidgetItem* item, const MemoriaConferme& memoria, const std::string& esito,
                const SottorigaDisegnata& s, double adesso, double soglia, const ColoriRighe& c) {
    if (item == nullptr) {
        return false;
    }
    auto* riga = static_cast<_RigaAlbero*>(item);
    const auto it = memoria.find({esito, s.bookmaker});
    if (it == memoria.end() || s.tolta) {
        return riga->imposta_eta({}, {});
    }
    const double eta = std::max(0.0, adesso - it->second.il);
    return riga->imposta_eta(
        QString::fromStdString(testo_eta_quota(eta, it->second.dal_ripristino)),
        eta >= soglia ? colore_avviso(c) : c.testo_muted);
}

} // namespace

bool disegna_eta_quote(RecordRiga& record, double adesso, double soglia_secondi,
                       const ColoriRighe& colori) {
    _RigaAlbero* item = record.item;
    if (item == nullptr) {
        return false;
    }
    bool cambiata = item->imposta_tooltip_eta(tooltip_eta_piu_vecchia(record, adesso));
    const int figli = item->childCount();
    for (std::size_t i = 0; i < record.gambe_disegnate.size(); ++i) {
        if (static_cast<int>(i) >= figli) {
            break;
        }
        const GambaDisegnata& g = record.gambe_disegnate[i];
        QTreeWidgetItem* riga = item->child(static_cast<int>(i));
        cambiata |= scrivi_eta(riga, record.conferme_quota, g.esito, g.gamba, adesso,
                               soglia_secondi, colori);
        for (std::size_t n = 0; n < g.alternative.size(); ++n) {
            if (static_cast<int>(n) >= riga->childCount()) {
                break;
            }
            cambiata |= scrivi_eta(riga->child(static_cast<int>(n)), record.conferme_quota, g.esito,
                                   g.alternative[n], adesso, soglia_secondi, colori);
        }
    }
    return cambiata;
}

QString tooltip_eta_piu_vecchia(const RecordRiga& record, double adesso) {
    const auto peggiore = eta_gamba_piu_vecchia(record.conferme_quota, record.surebet, adesso);
    if (!peggiore) {
        return {};
    }
    QString testo =
        QStringLiteral("Quota più vecchia: ") +
        QString::fromStdString(testo_eta_quota(peggiore->secondi, peggiore->limite_inferiore));
    if (!peggiore->bookmaker.empty()) {
        testo += QStringLiteral(" (") +
                 QString::fromStdString(etichetta_book(peggiore->bookmaker)) + QStringLiteral(")");
    }
    return testo;
}

} // namespace quillmere::board
