#include "app/finestra/vassoio_finestra.h"

#include "board/ui/tabellone_surebet.h"

#include <QTreeView>
#include <QWidget>

namespace quillmere::app {

VassoioFinestra::VassoioFinestra(QWidget* finestra, board::TabelloneSurebet* tabellone, bool attiva,
                                 QObject* parent)
    : QObject(parent)
    , finestra_(finestra)
    , tabellone_(tabellone)
    , notifica_(new board::NotificaDesktop(this)) {
    collega(attiva);
}

VassoioFinestra::VassoioFinestra(QWidget* finestra, board::TabelloneSurebet* tabellone, bool attiva,
                                 board::NotificaDesktop::Vassoio vassoio, QObject* parent)
    : QObject(parent)
    , finestra_(finestra)
    , tabellone_(tabellone)
    , notifica_(new board::NotificaDesktop(std::move(vassoio), this)) {
    collega(attiva);
}

void VassoioFinestra::collega(bool attiva) {
    connect(notifica_, &board::NotificaDesktop::apri_riga, this, &VassoioFinestra::mostra_riga);
    imposta_attiva(attiva);
}

void VassoioFinestra::imposta_attiva(bool attiva) {
    notifica_->imposta_attiva(attiva);
}

void VassoioFinestra::mostra_riga(const QString& chiave) {
    if (finestra_->isMinimized()) {
        finestra_->showNormal();
    }
    finestra_->raise();
    finestra_->activateWindow();
    // A row that waits for the pointer to leave the board goes in: the user asked for it.
    tabellone_->fai_entrare_in_attesa();
    const QModelIndex riga = tabellone_->indice_vista(chiave.toStdString());
    if (!riga.isValid()) {
        return;
    }
    QTreeView* albero = tabellone_->albero();
    albero->setCurrentIndex(riga);
    // At the top with its legs open below it: at the bottom edge the legs were out of sight,
    // and the rows that arrive above pushed it out of view at once.
    albero->expand(riga);
    albero->scrollTo(riga, QAbstractItemView::PositionAtTop);
}

} // namespace quillmere::app
