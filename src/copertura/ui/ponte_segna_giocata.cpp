#include "copertura/ui/ponte_segna_giocata.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/commissione.h"
#include "base/lettura_config.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/ui/tabellone_surebet.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "stakes/stake_calc.h"

#include <utility>

#include <QEvent>
#include <QMainWindow>
#include <QModelIndex>
#include <QStatusBar>
#include <QTimer>

namespace quillmere::board {

namespace {

constexpr int DURATA_MESSAGGIO_SEGNA_MS = 8000;

const json& config_o_vuota(const json* config) {
    static const json vuota = json::object();
    return config != nullptr ? *config : vuota;
}

} // namespace

PonteSegnaGiocata::PonteSegnaGiocata(portfolio::Archivio& archivio, Dipendenze dipendenze,
                                     QObject* parent)
    : QObject(parent)
    , archivio_(archivio)
    , dip_(std::move(dipendenze)) {
    if (dip_.dettaglio != nullptr) {
        connect(dip_.dettaglio, &PannelloDettaglio::segna_giocata, this,
                [this](int indice) { _lab_segna_da_dettaglio(indice); });
        connect(dip_.dettaglio, &PannelloDettaglio::copri_gamba_chiusa, this,
                [this](int indice) { _lab_copertura_da_dettaglio(indice); });
    }
    if (dip_.finestra != nullptr) {
        dip_.finestra->installEventFilter(this);
    }
}

namespace {

PonteSegnaGiocata::Dipendenze dipendenze_finestra(QWidget* finestra, TabelloneSurebet* tabellone,
                                                  PannelloDettaglio* dettaglio, const json* config,
                                                  std::function<const MappaSaldi&()> saldi,
                                                  std::function<void()> invalida_cache,
                                                  std::function<void()> aggiorna_dettaglio) {
    PonteSegnaGiocata::Dipendenze d;
    d.finestra = finestra;
    d.tabellone = tabellone;
    d.dettaglio = dettaglio;
    d.config = config;
    d.saldi = std::move(saldi);
    d.invalida_cache = std::move(invalida_cache);
    d.aggiorna_dettaglio = std::move(aggiorna_dettaglio);
    return d;
}

} // namespace

PonteSegnaGiocata::PonteSegnaGiocata(portfolio::Archivio& archivio, QWidget* finestra,
                                     TabelloneSurebet* tabellone, PannelloDettaglio* dettaglio,
                                     const json* config, std::function<const MappaSaldi&()> saldi,
                                     std::function<void()> invalida_cache,
                                     std::function<void()> aggiorna_dettaglio)
    : PonteSegnaGiocata(archivio, dipendenze_finestra(finestra, tabellone, dettaglio, config,
                                                      std::move(saldi), std::move(invalida_cache),
                                                      std::move(aggiorna_dettaglio))) {}

bool PonteSegnaGiocata::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == dip_.finestra && evento->type() == QEvent::ActivationChange &&
        dip_.finestra->isActiveWindow()) {
        _prova_segna_pending_al_ritorno();
    }
    return QObject::eventFilter(oggetto, evento);
}

bool PonteSegnaGiocata::apri_segna_giocata_da_indice(const QModelIndex& indice_vista) {
    if (dip_.tabellone == nullptr) {
        return false;
    }
    const auto identita = dip_.tabellone->identita_di(indice_vista);
    return identita && apri_segna_giocata(*identita);
}

bool PonteSegnaGiocata::apri_segna_giocata(const IdentitaSottoriga& identita) {
    if (dip_.tabellone == nullptr) {
        return false;
    }
    const RigaTabellone* record = dip_.tabellone->record(identita.chiave);
    if (record == nullptr || !record->risultato) {
        return false;
    }
    const auto posizione = trova_sottoriga(*record, identita);
    const json gambe = gambe_risultato(*record);
    if (!posizione || posizione->gamba >= gambe.size()) {
        return false;
    }
    const json& gamba = gambe[posizione->gamba];
    const std::string esito = testo_campo(gamba, "esito");
    std::string bookmaker = testo_campo(gamba, "bookmaker");
    std::optional<double> quota = numero_campo(gamba, "quota");
    if (posizione->alternativa) {
        const AlternativaRiga& a =
            record->gambe[posizione->gamba].alternative[*posizione->alternativa];
        bookmaker = a.bookmaker;
        // The odds of the alternative's own page, as a double click opens it.
        if (!a.url.empty() && !a.tolta && a.quota.is_number()) {
            quota = a.quota.get<double>();
        }
    }
    if (esito.empty() || bookmaker.empty()) {
        return false;
    }
    // The dialog runs an event loop: the row may change or go while it is open, so nothing
    // of it is used afterwards.
    portfolio::FinestraSegnaGiocata dialogo(archivio_, record->surebet, esito, bookmaker, quota,
                                            numero_campo(gamba, "stake"), dip_.finestra,
                                            dip_.risposte_segna);
    if (dip_.config != nullptr) {
        dialogo.imposta_commissione(base::commissione_book(*dip_.config, bookmaker));
    }
    const bool salvata =
        dip_.esegui_segna ? dip_.esegui_segna(dialogo) : dialogo.exec() == QDialog::Accepted;
    if (!salvata) {
        return false;
    }
    dopo_segna(bookmaker);
    return true;
}

void PonteSegnaGiocata::dopo_segna(const std::string& bookmaker) {
    if (dip_.invalida_cache) {
        dip_.invalida_cache();
    }
    if (dip_.tabellone != nullptr) {
        dip_.tabellone->_ricalcola_e_rifiltra_tutto();
    }
    auto documento = archivio_.carica_o_niente();
    if (!documento) {
        return;
    }
    const portfolio::Documento snap = portfolio::snapshot_conto(*documento, bookmaker, false);
    const QString testo =
        QStringLiteral("Portafoglio: giocata segnata su ") +
        QString::fromStdString(etichetta_book(bookmaker)) + QStringLiteral(". Disponibile ") +
        QString::fromStdString(
            testo_euro(numero_o(snap, "disponibile", 0.0, Lettura::anche_testo))) +
        QStringLiteral(" (impegnato ") +
        QString::fromStdString(testo_euro(numero_o(snap, "impegnato", 0.0, Lettura::anche_testo))) +
        QStringLiteral(").");
    if (dip_.messaggio_stato) {
        dip_.messaggio_stato(testo, DURATA_MESSAGGIO_SEGNA_MS);
    } else if (auto* finestra = qobject_cast<QMainWindow*>(dip_.finestra)) {
        finestra->statusBar()->showMessage(testo, DURATA_MESSAGGIO_SEGNA_MS);
    }
}

std::optional<IdentitaSottoriga> PonteSegnaGiocata::_lab_item_gamba(int indice) const {
    if (dip_.tabellone == nullptr) {
        return std::nullopt;
    }
    return dip_.tabellone->gamba_selezionata(indice);
}

void PonteSegnaGiocata::_lab_segna_da_dettaglio(int indice) {
    if (const auto identita = _lab_item_gamba(indice)) {
        apri_segna_giocata(*identita);
    }
}

void PonteSegnaGiocata::_lab_copertura_da_dettaglio(int indice) {
    if (dip_.tabellone == nullptr) {
        return;
    }
    if (const auto chiave = dip_.tabellone->chiave_selezionata()) {
        _apri_copertura_emergenza(*chiave, indice);
    }
}

void PonteSegnaGiocata::_apri_copertura_emergenza(const std::string& chiave, int indice_gamba,
                                                  std::optional<double> stake_reale,
                                                  std::optional<double> quota_reale) {
    if (dip_.tabellone == nullptr) {
        return;
    }
    const RigaTabellone* record = dip_.tabellone->record(chiave);
    if (record == nullptr || !record->risultato) {
        return;
    }
    const json& config = config_o_vuota(dip_.config);
    RichiestaCopertura r;
    r.surebet = record->surebet;
    r.risultato = json{{"gambe", gambe_risultato(*record)}};
    r.chiave_riga = chiave;
    r.indice_gamba = indice_gamba;
    r.su_scoperta = base::leggi_bool(config, "copertura_emergenza_su_scoperta");
    r.decimali =
        stakes::decimali_per_precisione(base::leggi_numero(config, "precisione_stake_euro"));
    if (dip_.saldi) {
        r.saldi = dip_.saldi();
    }
    r.preferisci_book_conti = base::leggi_bool(config, "preferisci_book_conti");
    if (const auto it = config.find(base::CHIAVE_COMMISSIONI);
        it != config.end() && it->is_object()) {
        r.commissioni = *it;
    }
    r.stake_reale = stake_reale;
    r.quota_reale = quota_reale;
    const bool aperta = apri_finestra_copertura(
        archivio_, dip_.finestra, r,
        [this] {
            if (dip_.invalida_cache) {
                dip_.invalida_cache();
            }
            if (dip_.tabellone != nullptr) {
                dip_.tabellone->_ricalcola_e_rifiltra_tutto();
            }
        },
        dip_.azioni_copertura);
    if (aperta && dip_.aggiorna_dettaglio) {
        dip_.aggiorna_dettaglio();
    }
}

std::set<std::string>
PonteSegnaGiocata::esiti_da_coprire_per_riga(const std::string& chiave) const {
    const RigaTabellone* record =
        dip_.tabellone != nullptr ? dip_.tabellone->record(chiave) : nullptr;
    if (record == nullptr) {
        return {};
    }
    return esiti_da_coprire_riga(record->surebet, chiave,
                                 archivio_.carica_o_niente().value_or(json::object()));
}

void PonteSegnaGiocata::imposta_pending_segna(const std::optional<IdentitaSottoriga>& identita) {
    if (!base::leggi_bool(config_o_vuota(dip_.config), "portafoglio_chiedi_dopo_click")) {
        return;
    }
    pending_ = identita;
}

void PonteSegnaGiocata::_prova_segna_pending_al_ritorno() {
    if (!pending_) {
        return;
    }
    const IdentitaSottoriga p = *pending_;
    pending_.reset();
    if (!base::leggi_bool(config_o_vuota(dip_.config), "portafoglio_chiedi_dopo_click")) {
        return;
    }
    QTimer::singleShot(dip_.ritardo_proposta_ms, this, [this, p] {
        // Only when the row (and that leg or alternative) is still on the board.
        apri_segna_giocata(p);
    });
}

} // namespace quillmere::board
