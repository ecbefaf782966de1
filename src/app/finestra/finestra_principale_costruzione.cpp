// The window's widgets: the header, the board list, the detail panel and the pages beside it.
#include "account/lab_auth.h"
#include "account/ui/finestra_account.h"
#include "app/finestra/aiuti_finestra.h"
#include "app/finestra/azioni_riga.h"
#include "app/finestra/dialogo_quota_manuale.h"
#include "app/finestra/finestra_principale.h"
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

void FinestraPrincipale::costruisci_area_centrale() {
    auto* radice = new QWidget(this);
    radice->setObjectName(QStringLiteral("labRoot"));
    auto* v = new QVBoxLayout(radice);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    header_ = new HeaderBar(radice);
    v->addWidget(header_);
    header_->spin_puntata->setValue(base::leggi_numero(config_, "budget"));
    header_->spin_puntata->setToolTip(QStringLiteral(
        "Importo totale da ripartire sulle gambe (es. 100 €). Indipendente dal totale Conti."));

    auto* corpo = new QWidget(radice);
    // Below this the board and the plan of play show too few rows to be of use; the width is
    // the header's own minimum.
    corpo->setMinimumHeight(ALTEZZA_MINIMA_CORPO);
    auto* hc = new QHBoxLayout(corpo);
    hc->setContentsMargins(12, 12, 12, 8);
    hc->setSpacing(10);
    splitter_ = new QSplitter(Qt::Horizontal, corpo);
    hc->addWidget(splitter_);
    v->addWidget(corpo, 1);

    costruisci_lista();
    costruisci_dettaglio();
    costruisci_pagine();

    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { split_utente_mosso_ = true; });

    connect(header_->spin_puntata, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { _budget_cambiato(v); });
    connect(header_, &HeaderBar::nav_clicked, this, [this](const QString& k) { _on_lab_nav(k); });
    installa_scorciatoie(*this, *header_);
    connect(header_, &HeaderBar::tema_changed, this,
            [this](const QString& t) { _on_tema_cambiato(t); });
    connect(header_, &HeaderBar::logout_clicked, this, [this] { _on_logout_richiesto(); });
    connect(header_, &HeaderBar::account_clicked, this, [this] { _apri_finestra_account(); });
    collega_impostazioni();

    setCentralWidget(radice);
    _applica_proporzioni_split();
    QTimer::singleShot(0, this, [this] { _applica_proporzioni_split(); });
    ponte_->imposta_chip(header_->lbl_conti, header_->lbl_in_gioco);
    ponte_->_aggiorna_etichetta_budget_conti();
    tabellone_->_aggiorna_conteggio_lista();
    setMenuBar(nullptr);
    if (menuBar() != nullptr) {
        menuBar()->hide();
    }
}

void FinestraPrincipale::costruisci_barra_stato() {
    auto* versione = new QLabel(QStringLiteral("v") + QString::fromUtf8(VERSIONE_PUBBLICA), this);
    lbl_connesso_ = new QLabel(QStringLiteral("In avvio…"), this);
    lbl_connesso_->setObjectName(QStringLiteral("labConnesso"));
    lbl_connesso_->setProperty("ok", false);
    statusBar()->addPermanentWidget(versione);
    statusBar()->addPermanentWidget(lbl_connesso_);
}

void FinestraPrincipale::collega_impostazioni() {
    auto* alert = pannello_impostazioni_->tab_alert();
    auto* puntate = pannello_impostazioni_->tab_puntate();
    auto ricalcola = [this](const char* chiave) {
        return [this, chiave](auto valore) {
            _aggiorna_config(chiave, quillmere::json(valore));
            tabellone_->_ricalcola_e_rifiltra_tutto();
        };
    };
    connect(alert, &portfolio::PannelloImpostazioniAlert::soglia_cambiata, this,
            ricalcola("soglia_profitto_minimo_locale"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::niche_toggled, this,
            ricalcola("nascondi_niche_sport"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::freschezza_cambiata, this,
            [this](int minuti) {
                _aggiorna_config("soglia_freschezza_minuti", minuti);
                tabellone_->_aggiorna_colonna_tempo();
            });
    connect(alert, &portfolio::PannelloImpostazioniAlert::inizio_vicino_toggled, this,
            ricalcola("solo_inizio_vicino"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::conti_attivi_toggled, this,
            ricalcola("solo_conti_attivi"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::quote_vecchie_cambiate, this,
            ricalcola("nascondi_quote_vecchie_minuti"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::minuti_inizio_vicino_cambiati, this,
            [this](int minuti) {
                _aggiorna_config("inizio_vicino_minuti", minuti);
                tabellone_->_aggiorna_colonna_tempo();
            });
    connect(alert, &portfolio::PannelloImpostazioniAlert::evidenza_cambiata, this,
            [this](int secondi) { _aggiorna_config("evidenza_nuove_secondi", secondi); });
    connect(puntate, &portfolio::PannelloImpostazioniPuntate::preferisci_conti_toggled, this,
            ricalcola("preferisci_book_conti"));
    connect(puntate, &portfolio::PannelloImpostazioniPuntate::protezione_puntate_toggled, this,
            ricalcola("protezione_puntate_attiva"));
    auto solo = [this](const char* chiave) {
        return [this, chiave](bool valore) {
            _aggiorna_config(chiave, valore);
        };
    };
    connect(alert, &portfolio::PannelloImpostazioniAlert::audio_toggled, this,
            solo("audio_attivo"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::browser_toggled, this,
            solo("apri_browser_automatico"));
    alert->imposta_notifica_disponibile(vassoio_->disponibile());
    connect(alert, &portfolio::PannelloImpostazioniAlert::notifica_desktop_toggled, this,
            solo("notifica_desktop_attiva"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::notifica_desktop_toggled, vassoio_,
            &VassoioFinestra::imposta_attiva);
    connect(puntate, &portfolio::PannelloImpostazioniPuntate::commissione_cambiata, this,
            [this](const QString& bookmaker, double percentuale) {
                base::imposta_commissione_book(config_, bookmaker.toStdString(), percentuale);
                salva_config();
                tabellone_->_ricalcola_e_rifiltra_tutto();
                pannello_conti_->ricarica();
            });
    connect(puntate, &portfolio::PannelloImpostazioniPuntate::chiedi_dopo_click_toggled, this,
            solo("portafoglio_chiedi_dopo_click"));
    connect(puntate, &portfolio::PannelloImpostazioniPuntate::copertura_scoperta_toggled, this,
            solo("copertura_emergenza_su_scoperta"));
    connect(alert, &portfolio::PannelloImpostazioniAlert::suono_selezionato, this,
            [this, alert](int indice) {
                const auto& suoni = alert->suoni();
                if (indice < 0 || indice >= static_cast<int>(suoni.size())) {
                    return;
                }
                const QString id = suoni[static_cast<std::size_t>(indice)].first;
                _aggiorna_config("suono_notifica", id.toStdString());
                audio_->suona(id);
            });
}

void FinestraPrincipale::costruisci_lista() {
    lista_wrap_ = new QWidget(splitter_);
    lista_wrap_->setObjectName(QStringLiteral("labListaWrap"));
    lista_wrap_->setAttribute(Qt::WA_StyledBackground, true);
    auto* vl = new QVBoxLayout(lista_wrap_);
    vl->setContentsMargins(12, 12, 12, 8);
    auto* titolo = new QHBoxLayout();
    auto* lbl_titolo = new QLabel(QStringLiteral("Surebet"), lista_wrap_);
    lbl_titolo->setObjectName(QStringLiteral("labListaTitolo"));
    badge_ = new QLabel(QStringLiteral("0"), lista_wrap_);
    badge_->setObjectName(QStringLiteral("labBadgeCount"));
    titolo->addWidget(lbl_titolo);
    titolo->addWidget(badge_);
    titolo->addStretch(1);
    vl->addLayout(titolo);

    board::TabelloneSurebet::Dipendenze d;
    d.config = &config_;
    d.saldi = [this]() -> const board::MappaSaldi& {
        return ponte_->_mappa_disponibili_conti();
    };
    d.massimi = [this]() -> const board::MappaSaldi& {
        return ponte_->mappa_massimi_conti();
    };
    d.notificatore = this;
    tabellone_ = new board::TabelloneSurebet(std::move(d), lista_wrap_, this);
    titolo->addWidget(board::crea_campo_ricerca(*tabellone_, lista_wrap_));
    vl->addWidget(tabellone_->albero(), 1);
    vassoio_ = new VassoioFinestra(this, tabellone_,
                                   base::leggi_bool(config_, "notifica_desktop_attiva"), this);
    connect(tabellone_, &board::TabelloneSurebet::conteggio_cambiato, this,
            [this](int n) { badge_->setText(QString::number(n)); });
    connect(tabellone_, &board::TabelloneSurebet::dettaglio_da_aggiornare, this,
            [this] { aggiorna_dettaglio(); });
    connect(tabellone_, &board::TabelloneSurebet::eta_dettaglio_da_aggiornare, this, [this] {
        if (const auto d = tabellone_->dati_dettaglio_selezionata(); d && dettaglio_ != nullptr) {
            dettaglio_->aggiorna_eta(*d);
        }
    });
    connect(tabellone_, &board::TabelloneSurebet::dettaglio_da_svuotare, this, [this] {
        if (dettaglio_ != nullptr) {
            dettaglio_->mostra_vuoto();
        }
    });
    connect(tabellone_, &board::TabelloneSurebet::valori_osservati, this,
            [this] { salva_config(); });
    QTreeView* albero = tabellone_->albero();
    connect(albero->header(), &QHeaderView::sectionClicked, this,
            [this](int col) { tabellone_->_ordina_per_colonna(col); });
    // Only a selection the user makes: the board's own changes never switch the right pane.
    connect(tabellone_, &board::TabelloneSurebet::selezione_utente, this,
            [this] { _on_selezione_albero(); });
}

void FinestraPrincipale::costruisci_dettaglio() {
    stack_ = new QStackedWidget(splitter_);
    stack_->setObjectName(QStringLiteral("labStackDestra"));
    stack_->setMinimumWidth(220);
    dettaglio_ = new board::PannelloDettaglio(
        colori_dettaglio, [](QTableWidgetItem* item, const std::string& chiave) {
            applica_item_tabella_book(item, chiave);
        });
    stack_->addWidget(dettaglio_);
    connect(dettaglio_, &board::PannelloDettaglio::modifica_quota_manuale, this,
            [this](int indice) { _lab_modifica_quota_manuale(indice); });
    connect(dettaglio_, &board::PannelloDettaglio::ripristina_quote_manuali, this,
            [this] { _lab_ripristina_quote_manuali(); });
    connect(dettaglio_, &board::PannelloDettaglio::modifica_stake_fisso, this,
            [this](int indice) { lab_modifica_stake_fisso(indice); });
}

void FinestraPrincipale::costruisci_pagine() {
    pagine_ = std::make_unique<PagineFinestra>(stack_);
    // Accounts and register join with the portfolio panels; their positions are kept.
    pagine_->riserva(QStringLiteral("conti"));
    pagine_->riserva(QStringLiteral("registro"));
    pannello_conti_ = new portfolio::PannelloConti(*archivio_);
    pannello_conti_->imposta_config(&config_);
    connect(pannello_conti_, &portfolio::PannelloConti::dati_cambiati, this,
            [this] { dopo_modifica_portafoglio(); });
    pagine_->registra(QStringLiteral("conti"), QStringLiteral("Conti"),
                      std::make_unique<PaginaPannello<portfolio::PannelloConti>>(pannello_conti_),
                      {});
    // The register asks the same HTTP sources as the automatic settlement, over its tables.
    pannello_registro_ = new portfolio::PannelloRegistro(
        *archivio_, config_,
        [this](const base::Config& config) -> std::unique_ptr<settlement::FontiRisultati> {
            if (liquidazione_ == nullptr) {
                return nullptr;
            }
            return settlement::crea_registro_fonti_http(
                settlement::ImpostazioniFonti::da_config(config), liquidazione_->http());
        });
    connect(pannello_registro_, &portfolio::PannelloRegistro::dati_cambiati, this,
            [this] { dopo_modifica_portafoglio(); });
    pagine_->registra(
        QStringLiteral("registro"), QStringLiteral("Registro"),
        std::make_unique<PaginaPannello<portfolio::PannelloRegistro>>(pannello_registro_), {});
    std::set<std::string> nascosti(BOOKMAKER_NASCOSTI().begin(), BOOKMAKER_NASCOSTI().end());
    pannello_filtri_ = new board::PannelloFiltriLab(
        config_, nascosti, [this](const quillmere::json&) { salva_config(); },
        [](const std::string& chiave) {
            return icone_programma().icona_book(chiave).value_or(QIcon());
        });
    pannello_filtri_->set_handler_nascoste([this] { tabellone_->_mostra_nascoste(); });
    connect(pannello_filtri_, &board::PannelloFiltriLab::config_salvata, this,
            [this] { _dopo_salva_config(QStringLiteral("filtri")); });
    pagine_->registra(QStringLiteral("filtri"), QStringLiteral("Filtri"),
                      std::make_unique<PaginaPannello<board::PannelloFiltriLab>>(pannello_filtri_),
                      [this] { tabellone_->_ricalcola_e_rifiltra_tutto(); });
    pannello_impostazioni_ = new portfolio::PannelloImpostazioniLab(
        config_, board::suoni_disponibili(), [this](const quillmere::json&) { salva_config(); });
    connect(pannello_impostazioni_, &portfolio::PannelloImpostazioniLab::config_salvata, this,
            [this] { _dopo_salva_config(QStringLiteral("impostazioni")); });
    pagine_->registra(QStringLiteral("impostazioni"), QStringLiteral("Impostazioni"),
                      std::make_unique<PaginaPannello<portfolio::PannelloImpostazioniLab>>(
                          pannello_impostazioni_),
                      [this] {
                          // One record stays shared: every page is handed the reloaded one.
                          config_ = base::carica();
                          pagine_->usa_config(config_);
                      });
    pannello_statistiche_ = new portfolio::PannelloStatistiche(*archivio_, config_);
    pagine_->registra(
        QStringLiteral("statistiche"), QStringLiteral("Statistiche"),
        std::make_unique<PaginaPannello<portfolio::PannelloStatistiche>>(pannello_statistiche_),
        {});
    pannello_movimenti_ = new portfolio::PannelloMovimenti(*archivio_, config_);
    // A movement's session opens in the register.
    connect(pannello_movimenti_, &portfolio::PannelloMovimenti::apri_sessione, this,
            [this](const QString& id) {
                _mostra_config(QStringLiteral("registro"));
                if (nav_corrente_ == QLatin1String("registro")) {
                    pannello_registro_->mostra_sessione(id.toStdString());
                }
            });
    pagine_->registra(
        QStringLiteral("movimenti"), QStringLiteral("Movimenti"),
        std::make_unique<PaginaPannello<portfolio::PannelloMovimenti>>(pannello_movimenti_), {});

    // Reached from the register, under its button in the header.
    for (const auto& [segnale, chiave] :
         {std::pair{&portfolio::PannelloRegistro::apri_statistiche, "statistiche"},
          std::pair{&portfolio::PannelloRegistro::apri_movimenti, "movimenti"}}) {
        connect(pannello_registro_, segnale, this, [this, k = QLatin1String(chiave)] {
            _mostra_config(k);
            if (nav_corrente_ == k) {
                header_->set_nav_active(QStringLiteral("registro"));
            }
        });
    }
    dettaglio_->mostra_vuoto();
}

} // namespace quillmere::app
