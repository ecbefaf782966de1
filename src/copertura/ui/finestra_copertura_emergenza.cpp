#include "copertura/ui/finestra_copertura_emergenza.h"

#include "base/colori_tema.h"
#include "base/commissione.h"
#include "base/testi_importi.h"
#include "base/ui/casella_decimale.h"
#include "board/dettaglio/ui/etichetta_esito.h"
#include "board/notifiche/url_evidenziazione.h"
#include "platform/browser.h"
#include "portfolio/archivio.h"
#include "portfolio/ui/finestra_segna_giocata.h"

#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quillmere::board {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Message fields are outside data: shown as text inside rich-text labels.
QString esc(const std::string& s) {
    return q(s).toHtmlEscaped();
}

QString stile_colore(const QColor& colore) {
    return QStringLiteral("color: %1;").arg(colore.name());
}

std::optional<CoperturaSegnata> segna_con_dialogo(portfolio::Archivio& archivio, QWidget* parent,
                                                  const SegnaCopertura& s) {
    portfolio::FinestraSegnaGiocata dialogo(archivio, s.surebet, s.esito, s.bookmaker, s.quota,
                                            s.stake, parent);
    dialogo.imposta_commissione(s.commissione);
    if (dialogo.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return CoperturaSegnata{dialogo.spin_quota()->value(), dialogo.spin_stake()->value()};
}

} // namespace

FinestraCoperturaEmergenza::FinestraCoperturaEmergenza(portfolio::Archivio& archivio,
                                                       DatiCopertura dati, QWidget* parent,
                                                       AzioniCopertura azioni)
    : QDialog(parent)
    , archivio_(archivio)
    , dati_(std::move(dati))
    , azioni_(std::move(azioni))
    , lbl_titolo_(new QLabel)
    , spin_stake_(new base::CasellaDecimale)
    , spin_quota_(new base::CasellaDecimale)
    , lbl_risultato_(new QLabel) {
    setWindowTitle(QString::fromUtf8(TITOLO_COPERTURA));
    setMinimumWidth(640);
    if (!dati_.gambe.is_array()) {
        dati_.gambe = json::array();
    }
    const json nessuna = json::object();
    const json& ancora =
        dati_.indice_ancora >= 0 && dati_.indice_ancora < static_cast<int>(dati_.gambe.size())
            ? dati_.gambe[static_cast<std::size_t>(dati_.indice_ancora)]
            : nessuna;
    const std::string mercato = testo_campo(dati_.surebet, "mercato");
    const std::string testo_match = testo_campo(dati_.surebet, "match");
    const QString match =
        testo_match.empty() ? QStringLiteral("?") : q(testo_match).toHtmlEscaped();

    auto* layout = new QVBoxLayout(this);
    lbl_titolo_->setTextFormat(Qt::RichText);
    lbl_titolo_->setWordWrap(true);
    lbl_titolo_->setText(QStringLiteral("<b>") + match + QStringLiteral("</b> - ") +
                         esc(etichetta_mercato(dati_.surebet, "?")) +
                         QStringLiteral("<br>Gamba gia' piazzata: <b>") +
                         esc(_etichetta_esito_mercato(testo_campo(ancora, "esito"), mercato)) +
                         QStringLiteral("</b> su <b>") + esc(testo_campo(ancora, "bookmaker")) +
                         QStringLiteral("</b>"));
    layout->addWidget(lbl_titolo_);

    auto* form = new QFormLayout;
    spin_stake_->setRange(0.01, 1000000.0);
    spin_stake_->setDecimals(2);
    spin_stake_->setSingleStep(0.1);
    const auto stake = numero_campo(ancora, "stake");
    spin_stake_->setValue(stake && *stake > 0.0 ? *stake : 1.0);
    form->addRow(QStringLiteral("Puntata reale piazzata (€):"), spin_stake_);
    spin_quota_->setRange(1.01, 1000.0);
    spin_quota_->setDecimals(3);
    spin_quota_->setSingleStep(0.001);
    const auto quota = numero_campo(ancora, "quota");
    spin_quota_->setValue(quota && *quota > 0.0 ? *quota : 1.01);
    form->addRow(QStringLiteral("Quota reale ottenuta:"), spin_quota_);
    layout->addLayout(form);

    auto* spiegazione = new QLabel(QStringLiteral(
        "Copertura per la/le gamba/e complementari (di default la quota migliore; scegline "
        "un'altra dall'elenco se quella proposta non fosse piu' disponibile quando vai a "
        "piazzarla):"));
    spiegazione->setWordWrap(true);
    layout->addWidget(spiegazione);

    auto* griglia = new QGridLayout;
    for (const auto& r : righe_copertura(dati_)) {
        const int n = static_cast<int>(righe_.size());
        Riga riga;
        riga.indice_gamba = r.indice_gamba;
        riga.esito = r.esito;
        auto* etichetta =
            new QLabel(QStringLiteral("<b>") + esc(_etichetta_esito_mercato(r.esito, mercato)) +
                       QStringLiteral("</b>"));
        etichetta->setTextFormat(Qt::RichText);
        riga.combo = new QComboBox;
        riempi_combo(riga.combo, r.opzioni);
        riga.lbl_stake = new QLabel;
        riga.apri = new QPushButton(QStringLiteral("Apri"));
        riga.segna = new QPushButton(QStringLiteral("Segna giocata"));
        riga.segna->setToolTip(QStringLiteral(
            "Dopo aver piazzato davvero questa copertura sul bookmaker, registrala qui nel "
            "Portafoglio con la quota reale ottenuta - nuova voce nel Registro (anche in doppia "
            "surebet)."));
        griglia->addWidget(etichetta, n, 0);
        griglia->addWidget(riga.combo, n, 1);
        griglia->addWidget(riga.lbl_stake, n, 2);
        griglia->addWidget(riga.apri, n, 3);
        griglia->addWidget(riga.segna, n, 4);
        griglia->setColumnStretch(1, 1);
        connect(riga.combo, &QComboBox::currentIndexChanged, this,
                &FinestraCoperturaEmergenza::_ricalcola);
        connect(riga.apri, &QPushButton::clicked, this, [this, n] { apri_riga(n); });
        connect(riga.segna, &QPushButton::clicked, this, [this, n] { segna_riga(n); });
        righe_.push_back(riga);
    }
    layout->addLayout(griglia);

    QFont grassetto = lbl_risultato_->font();
    grassetto.setBold(true);
    lbl_risultato_->setFont(grassetto);
    lbl_risultato_->setWordWrap(true);
    layout->addWidget(lbl_risultato_);

    auto* bottoni = new QDialogButtonBox;
    auto* chiudi = bottoni->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(bottoni);

    connect(spin_stake_, &QDoubleSpinBox::valueChanged, this,
            &FinestraCoperturaEmergenza::_ricalcola);
    connect(spin_quota_, &QDoubleSpinBox::valueChanged, this,
            &FinestraCoperturaEmergenza::_ricalcola);
    _ricalcola();
}

void FinestraCoperturaEmergenza::riempi_combo(QComboBox* combo, const json& opzioni) {
    const QSignalBlocker blocco(combo);
    combo->clear();
    for (const auto& o : opzioni) {
        combo->addItem(q(testo_voce_opzione(o)), q(o.dump()));
    }
    if (combo->count() == 0) {
        combo->addItem(QString::fromUtf8(TESTO_NESSUNA_QUOTA));
        if (auto* modello = qobject_cast<QStandardItemModel*>(combo->model())) {
            modello->item(0)->setEnabled(false);
        }
    }
    combo->setCurrentIndex(0);
}

std::optional<json> FinestraCoperturaEmergenza::opzione_selezionata(int riga) const {
    if (riga < 0 || riga >= numero_righe()) {
        return std::nullopt;
    }
    const QVariant dato = righe_[static_cast<std::size_t>(riga)].combo->currentData();
    if (!dato.isValid()) {
        return std::nullopt;
    }
    json o = json::parse(dato.toString().toStdString(), nullptr, false);
    if (!o.is_object()) {
        return std::nullopt;
    }
    return o;
}

double FinestraCoperturaEmergenza::quota_ancora_netta() const {
    const auto indice = static_cast<std::size_t>(dati_.indice_ancora);
    const std::string book =
        indice < dati_.gambe.size() ? testo_campo(dati_.gambe[indice], "bookmaker") : "";
    return quota_netta_book(dati_.commissioni, book, spin_quota_->value());
}

void FinestraCoperturaEmergenza::_ricalcola() {
    std::vector<std::optional<double>> quote;
    for (int i = 0; i < numero_righe(); ++i) {
        const auto o = opzione_selezionata(i);
        auto quota = o ? numero_campo(*o, "quota") : std::nullopt;
        if (quota) {
            quota = quota_netta_book(dati_.commissioni, testo_campo(*o, "bookmaker"), *quota);
        }
        quote.push_back(quota);
    }
    calcolo_ = calcola_copertura(spin_stake_->value(), quota_ancora_netta(), quote, dati_.decimali);
    const auto& colori = base::colori_tema();
    for (int i = 0; i < numero_righe(); ++i) {
        QLabel* label = righe_[static_cast<std::size_t>(i)].lbl_stake;
        const auto& stake = calcolo_.stake[static_cast<std::size_t>(i)];
        if (!stake) {
            label->setText(QString::fromUtf8(TESTO_NESSUNA_QUOTA));
            label->setStyleSheet(stile_colore(colori.quota_scesa));
        } else {
            label->setText(q(testo_stake_copertura(*stake, dati_.decimali)));
            label->setStyleSheet(QString());
        }
    }
    const RigaRisultato r = testo_risultato_copertura(calcolo_, dati_.decimali);
    lbl_risultato_->setText(q(r.testo));
    lbl_risultato_->setStyleSheet(
        stile_colore(r.positivo ? colori.quota_salita : colori.quota_scesa));
}

void FinestraCoperturaEmergenza::apri_riga(int riga) {
    const auto o = opzione_selezionata(riga);
    if (!o) {
        return;
    }
    const std::string url = testo_campo(*o, "url");
    if (url.empty()) {
        return;
    }
    const json quota = o->contains("quota") ? (*o)["quota"] : json();
    const std::string indirizzo = _url_con_evidenziazione(url, quota);
    if (azioni_.apri_url) {
        azioni_.apri_url(indirizzo);
    } else {
        platform::apri_url(indirizzo);
    }
}

void FinestraCoperturaEmergenza::mostra_messaggio(const QString& testo, bool avviso) {
    const QString titolo = QString::fromUtf8(TITOLO_COPERTURA);
    if (azioni_.messaggio) {
        azioni_.messaggio(this, titolo, testo, avviso);
    } else if (avviso) {
        QMessageBox::warning(this, titolo, testo);
    } else {
        QMessageBox::information(this, titolo, testo);
    }
}

void FinestraCoperturaEmergenza::segna_riga(int riga) {
    if (riga < 0 || riga >= numero_righe()) {
        return;
    }
    const auto o = opzione_selezionata(riga);
    const auto quota = o ? numero_campo(*o, "quota") : std::nullopt;
    if (!quota) {
        mostra_messaggio(QStringLiteral("Nessuna quota disponibile da segnare per questa gamba."),
                         true);
        return;
    }
    Riga& r = righe_[static_cast<std::size_t>(riga)];
    SegnaCopertura s;
    s.surebet = dati_.surebet;
    s.esito = testo_campo(dati_.gambe[static_cast<std::size_t>(r.indice_gamba)], "esito");
    s.bookmaker = testo_campo(*o, "bookmaker");
    s.quota = *quota;
    s.commissione = base::commissione_in_tabella(dati_.commissioni, chiave_book(s.bookmaker));
    // The stake the row shows, which is the one the user places.
    const auto& mostrato = calcolo_.stake[static_cast<std::size_t>(riga)];
    s.stake = mostrato ? *mostrato
                       : stake_da_segnare(spin_stake_->value(), quota_ancora_netta(),
                                          base::quota_netta(*quota, s.commissione));
    const auto segnata =
        azioni_.segna ? azioni_.segna(this, s) : segna_con_dialogo(archivio_, this, s);
    if (!segnata) {
        return;
    }
    Q_EMIT copertura_registrata();
    dati_.book_usati_per_esito[r.esito].insert(chiave_book(s.bookmaker));
    json opzioni = json::array();
    for (int i = 0; i < r.combo->count(); ++i) {
        const QVariant dato = r.combo->itemData(i);
        if (dato.isValid()) {
            opzioni.push_back(json::parse(dato.toString().toStdString(), nullptr, false));
        }
    }
    togli_book_da_opzioni(opzioni, s.bookmaker);
    riempi_combo(r.combo, opzioni);
    mostra_messaggio(q(testo_copertura_registrata(r.esito, s.bookmaker, segnata->quota,
                                                  segnata->stake, dati_.decimali)),
                     false);
    _ricalcola();
}

bool apri_finestra_copertura(portfolio::Archivio& archivio, QWidget* parent,
                             const RichiestaCopertura& richiesta,
                             const std::function<void()>& registrata, AzioniCopertura azioni) {
    const AperturaCopertura apertura = prepara_copertura(
        richiesta, richiesta.su_scoperta ? archivio.carica_o_niente().value_or(json::object())
                                         : json::object());
    if (!apertura.dati) {
        if (!apertura.messaggio.empty()) {
            const QString titolo = QString::fromUtf8(TITOLO_COPERTURA);
            const QString testo = q(apertura.messaggio);
            if (azioni.messaggio) {
                azioni.messaggio(parent, titolo, testo, false);
            } else {
                QMessageBox::information(parent, titolo, testo);
            }
        }
        return false;
    }
    auto esegui = azioni.esegui;
    FinestraCoperturaEmergenza finestra(archivio, *apertura.dati, parent, std::move(azioni));
    if (registrata) {
        QObject::connect(&finestra, &FinestraCoperturaEmergenza::copertura_registrata, &finestra,
                         registrata);
    }
    if (esegui) {
        esegui(finestra);
    } else {
        finestra.exec();
    }
    return true;
}

} // namespace quillmere::board
