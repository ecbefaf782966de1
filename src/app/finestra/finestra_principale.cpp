#include "app/finestra/finestra_principale.h"

#include "account/lab_auth.h"
#include "account/ui/finestra_account.h"
#include "app/finestra/aiuti_finestra.h"
#include "app/finestra/azioni_riga.h"
#include "app/finestra/dialogo_quota_manuale.h"
#include "app/finestra/pagina_pannello.h"
#include "app/finestra/pagine_finestra.h"
#include "app/finestra/scorciatoie_finestra.h"
#include "app/finestra/segnalazione_finestra.h"
#include "app/finestra/sync_finestra.h"
#include "app/finestra/vassoio_finestra.h"
#include "app/ui/aspetto_avvio.h"
#include "app/ui/errore_fatale.h"
#include "app/ui/header_bar.h"
#include "app/ui/stile_app.h"
#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/colori_tema.h"
#include "base/commissione.h"
#include "base/lettura_config.h"
#include "base/log.h"
#include "base/numeri.h"
#include "base/ui/celle_bookmaker.h"
#include "base/versione.h"
#include "base/vornic_config.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/filtri.h"
#include "board/filtri/ui/pannello_filtri_lab.h"
#include "board/notifiche/audio_alert.h"
#include "board/notifiche/catalogo_suoni.h"
#include "board/ui/campo_ricerca.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "copertura/ui/ponte_segna_giocata.h"
#include "feed/redis_subscriber.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/liquidazione/liquidazione_silenziosa.h"
#include "portfolio/ui/pannello_conti.h"
#include "portfolio/ui/pannello_impostazioni_lab.h"
#include "portfolio/ui/pannello_movimenti.h"
#include "portfolio/ui/pannello_registro.h"
#include "portfolio/ui/pannello_statistiche.h"
#include "settlement/fonti_http.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillmere::app {

namespace {

// Maps the clicked button to an answer. Closing the box with Esc or the window's own button
// matches neither of the first two, so it counts as cancel and loses nothing.
FinestraPrincipale::RispostaModifiche chiedi_modifiche(QWidget* genitore, const QString& titolo) {
    QMessageBox box(genitore);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Modifiche non salvate"));
    box.setText(QStringLiteral("Hai modifiche non salvate in %1.").arg(titolo));
    box.setInformativeText(QStringLiteral("Salvare prima di uscire?"));
    QPushButton* si = box.addButton(QStringLiteral("Sì, salva"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("No, scarta"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(si);
    box.exec();
    if (box.clickedButton() == si) {
        return FinestraPrincipale::RispostaModifiche::salva;
    }
    if (box.clickedButton() == no) {
        return FinestraPrincipale::RispostaModifiche::scarta;
    }
    return FinestraPrincipale::RispostaModifiche::annulla;
}

} // namespace

// Splits a width into left and right: the right side takes 40%, at least 200 pixels, but never
// more than 45%. A width of 1000 gives 600 and 400; 460 gives 260 and 200, as 40% would be only
// 184; 300 gives 165 and 135, because the 45% cap wins over the 200. A width of zero or less gives
// two zeros, which the caller takes as "not laid out yet".
std::pair<int, int> proporzioni_split(int w) {
    if (w <= 0) {
        return {0, 0};
    }
    int destra = std::max(200, static_cast<int>(0.4 * w));
    destra = std::min(destra, static_cast<int>(0.45 * w));
    if (destra >= w) {
        destra = std::max(200, w / 3);
    }
    return {w - destra, destra};
}

FinestraPrincipale::FinestraPrincipale(std::optional<account::SessioneAuth> sessione,
                                       feed::RedisSubscriber* subscriber, QWidget* parent)
    : QMainWindow(parent)
    , sessione_auth_(std::move(sessione))
    , archivio_(std::make_shared<portfolio::Archivio>(portfolio::file_per_account(
          sessione_auth_ ? std::optional<std::string_view>(sessione_auth_->email) : std::nullopt)))
    , subscriber_(subscriber) {
    setWindowTitle(QStringLiteral("Quillmere"));
    if (const QIcon icona = _icona_app(); !icona.isNull()) {
        setWindowIcon(icona);
    }
    resize(1400, 900);

    config_ = base::carica();
    const std::string tema = base::tema_config(config_);
    tema_ = QString::fromStdString(tema);
    if (board::_precarica_elenchi_filtro(config_)) {
        salva_config();
    }
    domande_.modifiche_non_salvate = [this](const QString& t) {
        return chiedi_modifiche(this, t);
    };
    domande_.quota_manuale = [this](const board::DomandaQuotaManuale& d) -> std::optional<double> {
        DialogoQuotaManuale dialogo(d, this);
        if (dialogo.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialogo.valore();
    };
    domande_.finestra_account = [this](const account::SessioneAuth& sessione) {
        account::FinestraAccount finestra(sessione, base::indirizzo_servizio(config_), this);
        return finestra.exec();
    };
    domande_.conferma_logout = [this] {
        return QMessageBox::question(
                   this, QStringLiteral("Esci dall'account"),
                   QStringLiteral("Vuoi uscire e tornare alla schermata di accesso?\nLo stream "
                                  "Redis verrà interrotto su questo PC."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    quote_chiusura_ = std::make_unique<portfolio::OsservatoreQuoteChiusura>(*archivio_);
    ponte_ = std::make_unique<PontePortafoglio>(
        [this] { return archivio_->carica_o_niente(); },
        [](const quillmere::json& doc) -> std::optional<quillmere::json> {
            try {
                return portfolio::riepilogo_conti(doc);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        });
    audio_ = new board::AudioAlert(this);

    costruisci_area_centrale();
    costruisci_barra_stato();
    ponte_segna_ = std::make_unique<board::PonteSegnaGiocata>(
        *archivio_, this, tabellone_, dettaglio_, &config_,
        [this]() -> const board::MappaSaldi& { return ponte_->_mappa_disponibili_conti(); },
        [this] {
            ponte_->_invalida_cache_portafoglio();
            quote_chiusura_->invalida();
        },
        [this] { aggiorna_dettaglio(); });
    azioni_riga_ = new AzioniRiga({tabellone_,
                                   ponte_segna_.get(),
                                   &config_,
                                   {},
                                   [this](const QString& messaggio) {
                                       statusBar()->showMessage(messaggio, AVVISO_BARRA_STATO_MS);
                                   }},
                                  this);
    connect(dettaglio_, &board::PannelloDettaglio::apri_book, azioni_riga_,
            &AzioniRiga::_lab_apri_book_da_dettaglio);
    segnalazione_ =
        new SegnalazioneFinestra({tabellone_, audio_, vassoio_->notifica(), &config_,
                                  [this](const QString& messaggio) {
                                      statusBar()->showMessage(messaggio, AVVISO_BARRA_STATO_MS);
                                  }},
                                 this);
    ascolto_ = new AscoltoFinestra(
        subscriber_, tabellone_,
        {[this](const quillmere::json& m, const QString& id, bool catch_up) {
             ricevi_dal_feed(m, id, catch_up);
         },
         [this](const quillmere::json& lista) { _on_surebet_ripristinate(lista); },
         [this](bool ok, const QString& m) { _on_stato_connessione(ok, m); },
         [this] {
             _logout_forzato_sessione_revocata();
         }},
        this);

    timer_tempo_ = new QTimer(this);
    timer_tempo_->setInterval(REFRESH_TEMPO_TRASCORSO_MS);
    connect(timer_tempo_, &QTimer::timeout, this, [this] { _aggiorna_colonna_tempo(); });
    timer_tempo_->start();
    liquidazione_ = new settlement::LiquidazioneSilenziosa(
        archivio_, settlement::crea_accesso_http_fonti(), this);
    connect(liquidazione_, &settlement::LiquidazioneSilenziosa::liquidate, this,
            &FinestraPrincipale::_on_liquidazione_portafoglio_completata);
    timer_liquidazione_ = new QTimer(this);
    timer_liquidazione_->setInterval(REFRESH_PORTAFOGLIO_ESITI_MS);
    connect(timer_liquidazione_, &QTimer::timeout, this,
            [this] { _prova_liquidazione_portafoglio_silenziosa(); });
    QTimer::singleShot(PRIMA_LIQUIDAZIONE_MS, this, [this] {
        _prova_liquidazione_portafoglio_silenziosa();
        timer_liquidazione_->start();
    });
    sync_ = new SyncFinestra(*archivio_,
                             {[this] { _ricarica_pannelli_portafoglio(); },
                              [this] { _chiudi_per_aggiornamento_obbligatorio(); },
                              [this] { _logout_forzato_sessione_revocata(); },
                              [this](const QString& testo) {
                                  if (pannello_registro_ != nullptr) {
                                      pannello_registro_->aggiorna_stato_sync(testo);
                                  }
                              }},
                             this);
    if (sessione_auth_) {
        sync_->avvia(*sessione_auth_, base::indirizzo_servizio(config_));
    }

    if (sessione_auth_ && !sessione_auth_->redis_url.empty() && subscriber_ != nullptr) {
        _avvia_ascolto_redis();
    } else {
        statusBar()->showMessage(
            QStringLiteral("Non connesso: effettua l'accesso per ricevere lo stream."));
    }
    _applica_tema(tema_, false);
    if (sessione_auth_ && !sessione_auth_->email.empty()) {
        setWindowTitle(QStringLiteral("Quillmere — ") +
                       QString::fromStdString(sessione_auth_->email));
    }
}

FinestraPrincipale::~FinestraPrincipale() {
    _ferma_ascolto_redis();
    // The sync pushes from its thread until it is gone; the store goes with the members,
    // before the children.
    delete sync_;
    sync_ = nullptr;
    // The tree paints from the settings, which go before the widgets that close last.
    tabellone_->stacca_vista();
}

void FinestraPrincipale::salva_config() {
    try {
        base::salva(config_);
    } catch (...) {
        // Reported like every unexpected error; the record keeps the change and the
        // program goes on.
        _gestore_eccezioni_globale(std::current_exception());
    }
}

void FinestraPrincipale::_aggiorna_config(const char* chiave, quillmere::json valore) {
    config_[chiave] = std::move(valore);
    salva_config();
}

// The value must be in the record before the recalculation, because the board reads the budget
// through its pointer to `_config`.
void FinestraPrincipale::_budget_cambiato(double valore) {
    _aggiorna_config("budget", valore);
    tabellone_->_ricalcola_e_rifiltra_tutto();
}

void FinestraPrincipale::_on_nuova_surebet(const quillmere::json& surebet, const QString& id_entry,
                                           bool catch_up) {
    osserva_prezzi(surebet, catch_up);
    tabellone_->_on_nuova_surebet(surebet, id_entry, catch_up);
}

void FinestraPrincipale::ricevi_dal_feed(const quillmere::json& surebet, const QString& id_entry,
                                         bool catch_up) {
    osserva_prezzi(surebet, catch_up);
    // Entries that arrive together are handled, drawn and confirmed as one batch.
    tabellone_->accoda_messaggio(surebet, id_entry, catch_up);
}

void FinestraPrincipale::osserva_prezzi(const quillmere::json& surebet, bool catch_up) {
    if (!catch_up) {
        quote_chiusura_->osserva_messaggio(surebet, std::chrono::system_clock::now());
    }
}

void FinestraPrincipale::_on_surebet_ripristinate(const quillmere::json& lista) {
    tabellone_->_on_surebet_ripristinate(lista);
}

void FinestraPrincipale::_on_stato_connessione(bool connesso, const QString& messaggio) {
    _set_connesso(connesso, messaggio);
}

void FinestraPrincipale::_set_connesso(bool connesso, const QString& messaggio) {
    lbl_connesso_->setText(connesso ? QStringLiteral("Connesso") : QStringLiteral("Offline"));
    lbl_connesso_->setToolTip(messaggio);
    lbl_connesso_->setProperty("ok", connesso);
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; without this the
    // label would keep its former look.
    ripolisci(lbl_connesso_);
}

bool FinestraPrincipale::_prova_lascia_config() {
    PaginaFinestra* p = pagine_->pagina(nav_corrente_);
    if (p == nullptr || !p->is_dirty()) {
        return true;
    }
    switch (domande_.modifiche_non_salvate(pagine_->titolo(nav_corrente_))) {
    case RispostaModifiche::annulla:
        return false;
    case RispostaModifiche::salva:
        if (!p->salva()) {
            return false;
        }
        _dopo_salva_config(nav_corrente_);
        return true;
    case RispostaModifiche::scarta:
        p->discard();
        return true;
    }
    return true;
}

void FinestraPrincipale::_on_lab_nav(const QString& chiave) {
    if (chiave == QLatin1String("surebet")) {
        if (!_prova_lascia_config()) {
            header_->set_nav_active(nav_corrente_);
            return;
        }
        _mostra_surebet();
        return;
    }
    if (chiave == nav_corrente_) {
        return;
    }
    if (!_prova_lascia_config()) {
        header_->set_nav_active(nav_corrente_);
        return;
    }
    _mostra_config(chiave);
}

void FinestraPrincipale::_mostra_config(const QString& chiave, const QString& sotto_tab) {
    if (chiave != nav_corrente_ && !_prova_lascia_config()) {
        header_->set_nav_active(nav_corrente_);
        return;
    }
    PaginaFinestra* p = pagine_->pagina(chiave);
    if (p == nullptr) {
        // A page whose panel is not there yet: nothing changes.
        header_->set_nav_active(nav_corrente_);
        return;
    }
    p->ricarica();
    if (!sotto_tab.isEmpty()) {
        p->seleziona_tab(sotto_tab);
    }
    stack_->setCurrentWidget(p->widget());
    nav_corrente_ = chiave;
    header_->set_nav_active(chiave);
    _applica_proporzioni_split();
}

void FinestraPrincipale::_mostra_surebet() {
    stack_->setCurrentIndex(0);
    nav_corrente_ = QStringLiteral("surebet");
    header_->set_nav_active(nav_corrente_);
    _applica_proporzioni_split();
    aggiorna_dettaglio();
}

void FinestraPrincipale::_dopo_salva_config(const QString& chiave) {
    pagine_->dopo_salva(chiave);
}

void FinestraPrincipale::_on_selezione_albero() {
    if (blocco_selezione_albero_) {
        return;
    }
    QTreeView* albero = tabellone_->albero();
    const QModelIndexList scelti = albero->selectionModel()->selectedIndexes();
    if (nav_corrente_ != QLatin1String("surebet")) {
        if (scelti.isEmpty() || !_prova_lascia_config()) {
            blocco_selezione_albero_ = true;
            albero->clearSelection();
            const auto prima = tabellone_->chiave_selezionata();
            if (prima && tabellone_->riga_visibile(*prima)) {
                albero->setCurrentIndex(tabellone_->indice_vista(*prima));
            }
            blocco_selezione_albero_ = false;
            return;
        }
        _mostra_surebet();
    }
    if (scelti.isEmpty()) {
        tabellone_->imposta_chiave_selezionata(std::nullopt);
        dettaglio_->mostra_vuoto();
        return;
    }
    // A leg's or an alternative's line selects its surebet.
    const std::string chiave = tabellone_->chiave_di(scelti.first());
    if (!tabellone_->riga_visibile(chiave)) {
        tabellone_->imposta_chiave_selezionata(std::nullopt);
        dettaglio_->mostra_vuoto();
        return;
    }
    tabellone_->imposta_chiave_selezionata(chiave);
    aggiorna_dettaglio();
}

// Redraws the detail from the board's current data, or empties it when no surebet is selected.
void FinestraPrincipale::aggiorna_dettaglio() {
    std::optional<board::DatiDettaglio> d = tabellone_->dati_dettaglio_selezionata();
    if (!d) {
        dettaglio_->mostra_vuoto();
        return;
    }
    // The bridge does not exist yet while the window is being built. The key read below is
    // dereferenced unchecked: it relies on the board returning detail data only for a selected
    // surebet.
    if (ponte_segna_) {
        d->esiti_da_coprire =
            ponte_segna_->esiti_da_coprire_per_riga(*tabellone_->chiave_selezionata());
    }
    dettaglio_->mostra(*d);
}

void FinestraPrincipale::_aggiorna_colonna_tempo() {
    tabellone_->_aggiorna_colonna_tempo();
}

void FinestraPrincipale::_on_tema_cambiato(const QString& tema) {
    if (tema == tema_) {
        return;
    }
    _applica_tema(tema, true);
}

void FinestraPrincipale::_applica_tema(const QString& tema, bool salva) {
    tema_ = tema == QLatin1String("notte") ? QStringLiteral("notte") : QStringLiteral("giorno");
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        _applica_palette(app, tema_);
    }
    setStyleSheet(stile_app(tema_));
    base::_imposta_colori_tema(tema_);
    tabellone_->imposta_colori(board::colori_righe(base::colori_tema()));
    header_->set_tema(tema_);
    dettaglio_->set_tema(tema_);
    for (QWidget* w : {static_cast<QWidget*>(header_), lista_wrap_,
                       static_cast<QWidget*>(dettaglio_), static_cast<QWidget*>(lbl_connesso_)}) {
        ripolisci(w);
    }
    // The arrows carry the old theme's colours.
    tabellone_->dimentica_variazioni();
    tabellone_->_ricalcola_e_rifiltra_tutto();
    if (salva) {
        _aggiorna_config("tema_ui", tema_.toStdString());
    }
}

void FinestraPrincipale::_applica_proporzioni_split() {
    const QSignalBlocker blocco(splitter_);
    if (nav_corrente_ != QLatin1String("surebet")) {
        // A page gets the room it needs: the board keeps a strip, and the user's own split
        // comes back on return to the board.
        if (!split_tabellone_) {
            split_tabellone_ = splitter_->sizes();
        }
        const int w = splitter_->width();
        splitter_->setSizes({w * 3 / 10, w - w * 3 / 10});
        return;
    }
    if (split_tabellone_) {
        const QList<int> prima = *std::exchange(split_tabellone_, std::nullopt);
        if (split_utente_mosso_) {
            splitter_->setSizes(prima);
            return;
        }
    }
    const auto [sinistra, destra] = proporzioni_split(splitter_->width());
    if (sinistra == 0 && destra == 0) {
        return;
    }
    splitter_->setSizes({sinistra, destra});
}

void FinestraPrincipale::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    if (!split_utente_mosso_ || nav_corrente_ != QLatin1String("surebet")) {
        _applica_proporzioni_split();
    }
}

void FinestraPrincipale::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    QTimer::singleShot(0, this, [this] {
        if (!split_utente_mosso_) {
            _applica_proporzioni_split();
        }
    });
}

void FinestraPrincipale::_avvia_ascolto_redis() {
    ascolto_->avvia();
}

void FinestraPrincipale::_ferma_ascolto_redis() {
    ascolto_->ferma();
}

void FinestraPrincipale::_on_logout_richiesto() {
    // Without a confirmation callable nothing happens: logout needs an explicit yes.
    if (domande_.conferma_logout && domande_.conferma_logout()) {
        _esegui_logout();
    }
}

void FinestraPrincipale::_esegui_logout() {
    // The session goes first: while the service call waits, the feed may already report the
    // revocation that this very logout causes, and must find nothing left to log out.
    const std::optional<account::SessioneAuth> sessione =
        std::exchange(sessione_auth_, std::nullopt);
    sync_->ferma();
    if (sessione) {
        account::logout(base::indirizzo_servizio(config_), sessione->token);
    }
    _ferma_ascolto_redis();
    if (subscriber_ != nullptr) {
        subscriber_->configura_redis_url(std::nullopt);
    }
    riapri_ = true;
    statusBar()->showMessage(QStringLiteral("Disconnesso."));
    close();
}

void FinestraPrincipale::_logout_forzato_sessione_revocata() {
    // Only while a session is held: our own logout revokes the Redis user too.
    if (!sessione_auth_) {
        return;
    }
    motivo_ritorno_ = QStringLiteral("Sessione chiusa dal gestore: effettua di nuovo l'accesso.");
    statusBar()->showMessage(motivo_ritorno_);
    _esegui_logout();
}

void FinestraPrincipale::_chiudi_per_aggiornamento_obbligatorio() {
    if (!sessione_auth_) {
        return;
    }
    // No logout: the session stays valid and remembered, so that the access flow restores it,
    // meets the mandatory update and starts the automatic update.
    sync_->ferma();
    _ferma_ascolto_redis();
    if (subscriber_ != nullptr) {
        subscriber_->configura_redis_url(std::nullopt);
    }
    sessione_auth_.reset();
    riapri_ = true;
    close();
}

void FinestraPrincipale::_apri_finestra_account() {
    if (!sessione_auth_ || !domande_.finestra_account) {
        return;
    }
    if (domande_.finestra_account(*sessione_auth_) == account::FinestraAccount::ACCOUNT_ELIMINATO) {
        _esegui_logout();
    }
}

void FinestraPrincipale::_ricarica_pannelli_portafoglio() {
    // The statistics and the statement load when shown; only the one in view follows at once.
    for (const QString& chiave : {QStringLiteral("conti"), QStringLiteral("registro"),
                                  QStringLiteral("statistiche"), QStringLiteral("movimenti")}) {
        const bool su_richiesta =
            chiave == QLatin1String("statistiche") || chiave == QLatin1String("movimenti");
        if (su_richiesta && chiave != nav_corrente_) {
            continue;
        }
        if (PaginaFinestra* p = pagine_->pagina(chiave)) {
            p->ricarica();
        }
    }
    ponte_->_invalida_cache_portafoglio();
    quote_chiusura_->invalida();
    tabellone_->_ricalcola_e_rifiltra_tutto();
}

void FinestraPrincipale::dopo_modifica_portafoglio() {
    ponte_->_invalida_cache_portafoglio();
    quote_chiusura_->invalida();
    tabellone_->_ricalcola_e_rifiltra_tutto();
}

// Stops all background work before accepting the close, with a limited wait for the settlement.
// After a logout sync and feed have already been stopped; stopping the feed again returns at once
// because its thread is gone.
void FinestraPrincipale::closeEvent(QCloseEvent* evento) {
    sync_->ferma();
    _ferma_ascolto_redis();
    liquidazione_->ferma(ATTESA_LIQUIDAZIONE_CHIUSURA_MS);
    evento->accept();
}

void FinestraPrincipale::_segnala_opportunita(const quillmere::json& surebet) {
    segnalazione_->segnala(surebet);
}

void FinestraPrincipale::_segnala_opportunita_insieme(const std::vector<quillmere::json>& surebet) {
    segnalazione_->segnala_insieme(surebet);
}

void FinestraPrincipale::_lab_modifica_quota_manuale(int indice) {
    const auto chiave = tabellone_->chiave_selezionata();
    const board::RigaTabellone* r = chiave ? tabellone_->record(*chiave) : nullptr;
    if (r == nullptr || indice < 0 ||
        indice >= static_cast<int>(array_campo(r->surebet, "gambe").size())) {
        return;
    }
    const board::DomandaQuotaManuale d =
        board::domanda_quota_manuale(r->surebet, r->quote_manuali, indice);
    const std::optional<double> valore = domande_.quota_manuale(d);
    if (!valore) {
        return;
    }
    tabellone_->imposta_quota_manuale(indice, *valore);
    aggiorna_dettaglio();
}

void FinestraPrincipale::lab_modifica_stake_fisso(int indice) {
    const auto chiave = tabellone_->chiave_selezionata();
    const board::RigaTabellone* r = chiave ? tabellone_->record(*chiave) : nullptr;
    if (r == nullptr || !r->risultato || indice < 0 ||
        indice >= static_cast<int>(r->risultato->stake.gambe.size())) {
        return;
    }
    const json gamba = board::gambe_risultato(*r)[static_cast<std::size_t>(indice)];
    const double proposto = r->risultato->stake.gambe[static_cast<std::size_t>(indice)].stake;
    board::DomandaQuotaManuale d;
    d.titolo = "Stake accettato dal book";
    d.etichetta = etichetta_book(testo_campo(gamba, "bookmaker")) + " \xC2\xB7 " +
                  testo_campo(gamba, "esito") + "\nStake ora: " + testo_euro(proposto) +
                  "\n\nSe il book ha accettato meno, inserisci lo stake accettato: le altre "
                  "gambe si adeguano (solo su questa surebet).\n0 = torna allo stake proposto.";
    d.iniziale = proposto;
    d.minimo = 0.0;
    d.massimo = 1000000.0;
    d.decimali = 2;
    const std::optional<double> valore = domande_.quota_manuale(d);
    if (!valore) {
        return;
    }
    tabellone_->imposta_stake_fisso(indice, *valore);
    aggiorna_dettaglio();
}

void FinestraPrincipale::_lab_ripristina_quote_manuali() {
    tabellone_->ripristina_quote_manuali();
    aggiorna_dettaglio();
}

} // namespace quillmere::app
