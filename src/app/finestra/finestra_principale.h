#pragma once

#include "account/sessione_auth.h"
#include "app/finestra/ascolto_finestra.h"
#include "app/finestra/ponte_portafoglio.h"
#include "board/alternative.h"
#include "board/notificatore.h"
#include "portfolio/quote_chiusura.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QMainWindow>
#include <QString>

class QLabel;
class QSplitter;
class QStackedWidget;
class QTimer;
class QWidget;

namespace quillmere::feed {
class RedisSubscriber;
}

namespace quillmere::board {
class AudioAlert;
class PannelloDettaglio;
class PannelloFiltriLab;
class PonteSegnaGiocata;
class TabelloneSurebet;
} // namespace quillmere::board

namespace quillmere::portfolio {
class Archivio;
class PannelloConti;
class PannelloImpostazioniLab;
class PannelloMovimenti;
class PannelloRegistro;
class PannelloStatistiche;
} // namespace quillmere::portfolio

namespace quillmere::settlement {
class LiquidazioneSilenziosa;
}

namespace quillmere::app {

class AzioniRiga;
class HeaderBar;
class PagineFinestra;
class SegnalazioneFinestra;
class SyncFinestra;
class VassoioFinestra;

inline constexpr int REFRESH_TEMPO_TRASCORSO_MS = 30'000;
inline constexpr int REFRESH_PORTAFOGLIO_ESITI_MS = 900'000;
inline constexpr int PRIMA_LIQUIDAZIONE_MS = 45'000;
inline constexpr int ATTESA_LIQUIDAZIONE_CHIUSURA_MS = 3'000;
inline constexpr int AVVISO_BARRA_STATO_MS = 10'000;
inline constexpr int ALTEZZA_MINIMA_CORPO = 480;

// Sizes of the two panes for a splitter `larghezza` pixels wide (left, right).
std::pair<int, int> proporzioni_split(int larghezza);

// The one main window of a signed-in session: header, board, right-hand pages, status bar,
// the feed listener thread and the periodic timers. The board, its refresh, the filters and
// the portfolio bridge are objects of their own that the window wires together.
class FinestraPrincipale final : public QMainWindow, public board::Notificatore {
    Q_OBJECT
public:
    enum class RispostaModifiche { salva, scarta, annulla };
    // Questions the window asks; replaceable so that tests answer them.
    struct Domande {
        std::function<RispostaModifiche(const QString& titolo)> modifiche_non_salvate;
        std::function<bool()> conferma_logout;
        // The manual odds box: the value typed, or nothing when cancelled.
        std::function<std::optional<double>(const board::DomandaQuotaManuale&)> quota_manuale;
        // The account window, run modally; its result.
        std::function<int(const account::SessioneAuth&)> finestra_account;
    };

    FinestraPrincipale(std::optional<account::SessioneAuth> sessione,
                       feed::RedisSubscriber* subscriber, QWidget* parent = nullptr);
    ~FinestraPrincipale() override;

    // The return flag read by the start-up loop.
    bool _riapri_login() const { return riapri_; }
    // Why the window sent the user back to the sign-in, for the sign-in window to say so;
    // empty after an ordinary logout.
    QString motivo_ritorno() const { return motivo_ritorno_; }
    QString tema() const { return tema_; }
    QString nav_corrente() const { return nav_corrente_; }
    quillmere::json& config() { return config_; }
    board::TabelloneSurebet* tabellone() const { return tabellone_; }
    HeaderBar* header() const { return header_; }
    QSplitter* splitter() const { return splitter_; }
    QStackedWidget* stack() const { return stack_; }
    QLabel* badge() const { return badge_; }
    QLabel* indicatore_connessione() const { return lbl_connesso_; }
    board::PannelloFiltriLab* pannello_filtri() const { return pannello_filtri_; }
    PontePortafoglio& ponte() { return *ponte_; }
    // Marks from the board and the detail panel, the proposal on return, emergency coverage.
    board::PonteSegnaGiocata& ponte_segna() { return *ponte_segna_; }
    AzioniRiga& azioni_riga() { return *azioni_riga_; }
    feed::ThreadAscoltoRedis* thread_redis() const { return ascolto_->thread(); }
    bool split_utente_mosso() const { return split_utente_mosso_; }
    Domande& domande() { return domande_; }
    // The right-hand pages by header key; a new page is one `registra` call.
    PagineFinestra& pagine() { return *pagine_; }
    SyncFinestra& sync() { return *sync_; }
    portfolio::Archivio& archivio() { return *archivio_; }
    portfolio::PannelloRegistro* pannello_registro() const { return pannello_registro_; }
    portfolio::PannelloMovimenti* pannello_movimenti() const { return pannello_movimenti_; }

    // What the feed listener does with each stream message: the board queues it.
    void ricevi_dal_feed(const quillmere::json& surebet, const QString& id_entry, bool catch_up);
    // Slots the feed listener thread is connected to; one message dispatched at once.
    void _on_nuova_surebet(const quillmere::json& surebet, const QString& id_entry, bool catch_up);
    void _on_surebet_ripristinate(const quillmere::json& lista);
    void _on_stato_connessione(bool connesso, const QString& messaggio);
    void _set_connesso(bool connesso, const QString& messaggio);

    void _on_lab_nav(const QString& chiave);
    void _mostra_config(const QString& chiave, const QString& sotto_tab = {});
    void _mostra_surebet();
    bool _prova_lascia_config();
    void _dopo_salva_config(const QString& chiave);
    void _on_tema_cambiato(const QString& tema);
    void _applica_tema(const QString& tema, bool salva);
    void _budget_cambiato(double valore);
    void _aggiorna_config(const char* chiave, quillmere::json valore);
    void _applica_proporzioni_split();

    void _avvia_ascolto_redis();
    void _ferma_ascolto_redis();
    void _on_logout_richiesto();
    void _esegui_logout();
    void _logout_forzato_sessione_revocata();
    void _chiudi_per_aggiornamento_obbligatorio();
    void _apri_finestra_account();
    void _ricarica_pannelli_portafoglio();
    // After a portfolio page saved: the board's balances and the header chips follow.
    void dopo_modifica_portafoglio();

    void _segnala_opportunita(const quillmere::json& surebet) override;
    // One sound for the whole batch; the pages of every surebet.
    void _segnala_opportunita_insieme(const std::vector<quillmere::json>& surebet) override;
    void _lab_modifica_quota_manuale(int indice);
    void _lab_ripristina_quote_manuali();
    // The stake the bookmaker accepted for a leg of the selected row; 0 puts back the split.
    void lab_modifica_stake_fisso(int indice);

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void costruisci_area_centrale();
    void costruisci_lista();
    void costruisci_dettaglio();
    void costruisci_pagine();
    void costruisci_barra_stato();
    void collega_impostazioni();
    void _on_selezione_albero();
    void aggiorna_dettaglio();
    void _aggiorna_colonna_tempo();
    void _prova_liquidazione_portafoglio_silenziosa();
    void _on_liquidazione_portafoglio_completata(int n);
    void salva_config();
    // Every live price reaches the closing odds of the legs played, whichever way it came.
    void osserva_prezzi(const quillmere::json& surebet, bool catch_up);

    quillmere::json config_;
    std::optional<account::SessioneAuth> sessione_auth_;
    // The signed-in account's portfolio (the default file without one). Shared only with a
    // settlement run that may end after the window.
    std::shared_ptr<portfolio::Archivio> archivio_;
    feed::RedisSubscriber* subscriber_;
    bool riapri_ = false;
    QString motivo_ritorno_;
    QString tema_ = QStringLiteral("notte");
    QString nav_corrente_ = QStringLiteral("surebet");
    bool blocco_selezione_albero_ = false;
    bool split_utente_mosso_ = false;
    // The board's split while a page is shown wider.
    std::optional<QList<int>> split_tabellone_;
    AscoltoFinestra* ascolto_ = nullptr;
    std::unique_ptr<PontePortafoglio> ponte_;
    // The last odds the feed shows for each placed leg before its event begins.
    std::unique_ptr<portfolio::OsservatoreQuoteChiusura> quote_chiusura_;
    std::unique_ptr<board::PonteSegnaGiocata> ponte_segna_;
    AzioniRiga* azioni_riga_ = nullptr;
    Domande domande_;
    std::unique_ptr<PagineFinestra> pagine_;

    HeaderBar* header_ = nullptr;
    QWidget* lista_wrap_ = nullptr;
    QLabel* badge_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    board::TabelloneSurebet* tabellone_ = nullptr;
    board::PannelloDettaglio* dettaglio_ = nullptr;
    board::PannelloFiltriLab* pannello_filtri_ = nullptr;
    portfolio::PannelloImpostazioniLab* pannello_impostazioni_ = nullptr;
    portfolio::PannelloConti* pannello_conti_ = nullptr;
    portfolio::PannelloRegistro* pannello_registro_ = nullptr;
    portfolio::PannelloStatistiche* pannello_statistiche_ = nullptr;
    portfolio::PannelloMovimenti* pannello_movimenti_ = nullptr;
    board::AudioAlert* audio_ = nullptr;
    VassoioFinestra* vassoio_ = nullptr;
    SegnalazioneFinestra* segnalazione_ = nullptr;
    QLabel* lbl_connesso_ = nullptr;
    QTimer* timer_tempo_ = nullptr;
    QTimer* timer_liquidazione_ = nullptr;
    SyncFinestra* sync_ = nullptr;
    settlement::LiquidazioneSilenziosa* liquidazione_ = nullptr;
};

} // namespace quillmere::app
