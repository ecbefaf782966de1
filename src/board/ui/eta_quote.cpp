#include "board/ui/eta_quote.h"

#include "base/bookmaker/catalogo_bookmaker.h"

namespace quillmere::board {

QString tooltip_eta_piu_vecchia(const RigaTabellone& record, double adesso) {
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
