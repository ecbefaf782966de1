#include "app/finestra/azioni_riga.h"

#include "base/campi_json.h"
#include "base/lettura_config.h"
#include "board/notifiche/url_evidenziazione.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "copertura/ui/ponte_segna_giocata.h"
#include "platform/browser.h"

#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTreeView>

namespace quillmere::app {

namespace {

quillmere::json quota_del_ruolo(const QModelIndex& indice) {
    const QVariant v = indice.siblingAtColumn(0).data(board::RUOLO_QUOTA_GAMBA);
    return v.isValid() ? quillmere::json(v.toDouble()) : quillmere::json();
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
    QTreeView* albero = dip_.tabellone->albero();
    albero->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(albero, &QTreeView::doubleClicked, this, &AzioniRiga::_doppio_click_riga);
    connect(albero, &QTreeView::customContextMenuRequested, this,
            &AzioniRiga::_menu_contestuale_riga);
    // The row menu by keyboard, at the current row rather than wherever the pointer is.
    for (const QKeySequence& tasto :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* scorciatoia = new QShortcut(tasto, albero);
        scorciatoia->setContext(Qt::WidgetShortcut);
        connect(scorciatoia, &QShortcut::activated, this,
                [this] { _menu_contestuale_riga(posizione_menu_da_tastiera()); });
    }
}

QPoint AzioniRiga::posizione_menu_da_tastiera() const {
    const QTreeView* albero = dip_.tabellone->albero();
    return albero->visualRect(albero->currentIndex()).center();
}

bool AzioniRiga::apri_pagina_item(const QModelIndex& indice) {
    if (!indice.isValid()) {
        return false;
    }
    const std::string url =
        indice.siblingAtColumn(0).data(board::RUOLO_URL_GAMBA).toString().toStdString();
    if (url.empty()) {
        return false;
    }
    apri(url, quota_del_ruolo(indice));
    if (dip_.ponte_segna != nullptr &&
        base::leggi_bool(*dip_.config, "portafoglio_chiedi_dopo_click")) {
        dip_.ponte_segna->imposta_pending_segna(dip_.tabellone->identita_di(indice));
    }
    return true;
}

void AzioniRiga::apri(const std::string& url, const quillmere::json& quota) {
    if (!dip_.apri_url(board::_url_con_evidenziazione(url, quota)) && dip_.avvisa) {
        dip_.avvisa(MESSAGGIO_BROWSER_NON_DISPONIBILE);
    }
}

void AzioniRiga::_doppio_click_riga(const QModelIndex& indice) {
    apri_pagina_item(indice);
}

void AzioniRiga::_lab_apri_book_da_dettaglio(int indice) {
    if (dip_.ponte_segna != nullptr) {
        if (const auto gamba = dip_.ponte_segna->_lab_item_gamba(indice)) {
            apri_pagina_item(dip_.tabellone->indice_vista(*gamba));
        }
    }
}

void AzioniRiga::_menu_contestuale_riga(const QPoint& posizione) {
    QTreeView* albero = dip_.tabellone->albero();
    const std::unique_ptr<QMenu> menu = menu_per_item(albero->indexAt(posizione));
    if (menu) {
        menu->exec(albero->viewport()->mapToGlobal(posizione));
    }
}

std::unique_ptr<QMenu> AzioniRiga::menu_per_item(const QModelIndex& indice) {
    const std::string chiave = dip_.tabellone->chiave_di(indice);
    if (chiave.empty()) {
        return nullptr;
    }
    // A leg or alternative line is named by its outcome and bookmaker: a refresh or a promotion
    // while the menu is open may move it, and it is found again when an entry is chosen.
    const std::optional<board::IdentitaSottoriga> linea = dip_.tabellone->identita_di(indice);

    auto menu = std::make_unique<QMenu>();
    connect(menu->addAction(QStringLiteral("Apri tutte le gambe nel browser")), &QAction::triggered,
            this, [this, chiave] { apri_tutte_le_gambe(chiave); });
    connect(menu->addAction(QStringLiteral("Nascondi questa surebet")), &QAction::triggered, this,
            [this, chiave] { dip_.tabellone->nascondi_a_mano(chiave); });
    if (linea && dip_.ponte_segna != nullptr) {
        menu->addSeparator();
        const board::IdentitaSottoriga id = *linea;
        connect(menu->addAction(QStringLiteral("Segna giocata / non fatta...")),
                &QAction::triggered, this,
                [this, id] { dip_.ponte_segna->apri_segna_giocata(id); });
        connect(menu->addAction(QStringLiteral("Ho piazzato questa gamba (copri ora)...")),
                &QAction::triggered, this, [this, id] {
                    const board::RigaTabellone* r = dip_.tabellone->record(id.chiave);
                    const auto p = r != nullptr ? board::trova_sottoriga(*r, id) : std::nullopt;
                    if (p) {
                        dip_.ponte_segna->_apri_copertura_emergenza(id.chiave,
                                                                    static_cast<int>(p->gamba));
                    }
                });
    }
    return menu;
}

void AzioniRiga::apri_tutte_le_gambe(const std::string& chiave) {
    const board::RigaTabellone* r = dip_.tabellone->record(chiave);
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
