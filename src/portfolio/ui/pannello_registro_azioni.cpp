// The actions of the register on the selected session and on every open one.
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "portfolio/archivio.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/liquidazione.h"
#include "portfolio/registro/liquidazione_online.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/finestra_liquidazione_manuale.h"
#include "portfolio/ui/finestra_modifica_gamba.h"
#include "portfolio/ui/pannello_impostazioni_esiti.h"
#include "portfolio/ui/pannello_registro.h"
#include "portfolio/ui/ricerca_con_progresso.h"

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A missing or empty field gives "?", so the question shown to the user has no blank where a value
// belongs.
QString testo_o_punto(const Documento& s, const char* chiave) {
    const std::string t = testo_campo(s, chiave, "");
    return t.empty() ? QStringLiteral("?") : q(t);
}

// The session's P&L with its sign ("+5.00 €", "-3.20 €", "+0.00 €").
QString pnl_segno(const Documento& s) {
    return q(
        testo_euro(numero_o(s, "pnl_realizzato", 0.0, Lettura::anche_testo), 2, Segno::sempre));
}

} // namespace

std::optional<std::string> PannelloRegistro::sessione_o_avviso() {
    auto id = _sessione_selezionata();
    if (!id) {
        interazioni_.messaggi.informazione(this, titolo(),
                                           QStringLiteral("Seleziona una sessione."));
    }
    return id;
}

const Documento* PannelloRegistro::trova_o_avviso(const Documento& documento,
                                                  const std::string& id) {
    const Documento* s = _trova_sessione(documento, id);
    if (s == nullptr) {
        interazioni_.messaggi.avviso(this, titolo(), QStringLiteral("Sessione non trovata."));
    }
    return s;
}

bool PannelloRegistro::riuscito(const std::function<void()>& azione) {
    try {
        azione();
    } catch (const std::exception& e) {
        interazioni_.messaggi.avviso(this, titolo(), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void PannelloRegistro::_elimina() {
    const auto id = sessione_o_avviso();
    if (!id) {
        return;
    }
    const auto letto = archivio_.carica_condivisa();
    const Documento& documento = *letto;
    const Documento* s = trova_o_avviso(documento, *id);
    if (s == nullptr) {
        return;
    }
    const QString domanda =
        QStringLiteral("Eliminare questa giocata dal registro?\n\n%1\nStato: %2\nId: %3\n\nI saldi "
                       "dei book coinvolti verranno ripristinati (puntate/vincite di questa "
                       "sessione annullate).")
            .arg(testo_o_punto(*s, "match"), testo_o_punto(*s, "stato"), q(*id));
    if (!interazioni_.messaggi.chiedi(this, titolo(), domanda)) {
        return;
    }
    if (!riuscito([&] {
            archivio_.aggiornamento_bloccato([&](Documento& d) { elimina_sessione(d, *id); });
        })) {
        return;
    }
    dopo_modifica();
}

void PannelloRegistro::_modifica_gamba() {
    const auto id = sessione_o_avviso();
    if (!id) {
        return;
    }
    const auto letto = archivio_.carica_condivisa();
    const Documento& documento = *letto;
    const Documento* s = trova_o_avviso(documento, *id);
    if (s == nullptr) {
        return;
    }
    bool piazzata = false;
    if (const auto g = s->find("gambe"); g != s->end() && g->is_array()) {
        for (const auto& gamba : *g) {
            piazzata = piazzata || testo_campo(gamba, "stato", "") == GAMBA_PIAZZATA;
        }
    }
    if (!piazzata) {
        interazioni_.messaggi.informazione(
            this, titolo(),
            QStringLiteral("Questa sessione non ha ancora nessuna gamba piazzata da correggere."));
        return;
    }
    FinestraModificaGamba dialogo(archivio_, *s, this, interazioni_.messaggi);
    if (esegui(dialogo)) {
        dopo_modifica();
    }
}

void PannelloRegistro::_manuale() {
    const auto id = sessione_o_avviso();
    if (!id) {
        return;
    }
    Documento documento = archivio_.carica();
    const Documento* s = _trova_sessione(std::as_const(documento), *id);
    if (s == nullptr) {
        return;
    }
    if (testo_campo(*s, "stato", "") == STATO_LIQUIDATA) {
        const QString domanda =
            QStringLiteral("«%1» e' gia' liquidata (PnL %2).\n\nAnnullare il referto e "
                           "inserire il risultato a mano?")
                .arg(q(testo_campo(*s, "match", "")), pnl_segno(*s));
        if (!interazioni_.messaggi.chiedi(this, QStringLiteral("Riapri e liquida a mano"),
                                          domanda)) {
            return;
        }
        if (!riuscito([&] {
                archivio_.aggiornamento_bloccato(
                    [&](Documento& d) { annulla_liquidazione(d, *id); });
            })) {
            return;
        }
        // Reopened for good, even if the next dialog is cancelled.
        dopo_modifica();
        documento = archivio_.carica();
        s = _trova_sessione(std::as_const(documento), *id);
        if (s == nullptr) {
            return;
        }
    }
    FinestraLiquidazioneManuale dialogo(*s, this);
    if (!esegui(dialogo)) {
        return;
    }
    Documento risultato = Documento::object();
    risultato["fonte"] = "manuale";
    const bool punteggio = dialogo.punteggio_dato();
    risultato["home_goals"] = punteggio ? Documento(dialogo.home_goals()) : Documento();
    risultato["away_goals"] = punteggio ? Documento(dialogo.away_goals()) : Documento();
    risultato["note"] = dialogo.note().toStdString();
    const InsiemeEsiti vincenti = dialogo.esiti_vincenti();
    const InsiemeEsiti rimborsati = dialogo.esiti_rimborsati();
    const bool liquidata = riuscito([&] {
        archivio_.aggiornamento_bloccato([&](Documento& d) {
            const Documento* attuale = _trova_sessione(std::as_const(d), *id);
            if (attuale == nullptr) {
                throw ErrorePortafoglio("sessione non trovata");
            }
            liquida_sessione(d, *id, vincenti, risultato, rimborsati);
        });
    });
    if (!liquidata) {
        return;
    }
    dopo_modifica();
}

void PannelloRegistro::_auto_liquida() {
    const ConfigRicerca ricerca = config_ricerca(*config_);
    if (manca_chiave_richiesta(ricerca)) {
        interazioni_.messaggi.avviso(
            this, QStringLiteral("Esiti"),
            QStringLiteral("Questo provider richiede una chiave API (oppure scegli Auto / Solo ") +
                QString::fromUtf8(NOME_SITO_DIRETTA) + QStringLiteral(" in Impostazioni esiti)."));
        return;
    }
    const std::vector<Documento> candidati = sessioni_da_liquidare(*archivio_.carica_condivisa());
    const auto fonti = crea_fonti();
    const auto trovati = cerca_con_progresso(this, candidati, ricerca, *fonti);
    std::vector<NotaLiquidazione> note;
    for (std::size_t i = 0; i < candidati.size() && i < trovati.size(); ++i) {
        if (auto nota = nota_da_risultato(candidati[i], trovati[i])) {
            note.push_back(std::move(*nota));
        }
    }
    int liquidate = 0;
    if (!riuscito([&] { liquidate = applica_note(archivio_, note); })) {
        return;
    }
    const int n = static_cast<int>(candidati.size());
    interazioni_.messaggi.informazione(
        this, QStringLiteral("Liquidazione automatica"),
        QStringLiteral("Liquidate: %1\nNon abbinate / sotto soglia: %2\nCandidati: %3")
            .arg(liquidate)
            .arg(n - static_cast<int>(note.size()))
            .arg(n));
    dopo_modifica();
}

void PannelloRegistro::_ritenta_auto() {
    const auto id = _sessione_selezionata();
    const auto letto = archivio_.carica_condivisa();
    const Documento& documento = *letto;
    const Documento* s = id ? _trova_sessione(documento, *id) : nullptr;
    if (s == nullptr || testo_campo(*s, "stato", "") != STATO_LIQUIDATA) {
        interazioni_.messaggi.informazione(this, titolo(),
                                           QStringLiteral("Seleziona una giocata già liquidata."));
        return;
    }
    const QString domanda =
        QStringLiteral("Annullare il referto di «%1» (PnL attuale %2) e ritentare la chiusura "
                       "online?\n\nI saldi tornano come prima della liquidazione; poi cerco di "
                       "nuovo il risultato FT.")
            .arg(q(testo_campo(*s, "match", "")), pnl_segno(*s));
    const QString titolo_ritenta = QStringLiteral("Ritenta online");
    if (!interazioni_.messaggi.chiedi(this, titolo_ritenta, domanda)) {
        return;
    }
    std::optional<Documento> riaperta;
    if (!riuscito([&] { riaperta = sessione_riaperta(archivio_, *id); })) {
        return;
    }
    if (!riaperta) {
        interazioni_.messaggi.avviso(this, titolo(), QStringLiteral("Sessione non trovata."));
        return;
    }
    const auto fonti = crea_fonti();
    const auto trovati = cerca_con_progresso(this, {*riaperta}, config_ricerca(*config_), *fonti);
    const auto trovato = trovati.empty() ? std::nullopt : trovati.front();
    const std::optional<NotaLiquidazione> nota = nota_da_risultato(*riaperta, trovato);
    Documento dopo;
    if (!riuscito([&] { dopo = riliquida(archivio_, *id, nota); })) {
        return;
    }
    QString messaggio;
    if (!trovato) {
        messaggio = QStringLiteral("Referto annullato: la giocata e' di nuovo aperta.\nNessun FT "
                                   "abbinato online — usa «A mano» oppure riprova più tardi.");
    } else if (!nota) {
        messaggio = QStringLiteral("Referto annullato: la giocata e' di nuovo aperta.\nFT trovato "
                                   "ma esito non decisivo per queste gambe — usa «A mano».");
    } else {
        const Documento& r = nota->risultato_match;
        const std::string fonte = testo_campo(r, "fonte", "");
        messaggio =
            QStringLiteral("Riliquidata via %1: %2-%3\nPnL: %4")
                .arg(fonte.empty() ? QStringLiteral("?") : q(fonte))
                .arg(static_cast<long long>(numero_o(r, "home_goals", 0, Lettura::anche_testo)))
                .arg(static_cast<long long>(numero_o(r, "away_goals", 0, Lettura::anche_testo)))
                .arg(pnl_segno(dopo));
    }
    interazioni_.messaggi.informazione(this, titolo_ritenta, messaggio);
    dopo_modifica();
}

} // namespace quillmere::portfolio
