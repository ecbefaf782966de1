#include "account/ui/finestra_login.h"

#include "account/auto_update.h"
#include "account/ui/flusso_accesso.h"
#include "base/lavoro_senza_bloccare.h"
#include "base/log.h"
#include "base/logo_app.h"
#include "base/testo.h"
#include "platform/browser.h"

#include <memory>

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::account {

namespace {

// Used both inside an HTML style attribute and inside a Qt style sheet, so it must stay valid in
// both. The final semicolon lets further rules follow it.
constexpr const char* STILE_LINK = "color:#3B82F6; font-weight:700; text-decoration:none;";
constexpr const char* STILE_SENZA_CORNICE = "border:none; background:transparent;";

// The "#" target is a placeholder: the click handler ignores it and picks the address itself. The
// text is escaped because the label renders rich text, and the full stop stays outside the link.
QString link(const QString& testo) {
    return QStringLiteral("<a href=\"#\" style=\"%1\">%2</a>.")
        .arg(QLatin1String(STILE_LINK), testo.toHtmlEscaped());
}

// The no-border rules are appended directly, so `stile` must end with a semicolon: "color:white; "
// becomes "color:white; border:none; background:transparent;". Without it the last rule would run
// into the next one.
QLabel* etichetta_marchio(const QString& testo, const QString& stile, QWidget* genitore) {
    auto* l = new QLabel(testo, genitore);
    l->setStyleSheet(stile + QLatin1String(STILE_SENZA_CORNICE));
    return l;
}

} // namespace

FinestraLogin::FinestraLogin(std::string api_url, const std::string& email_precompilata,
                             QWidget* parent)
    : QMainWindow(parent)
    , api_url_(std::move(api_url)) {
    const std::string base = indirizzo_servizio(api_url_);
    url_reset_ = indirizzo_reset_password(base);
    url_download_pagina_ = indirizzo_pagina_download(base);

    setWindowTitle(QStringLiteral("Quillmere — Accesso"));
    resize(1000, 620);
    setMinimumSize(760, 520);

    auto* radice = new QWidget(this);
    radice->setObjectName(QStringLiteral("labRoot"));
    radice->setAttribute(Qt::WA_StyledBackground, true);
    auto* righe = new QHBoxLayout(radice);
    righe->setContentsMargins(0, 0, 0, 0);
    righe->setSpacing(0);
    righe->addWidget(crea_pannello_marchio());
    righe->addWidget(crea_modulo(), 1);
    setCentralWidget(radice);

    identificativo_->setText(QString::fromStdString(email_precompilata));
    if (email_precompilata.empty()) {
        identificativo_->setFocus();
    } else {
        password_->setFocus();
    }
}

FinestraLogin::~FinestraLogin() = default;

QWidget* FinestraLogin::crea_pannello_marchio() {
    auto* pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("labLoginBrand"));
    pannello->setFixedWidth(340);
    // Fixed in both themes: the rule sits on the panel itself, above the application sheet.
    pannello->setStyleSheet(
        QStringLiteral("QFrame#labLoginBrand { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #0B1F33, stop:1 #163A5F); }"));
    auto* v = new QVBoxLayout(pannello);
    v->setContentsMargins(36, 40, 36, 28);
    v->setSpacing(0);

    auto* badge = new QLabel(pannello);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    // Without a logo image the badge falls back to letters on a coloured square, with the same 48
    // pixel size and a 12 pixel corner radius.
    const QPixmap logo = base::pixmap_logo_arrotondato(48, 12);
    if (!logo.isNull()) {
        badge->setPixmap(logo);
        badge->setStyleSheet(QLatin1String(STILE_SENZA_CORNICE));
    } else {
        badge->setText(QStringLiteral("QM"));
        badge->setStyleSheet(QStringLiteral("background:#2563EB; color:white; border:none; "
                                            "border-radius:12px; font-size:17px; "
                                            "font-weight:800;"));
    }
    v->addWidget(badge, 0, Qt::AlignLeft);
    v->addSpacing(18);
    v->addWidget(etichetta_marchio(QStringLiteral("Quillmere"),
                                   QStringLiteral("color:white; font-size:21px; font-weight:800; "),
                                   pannello));
    v->addSpacing(8);
    auto* motto = etichetta_marchio(QStringLiteral("Il vantaggio matematico,\nin tempo reale."),
                                    QStringLiteral("color:#BFDBFE; font-size:13px; "), pannello);
    motto->setWordWrap(true);
    v->addWidget(motto);
    v->addSpacing(30);
    for (const char* punto :
         {"Stream delle surebet in tempo reale", "Avviso sonoro su ogni nuova occasione",
          "Apertura rapida dei bookmaker coinvolti"}) {
        auto* riga = new QHBoxLayout();
        riga->setSpacing(8);
        auto* pallino = etichetta_marchio(
            QStringLiteral("●"), QStringLiteral("color:#60A5FA; font-size:9px; "), pannello);
        // A fixed bullet width makes the three texts start at the same column, and a text that
        // wraps continues under itself rather than under the bullet.
        pallino->setFixedWidth(14);
        pallino->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* testo = etichetta_marchio(
            QString::fromUtf8(punto), QStringLiteral("color:#E2E8F0; font-size:12px; "), pannello);
        testo->setWordWrap(true);
        riga->addWidget(pallino, 0, Qt::AlignTop);
        riga->addWidget(testo, 1);
        v->addLayout(riga);
        v->addSpacing(10);
    }
    v->addSpacing(24);
    // Takes up the spare height so that the content stays at the top of the panel.
    v->addStretch(1);
    return pannello;
}

QWidget* FinestraLogin::crea_modulo() {
    auto* pannello = new QWidget(this);
    pannello->setObjectName(QStringLiteral("labRoot"));
    pannello->setAttribute(Qt::WA_StyledBackground, true);
    auto* esterno = new QVBoxLayout(pannello);
    esterno->addStretch(1);
    auto* centro = new QHBoxLayout();
    centro->addStretch(1);
    auto* scheda = new QWidget(pannello);
    scheda->setFixedWidth(360);
    centro->addWidget(scheda);
    centro->addStretch(1);
    esterno->addLayout(centro);
    esterno->addStretch(2);

    auto* v = new QVBoxLayout(scheda);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* titolo = new QLabel(QStringLiteral("Bentornato"), scheda);
    titolo->setObjectName(QStringLiteral("labLoginTitle"));
    v->addWidget(titolo);
    v->addSpacing(4);
    auto* invito = new QLabel(
        QStringLiteral(
            "Accedi con email o nickname per ricevere lo stream surebet in tempo reale."),
        scheda);
    invito->setObjectName(QStringLiteral("labLoginHint"));
    invito->setWordWrap(true);
    v->addWidget(invito);
    v->addSpacing(24);

    auto* didascalia = new QLabel(QStringLiteral("EMAIL O NICKNAME"), scheda);
    didascalia->setObjectName(QStringLiteral("labLoginCaption"));
    v->addWidget(didascalia);
    v->addSpacing(4);
    identificativo_ = new QLineEdit(scheda);
    identificativo_->setObjectName(QStringLiteral("labLoginInput"));
    identificativo_->setPlaceholderText(QStringLiteral("nome@esempio.it oppure nickname"));
    v->addWidget(identificativo_);
    v->addSpacing(16);

    auto* riga_password = new QHBoxLayout();
    riga_password->setSpacing(8);
    auto* didascalia_password = new QLabel(QStringLiteral("PASSWORD"), scheda);
    didascalia_password->setObjectName(QStringLiteral("labLoginCaption"));
    riga_password->addWidget(didascalia_password);
    riga_password->addStretch(1);
    dimenticata_ = new QPushButton(QStringLiteral("Password dimenticata?"), scheda);
    dimenticata_->setFlat(true);
    dimenticata_->setCursor(Qt::PointingHandCursor);
    dimenticata_->setStyleSheet(
        QStringLiteral("QPushButton { %1 font-size:11px; padding:0; margin:0; border:none; "
                       "background:transparent; } QPushButton:hover { text-decoration:underline; }")
            .arg(QLatin1String(STILE_LINK)));
    riga_password->addWidget(dimenticata_);
    v->addLayout(riga_password);
    v->addSpacing(4);

    password_ = new QLineEdit(scheda);
    password_->setObjectName(QStringLiteral("labLoginInput"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("Password"));
    v->addWidget(password_);
    v->addSpacing(14);

    ricorda_ = new QCheckBox(QStringLiteral("Mantieni l'accesso su questo PC"), scheda);
    ricorda_->setObjectName(QStringLiteral("labLoginCheck"));
    ricorda_->setChecked(true);
    v->addWidget(ricorda_);
    v->addSpacing(10);

    errore_ = new QLabel(scheda);
    errore_->setWordWrap(true);
    errore_->setStyleSheet(QStringLiteral("color:#F87171; font-size:12px; font-weight:600; "
                                          "border:none; background:transparent;"));
    errore_->hide();
    v->addWidget(errore_);

    suggerimento_ = new QLabel(scheda);
    suggerimento_->setObjectName(QStringLiteral("labLoginSuggerimento"));
    suggerimento_->setTextFormat(Qt::RichText);
    suggerimento_->setWordWrap(true);
    suggerimento_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
    suggerimento_->hide();
    v->addWidget(suggerimento_);
    v->addSpacing(4);

    accedi_ = new QPushButton(QStringLiteral("Accedi al Lab"), scheda);
    accedi_->setObjectName(QStringLiteral("labConfigBtnPrimary"));
    accedi_->setDefault(true);
    accedi_->setMinimumHeight(38);
    accedi_->setCursor(Qt::PointingHandCursor);
    v->addWidget(accedi_);
    v->addSpacing(8);

    esci_ = new QPushButton(QStringLiteral("Esci dal programma"), scheda);
    esci_->setObjectName(QStringLiteral("labLoginEsci"));
    esci_->setCursor(Qt::PointingHandCursor);
    v->addWidget(esci_, 0, Qt::AlignHCenter);

    // Tab goes where the sign-in goes: e-mail, password, "Accedi"; the rest after.
    QWidget* const ordine[] = {identificativo_, password_, accedi_, ricorda_, esci_, dimenticata_};
    for (std::size_t i = 1; i < std::size(ordine); ++i) {
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);
    }

    connect(identificativo_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, &FinestraLogin::_prova_login);
    connect(accedi_, &QPushButton::clicked, this, &FinestraLogin::_prova_login);
    connect(esci_, &QPushButton::clicked, this, &FinestraLogin::close);
    connect(dimenticata_, &QPushButton::clicked, this, [this] { platform::apri_url(url_reset_); });
    connect(suggerimento_, &QLabel::linkActivated, this,
            [this](const QString&) { _apri_link_suggerimento(); });
    return pannello;
}

EsitoAuth FinestraLogin::login_senza_bloccare(const std::string& identificativo,
                                              const std::string& password) {
    EsitoAuth esito;
    // The lambda holds references to the arguments and to the local result, so the helper must
    // have finished it before this method returns.
    base::esegui_senza_bloccare([&] { esito = login(identificativo, password, api_url_); });
    return esito;
}

void FinestraLogin::_prova_login() {
    // The button test matters beyond the busy flag: once an update is demanded the button stays
    // disabled, and this method then refuses direct calls as well.
    if (occupata_ || !accedi_->isEnabled()) {
        return;
    }
    const std::string identificativo = rifila(identificativo_->text()).toStdString();
    // The password is taken exactly as typed, spaces included, whereas the identifier goes through
    // rifila first.
    const std::string password = password_->text().toStdString();
    if (identificativo.empty() || password.empty()) {
        mostra_errore(QStringLiteral("Inserisci email/nickname e password."));
        return;
    }
    occupata_ = true;
    setEnabled(false);
    const EsitoAuth esito = login_senza_bloccare(identificativo, password);
    setEnabled(true);
    // Must be cleared before the result is applied: a successful sign-in calls close(), and
    // closeEvent ignores the request while this flag is set, which would leave the window open
    // with a valid session.
    occupata_ = false;
    _applica_esito(esito);
}

void FinestraLogin::mostra_errore(const QString& testo) {
    // The download link belongs to an earlier answer, so each new error hides it. A caller that
    // wants both has to show the link after this call.
    suggerimento_->hide();
    errore_->setText(testo);
    errore_->show();
}

void FinestraLogin::_applica_esito(const EsitoAuth& esito) {
    // Both conditions are needed: an answer marked ok but without a session is handled as a
    // refusal, because the next lines dereference the session.
    if (esito.ok && esito.sessione) {
        // Stored before close(), since closing may end the caller's event loop and the session
        // must be readable by then.
        sessione_ = esito.sessione;
        salva_sessione_locale(*sessione_, ricorda_->isChecked());
        close();
        return;
    }
    mostra_errore(esito.messaggio.empty() ? QStringLiteral("Accesso non riuscito.")
                                          : QString::fromStdString(esito.messaggio));
    // Other refusals stop here with the form still enabled, so the user can correct the input and
    // try again.
    if (esito.errore != "aggiornamento_obbligatorio") {
        return;
    }
    // Another attempt from this build would be pointless, so all the sign-in inputs are locked.
    // The exit button and the link remain usable.
    identificativo_->setEnabled(false);
    password_->setEnabled(false);
    ricorda_->setEnabled(false);
    accedi_->setEnabled(false);
    // Kept in a member because the link may be clicked much later; the same value chooses the link
    // text here and the address in _apri_link_suggerimento.
    url_aggiornamento_ = esito.url_download;
    suggerimento_->setText(url_aggiornamento_.empty()
                               ? link(QStringLiteral("Vai alla pagina di download"))
                               : link(QStringLiteral("Scarica l'aggiornamento")));
    suggerimento_->show();
    log_riga("[login_dialog] Aggiornamento obbligatorio richiesto dal server.");
    // Without a download address, or when app_e_compilata() is false, the user is left with the
    // link alone. It also remains visible beside an automatic update, as a manual way out.
    if (!url_aggiornamento_.empty() && app_e_compilata()) {
        avvia_aggiornamento(esito);
    }
}

void FinestraLogin::avvia_aggiornamento(const EsitoAuth& esito) {
    // An update in progress is left alone. One that has ended is replaced by a new object, which
    // destroys the old one.
    if (aggiornamento_ && aggiornamento_->in_corso()) {
        return;
    }
    aggiornamento_ = std::make_unique<AvvioAggiornamento>(this, azioni_);
    // Connected before avvia(), so that a failure reported during that very call still reaches the
    // error line. The actions were copied at construction, so replacing them later does not affect
    // this update.
    connect(aggiornamento_.get(), &AvvioAggiornamento::fallito, this,
            &FinestraLogin::aggiungi_errore);
    aggiornamento_->avvia(esito.url_download, esito.sha256);
}

// Adds to the message instead of replacing it: the server's reason stays on the first line and the
// update failure goes below it. Unlike mostra_errore, it leaves the download link visible, which
// is what the user needs at that point.
void FinestraLogin::aggiungi_errore(const QString& riga) {
    const QString testo = errore_->text();
    errore_->setText(testo.isEmpty() ? riga : testo + QLatin1Char('\n') + riga);
    errore_->show();
}

void FinestraLogin::_apri_link_suggerimento() {
    // An answer without a download address leads to the general download page worked out in the
    // constructor.
    platform::apri_url(url_aggiornamento_.empty() ? url_download_pagina_ : url_aggiornamento_);
}

void FinestraLogin::closeEvent(QCloseEvent* evento) {
    if (occupata_) {
        // A sign-in request is running; it ends within its time-out.
        evento->ignore();
        return;
    }
    // Set before the loop is told to quit, so that whoever resumes after it already finds the
    // window marked as closed.
    chiusa_ = true;
    evento->accept();
    // The loop is optional and not owned: whoever sets it must keep it alive until the window
    // closes, or reset the pointer to null first.
    if (ciclo_) {
        ciclo_->quit();
    }
}

} // namespace quillmere::account
