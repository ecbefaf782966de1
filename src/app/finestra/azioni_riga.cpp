#include "app/finestra/azioni_riga.h"

#include "base/campi_json.h"
#include "base/lettura_config.h"
#include "board/notifiche/url_evidenziazione.h"
#include "board/ui/colonne.h"
#include "board/ui/record_riga.h"
#include "board/ui/riga_albero.h"
#include "board/ui/tabellone_surebet.h"
#include "copertura/ui/ponte_segna_giocata.h"
#include "platform/browser.h"

#include <QMenu>
#include <QTreeWidget>

namespace quillmere::app {

namespace {

quillmere::json quota_del_ruolo(const QTreeWidgetItem* item) {
    const QVariant v = item->data(0, board::_RUOLO_QUOTA_GAMBA);
    return v.isValid() ? quillmere::json(v.toDouble()) : quillmere::json();
}

QTreeWidgetItem* riga_surebet(QTreeWidgetItem* item) {
    while (item != nullptr && item->parent() != nullptr) {
        item = item->parent();
    }
    return item;
}

} // namespace

AzioniRiga::AzioniRiga(Dipendenze dipendenze, QObject* parent)
    : QObject(parent)
    , dip_(std::move(dipendenze)) {
    if (!dip_.apri_url) {
        dip_.apri_url = [](const std::string& url) {
            return platform::apri_url(url);
        };
    }
    QTreeWidget* albero = dip_.tabellone->albero();
    albero->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(albero, &QTreeWidget::itemDoubleClicked, this, &AzioniRiga::_doppio_click_riga);
    connect(albero, &QTreeWidget::customContextMenuRequested, this,
            &AzioniRiga::_menu_contestuale_riga);
}

bool AzioniRiga::apri_pagina_item(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return false;
    }
    const std::string url = item->data(0, board::_RUOLO_URL_GAMBA).toString().toStdString();
    if (url.empty()) {
        return false;
    }
    apri(url, quota_del_ruolo(item));
    if (dip_.ponte_segna != nullptr &&
        base::leggi_bool(*dip_.config, "portafoglio_chiedi_dopo_click")) {
        dip_.ponte_segna->imposta_pending_segna(item);
    }
    return true;
}

void AzioniRiga::apri(const std::string& url, const quillmere::json& quota) {
    if (!dip_.apri_url(board::_url_con_evidenziazione(url, quota)) && dip_.avvisa) {
        dip_.avvisa(MESSAGGIO_BROWSER_NON_DISPONIBILE);
    }
}

void AzioniRiga::_doppio_click_riga(QTreeWidgetItem* item, int /*colonna*/) {
    apri_pagina_item(item);
}

void AzioniRiga::_lab_apri_book_da_dettaglio(int indice) {
    if (dip_.ponte_segna != nullptr) {
        apri_pagina_item(dip_.ponte_segna->_lab_item_gamba(indice));
    }
}

void AzioniRiga::_menu_contestuale_riga(const QPoint& posizione) {
    QTreeWidget* albero = dip_.tabellone->albero();
    const std::unique_ptr<QMenu> menu = menu_per_item(albero->itemAt(posizione));
    if (menu) {
        menu->exec(albero->viewport()->mapToGlobal(posizione));
    }
}

std::unique_ptr<QMenu> AzioniRiga::menu_per_item(QTreeWidgetItem* item) {
    QTreeWidgetItem* radice = riga_surebet(item);
    if (radice == nullptr) {
        return nullptr;
    }
    const std::string chiave = radice->data(0, board::_RUOLO_ID_SUREBET).toString().toStdString();
    if (chiave.empty()) {
        return nullptr;
    }
    // An alternative row has no index of its own: it belongs to its leg.
    QVariant indice = item->data(0, board::_RUOLO_INDICE_GAMBA);
    if (!indice.isValid() && item->parent() != nullptr && item->parent() != radice) {
        indice = item->parent()->data(0, board::_RUOLO_INDICE_GAMBA);
    }

    auto menu = std::make_unique<QMenu>();
    connect(menu->addAction(QStringLiteral("Apri tutte le gambe nel browser")), &QAction::triggered,
            this, [this, chiave] { apri_tutte_le_gambe(chiave); });
    connect(menu->addAction(QStringLiteral("Nascondi questa surebet")), &QAction::triggered, this,
            [this, chiave] { dip_.tabellone->nascondi_a_mano(chiave); });
    if (indice.isValid() && item != radice && dip_.ponte_segna != nullptr) {
        menu->addSeparator();
        const int i = indice.toInt();
        // A refresh may rebuild the sub-rows while the menu is open: the item is found again.
        const bool alternativa = item->parent() != radice;
        const QString book = item->data(0, board::_RUOLO_BOOKMAKER_GAMBA).toString();
        connect(menu->addAction(QStringLiteral("Segna giocata / non fatta...")),
                &QAction::triggered, this, [this, chiave, i, alternativa, book] {
                    if (QTreeWidgetItem* di_nuovo = ritrova_item(chiave, i, alternativa, book)) {
                        dip_.ponte_segna->_apri_segna_giocata_da_item(di_nuovo);
                    }
                });
        connect(menu->addAction(QStringLiteral("Ho piazzato questa gamba (copri ora)...")),
                &QAction::triggered, this,
                [this, chiave, i] { dip_.ponte_segna->_apri_copertura_emergenza(chiave, i); });
    }
    return menu;
}

QTreeWidgetItem* AzioniRiga::ritrova_item(const std::string& chiave, int indice, bool alternativa,
                                          const QString& book) const {
    board::RecordRiga* r = dip_.tabellone->record(chiave);
    if (r == nullptr || r->item == nullptr || indice < 0 || indice >= r->item->childCount()) {
        return nullptr;
    }
    QTreeWidgetItem* gamba = r->item->child(indice);
    if (!alternativa) {
        return gamba;
    }
    for (int k = 0; k < gamba->childCount(); ++k) {
        if (gamba->child(k)->data(0, board::_RUOLO_BOOKMAKER_GAMBA).toString() == book) {
            return gamba->child(k);
        }
    }
    return nullptr;
}

void AzioniRiga::apri_tutte_le_gambe(const std::string& chiave) {
    board::RecordRiga* r = dip_.tabellone->record(chiave);
    if (r == nullptr) {
        return;
    }
    // The result's legs carry the account preference and the manual odds.
    const quillmere::json gambe =
        r->risultato ? board::gambe_risultato(*r) : array_campo(r->surebet, "gambe");
    for (const auto& g : gambe) {
        const std::string url = testo_campo(g, "url");
        if (!url.empty()) {
            apri(url, campo_o(g, "quota"));
        }
    }
}

} // namespace quillmere::app
