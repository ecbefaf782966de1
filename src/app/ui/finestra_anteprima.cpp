#include "app/ui/finestra_anteprima.h"

#include "app/ui/aspetto_avvio.h"
#include "app/ui/header_bar.h"
#include "app/ui/stile_app.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quillmere::app {

FinestraAnteprima::FinestraAnteprima(const QString& tema, double budget, QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillmere"));
    if (const QIcon icona = _icona_app(); !icona.isNull()) {
        setWindowIcon(icona);
    }
    resize(1400, 900);
    auto* radice = new QWidget(this);
    radice->setObjectName(QStringLiteral("labRoot"));
    auto* colonna = new QVBoxLayout(radice);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    header_ = new HeaderBar(radice);
    header_->set_tema(tema);
    header_->spin_puntata->setValue(budget);
    colonna->addWidget(header_);
    auto* vuoto = new QLabel(QStringLiteral("Anteprima senza sessione."), radice);
    vuoto->setObjectName(QStringLiteral("labEmpty"));
    vuoto->setAlignment(Qt::AlignCenter);
    colonna->addWidget(vuoto, 1);
    setCentralWidget(radice);
    connect(header_, &HeaderBar::tema_changed, this, [](const QString& nuovo) {
        applica_tema_avvio(qobject_cast<QApplication*>(QCoreApplication::instance()), nuovo);
    });
    connect(header_, &HeaderBar::logout_clicked, this, [this] {
        _riapri_login = true;
        close();
    });
}

} // namespace quillmere::app
