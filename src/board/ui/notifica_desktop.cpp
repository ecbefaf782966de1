#include "board/ui/notifica_desktop.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/bookmaker/icone_bookmaker.h"
#include "base/numeri.h"
#include "base/testi_importi.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace quillmere::board {

TestoNotifica testo_notifica(const json& surebet, std::optional<double> profitto_pct) {
    TestoNotifica t;
    const std::string match = testo_campo(surebet, "match");
    t.titolo = QString::fromStdString(match.empty() ? "Nuova surebet" : match);
    // The bookmakers by the names the board shows, not their keys.
    QStringList book;
    for (const json& gamba : array_campo(surebet, "gambe")) {
        const std::string b = testo_campo(gamba, "bookmaker");
        const QString nome = QString::fromStdString(etichetta_book(b));
        if (!b.empty() && !book.contains(nome)) {
            book << nome;
        }
    }
    QStringList parti;
    if (profitto_pct) {
        parti << QString::fromStdString(testo_percento(*profitto_pct, 2, Segno::sempre));
    }
    if (const std::string mercato = etichetta_mercato(surebet); !mercato.empty()) {
        parti << QString::fromStdString(mercato);
    }
    if (!book.isEmpty()) {
        parti << book.join(QStringLiteral(", "));
    }
    t.corpo = parti.join(QStringLiteral(" \u00B7 "));
    return t;
}

NotificaDesktop::NotificaDesktop(QObject* parent)
    : QObject(parent) {
    vassoio_.disponibile = [] {
        return QSystemTrayIcon::isSystemTrayAvailable();
    };
    vassoio_.mostra = [this](const TestoNotifica& t) {
        QSystemTrayIcon* i = icona();
        // Qt shows no message for a hidden tray icon, so the icon must be visible first.
        i->show();
        i->showMessage(t.titolo, t.corpo, QSystemTrayIcon::Information);
    };
    vassoio_.visibile = [this](bool visibile) {
        if (visibile) {
            icona()->show();
        } else if (icona_ != nullptr) {
            icona_->hide();
        }
    };
}

QSystemTrayIcon* NotificaDesktop::icona() {
    if (icona_ == nullptr) {
        icona_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        icona_->setToolTip(QStringLiteral("Quillmere"));
        connect(icona_, &QSystemTrayIcon::messageClicked, this, &NotificaDesktop::on_cliccata);
    }
    return icona_;
}

// Here no tray icon is created and no click signal connected, so a click arrives only by calling
// _on_cliccata.
NotificaDesktop::NotificaDesktop(Vassoio vassoio, QObject* parent)
    : QObject(parent)
    , vassoio_(std::move(vassoio)) {}

NotificaDesktop::~NotificaDesktop() = default;

bool NotificaDesktop::disponibile() const {
    // Calling an empty std::function would throw, so an unset callback counts as no tray.
    return vassoio_.disponibile && vassoio_.disponibile();
}

void NotificaDesktop::imposta_attiva(bool attiva) {
    if (disponibile() && vassoio_.visibile) {
        vassoio_.visibile(attiva);
    }
}

void NotificaDesktop::mostra(const std::string& chiave, const json& surebet,
                             std::optional<double> profitto_pct) {
    if (!disponibile() || !vassoio_.mostra) {
        return;
    }
    // Stored before showing, so a click during the callback already finds this row; the early
    // return above keeps the previous key.
    ultima_chiave_ = QString::fromStdString(chiave);
    vassoio_.mostra(testo_notifica(surebet, profitto_pct));
}

void NotificaDesktop::on_cliccata() {
    if (!ultima_chiave_.isEmpty()) {
        Q_EMIT apri_riga(ultima_chiave_);
    }
}

} // namespace quillmere::board
