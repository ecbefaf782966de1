#include "base/ui/celle_bookmaker.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/testo.h"

#include <QTableWidgetItem>
#include <QTreeWidgetItem>

namespace quillmere {

TestiCellaBook testi_cella_book(const std::string& chiave, const QString& prefisso_testo,
                                const QString& tooltip_extra) {
    TestiCellaBook t;
    const QString etichetta = QString::fromStdString(etichetta_book(chiave));
    t.visibile = prefisso_testo.isEmpty() ? etichetta : prefisso_testo + etichetta;
    t.ripiego = !prefisso_testo.isEmpty()
                    ? t.visibile
                    : (chiave.empty() ? QStringLiteral("?") : QString::fromStdString(chiave));
    const QString visibile = rifila(t.visibile);
    t.tooltip = visibile.isEmpty() ? etichetta : visibile;
    if (!tooltip_extra.isEmpty()) {
        t.tooltip += QLatin1Char('\n') + tooltip_extra;
    }
    return t;
}

bool applica_cella_bookmaker(QTreeWidgetItem* item, int col, const std::string& chiave,
                             const QString& prefisso_testo, const QString& tooltip_extra,
                             IconeBookmaker& icone) {
    if (item == nullptr) {
        return false;
    }
    const TestiCellaBook t = testi_cella_book(chiave, prefisso_testo, tooltip_extra);
    if (const auto icona = icone.icona_book(chiave)) {
        item->setIcon(col, *icona);
        item->setText(col, t.visibile);
        item->setToolTip(col, t.tooltip);
        return true;
    }
    item->setIcon(col, QIcon());
    item->setText(col, t.ripiego);
    if (!tooltip_extra.isEmpty()) {
        const QString esistente = item->toolTip(col);
        item->setToolTip(col, esistente.isEmpty() ? tooltip_extra
                                                  : esistente + QLatin1Char('\n') + tooltip_extra);
    }
    return false;
}

bool applica_item_tabella_book(QTableWidgetItem* item, const std::string& chiave,
                               const QString& prefisso_testo, IconeBookmaker& icone) {
    if (item == nullptr) {
        return false;
    }
    const TestiCellaBook t = testi_cella_book(chiave, prefisso_testo, {});
    if (const auto icona = icone.icona_book(chiave)) {
        item->setIcon(*icona);
        item->setText(t.visibile);
        item->setToolTip(t.tooltip);
        return true;
    }
    item->setIcon(QIcon());
    item->setText(t.ripiego);
    return false;
}

} // namespace quillmere
