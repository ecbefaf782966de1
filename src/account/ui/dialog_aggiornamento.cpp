#include "account/ui/dialog_aggiornamento.h"

#include <limits>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::account {

namespace {

QString megabyte(qint64 byte) {
    return QString::number(static_cast<double>(byte) / 1048576.0, 'f', 1);
}

} // namespace

DialogAggiornamento::DialogAggiornamento(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Aggiornamento in corso"));
    setModal(true);
    setMinimumWidth(380);
    auto* v = new QVBoxLayout(this);
    etichetta_ = new QLabel(QStringLiteral("Scaricamento dell'ultima versione in corso..."), this);
    etichetta_->setWordWrap(true);
    v->addWidget(etichetta_);
    barra_ = new QProgressBar(this);
    barra_->setRange(0, 0);
    v->addWidget(barra_);
    auto* pulsanti = new QHBoxLayout();
    pulsanti->addStretch(1);
    annulla_ = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(annulla_);
    v->addLayout(pulsanti);
    connect(annulla_, &QPushButton::clicked, this, &QDialog::reject);
}

void DialogAggiornamento::mostra_progresso(qint64 fatto, qint64 totale) {
    if (totale <= 0) {
        barra_->setRange(0, 0);
        etichetta_->setText(
            QStringLiteral("Scaricamento dell'ultima versione: %1 MB").arg(megabyte(fatto)));
        return;
    }
    // The bar counts in int: very large packages are counted in KiB.
    const qint64 scala = totale > std::numeric_limits<int>::max() ? 1024 : 1;
    barra_->setRange(0, static_cast<int>(totale / scala));
    barra_->setValue(static_cast<int>(std::min(fatto, totale) / scala));
    etichetta_->setText(QStringLiteral("Scaricamento dell'ultima versione: %1 / %2 MB")
                            .arg(megabyte(fatto), megabyte(totale)));
}

void DialogAggiornamento::fase_installazione() {
    annulla_->setEnabled(false);
    barra_->setRange(0, 0);
    etichetta_->setText(QStringLiteral("Download completato, riavvio in corso..."));
}

} // namespace quillmere::account
