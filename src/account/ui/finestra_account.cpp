#include "account/ui/finestra_account.h"

#include "account/lab_auth.h"
#include "base/campi_json.h"
#include "base/lavoro_senza_bloccare.h"
#include "base/testo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillmere::account {

namespace {

using json = nlohmann::ordered_json;

QString testo_di(const json& payload, const char* chiave) {
    return QString::fromStdString(testo_campo(payload, chiave));
}

bool conferma_predefinita(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Elimina account"),
                    QStringLiteral("Stai per eliminare definitivamente il tuo account.\n\n"
                                   "I tuoi dati di accesso verranno cancellati dal server e "
                                   "questo PC verrà disconnesso.\n\n"
                                   "Con la stessa email non potrai iscriverti di nuovo per un "
                                   "periodo di blocco. Questa azione non si puo' annullare.\n\n"
                                   "Continuare?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Enter therefore picks the harmless answer, and any result other than Yes counts as a
    // refusal.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void informa_predefinito(QWidget* parent, const QString& messaggio) {
    QMessageBox::information(parent, QStringLiteral("Account eliminato"), messaggio);
}

QPushButton* pulsante(const QString& testo, const char* nome) {
    auto* b = new QPushButton(testo);
    b->setObjectName(QString::fromLatin1(nome));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The token and the base address are copied into each lambda, because the calls run long after the
// constructor's reference arguments may be gone.
FinestraAccount::FinestraAccount(const SessioneAuth& sessione, const std::string& url_base,
                                 QWidget* parent)
    : FinestraAccount(Servizio{[token = sessione.token, url_base] {
                                   return richiedi_info_account(token, url_base);
                               },
                               [token = sessione.token, url_base] {
                                   return richiedi_elimina_account(token, url_base);
                               }},
                      Domande{conferma_predefinita, informa_predefinito}, parent) {}

FinestraAccount::FinestraAccount(Servizio servizio, Domande domande, QWidget* parent)
    : QDialog(parent)
    , servizio_(std::move(servizio))
    , domande_(std::move(domande)) {
    setWindowTitle(QStringLiteral("Il mio account"));
    setMinimumWidth(400);
    costruisci();
    hint_->setText(QStringLiteral("Caricamento in corso…"));
    // Loaded once the window shows, so that the wait happens in front of the user.
    QTimer::singleShot(0, this, [this] {
        // If _carica_info was called directly before this timer fired, the data is not requested a
        // second time.
        if (!caricata_) {
            _carica_info();
        }
    });
}

void FinestraAccount::costruisci() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(28, 26, 28, 22);
    v->setSpacing(0);

    auto* titolo = new QLabel(QStringLiteral("Il mio account"));
    titolo->setObjectName(QStringLiteral("labAccountTitle"));
    v->addWidget(titolo);
    v->addSpacing(4);

    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("labAccountHint"));
    hint_->setWordWrap(true);
    v->addWidget(hint_);
    v->addSpacing(18);

    corpo_ = new QVBoxLayout;
    corpo_->setSpacing(14);
    v->addLayout(corpo_);
    v->addSpacing(10);

    errore_ = new QLabel;
    errore_->setObjectName(QStringLiteral("labAccountErrore"));
    errore_->setWordWrap(true);
    // The service's own words: never read as markup.
    errore_->setTextFormat(Qt::PlainText);
    errore_->hide();
    v->addWidget(errore_);
    v->addSpacing(6);

    riprova_ = pulsante(QStringLiteral("Riprova"), "labConfigBtn");
    riprova_->hide();
    v->addWidget(riprova_);
    v->addSpacing(14);

    elimina_ = pulsante(QStringLiteral("Elimina account"), "labConfigBtnDanger");
    elimina_->setMinimumHeight(32);
    elimina_->setToolTip(
        QStringLiteral("Cancella per sempre l'account e i suoi dati di accesso dal server."));
    v->addWidget(elimina_);
    v->addSpacing(10);

    auto* chiudi = pulsante(QStringLiteral("Chiudi"), "labLoginEsci");
    v->addWidget(chiudi, 0, Qt::AlignHCenter);

    connect(riprova_, &QPushButton::clicked, this, &FinestraAccount::_carica_info);
    connect(elimina_, &QPushButton::clicked, this, &FinestraAccount::_elimina_account);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
}

void FinestraAccount::svuota_corpo() {
    while (QLayoutItem* voce = corpo_->takeAt(0)) {
        if (QLayout* riga = voce->layout()) {
            // The labels are children of the dialog, not of the row layout, so removing a row does
            // not remove them: each must be deleted here or it would stay on screen under the
            // reloaded data.
            while (QLayoutItem* w = riga->takeAt(0)) {
                delete w->widget();
                delete w;
            }
        }
        delete voce->layout();
        delete voce->widget();
        delete voce;
    }
}

// Caption first, value second: valore() finds the two labels by these positions, so a change of
// order here must be made there too.
void FinestraAccount::aggiungi_riga(const QString& didascalia, const QString& valore) {
    auto* riga = new QHBoxLayout;
    riga->setSpacing(10);
    auto* c = new QLabel(didascalia);
    c->setObjectName(QStringLiteral("labAccountCaption"));
    c->setFixedWidth(100);
    c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* v = new QLabel(valore);
    v->setObjectName(QStringLiteral("labAccountValue"));
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    riga->addWidget(c, 0, Qt::AlignTop);
    riga->addWidget(v, 1);
    corpo_->addLayout(riga);
}

// Reads the value back from the labels on screen instead of a stored copy. The first row whose
// caption matches exactly wins, and before a load, or after a failed one, there are no rows and
// the result is an empty string.
QString FinestraAccount::valore(const QString& didascalia) const {
    for (int i = 0; i < corpo_->count(); ++i) {
        QLayout* riga = corpo_->itemAt(i)->layout();
        if (riga == nullptr || riga->count() < 2) {
            continue;
        }
        const auto* c = qobject_cast<QLabel*>(riga->itemAt(0)->widget());
        const auto* v = qobject_cast<QLabel*>(riga->itemAt(1)->widget());
        if (c != nullptr && v != nullptr && c->text() == didascalia) {
            return v->text();
        }
    }
    return {};
}

void FinestraAccount::_carica_info() {
    if (occupata_) {
        return;
    }
    caricata_ = true;
    occupata_ = true;
    errore_->hide();
    riprova_->hide();
    hint_->setText(QStringLiteral("Caricamento in corso…"));
    svuota_corpo();

    std::pair<bool, json> esito{false, json::object()};
    setEnabled(false);
    base::esegui_senza_bloccare([&] { esito = servizio_.info(); });
    setEnabled(true);
    occupata_ = false;

    const auto& [ok, dati] = esito;
    if (!ok) {
        hint_->setText(QStringLiteral("Non è stato possibile recuperare i dati dell'account."));
        const QString messaggio = testo_di(dati, "messaggio");
        mostra_errore(messaggio.isEmpty() ? QStringLiteral("Riprova più tardi.") : messaggio);
        riprova_->show();
        return;
    }
    hint_->setText(QStringLiteral("I dati con cui accedi a Quillmere su ogni dispositivo."));
    const QString email = testo_di(dati, "email");
    const QString nickname = rifila(testo_di(dati, "nickname"));
    aggiungi_riga(QStringLiteral("Email"), email.isEmpty() ? QStringLiteral("—") : email);
    aggiungi_riga(QStringLiteral("Nickname"),
                  nickname.isEmpty() ? QStringLiteral("Non impostato") : nickname);
}

void FinestraAccount::_elimina_account() {
    if (occupata_ || !domande_.conferma_eliminazione(this)) {
        return;
    }
    occupata_ = true;
    errore_->hide();
    const QString testo = elimina_->text();
    elimina_->setEnabled(false);
    elimina_->setText(QStringLiteral("Eliminazione in corso…"));
    std::pair<bool, std::string> esito{false, {}};
    base::esegui_senza_bloccare([&] { esito = servizio_.elimina(); });
    elimina_->setText(testo);
    elimina_->setEnabled(true);
    occupata_ = false;

    const QString messaggio = QString::fromStdString(esito.second);
    if (esito.first) {
        domande_.account_eliminato(this, messaggio.isEmpty()
                                             ? QStringLiteral("Account eliminato definitivamente.")
                                             : messaggio);
        done(ACCOUNT_ELIMINATO);
        return;
    }
    mostra_errore(messaggio.isEmpty()
                      ? QStringLiteral("Impossibile eliminare l'account. Riprova più tardi.")
                      : messaggio);
}

void FinestraAccount::mostra_errore(const QString& testo) {
    errore_->setText(testo);
    errore_->show();
    // A wrapped text of several lines needs more height than the window opened with.
    layout()->activate();
    const int altezza = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                      : layout()->totalSizeHint().height();
    if (altezza > height()) {
        resize(width(), altezza);
    }
}

} // namespace quillmere::account
