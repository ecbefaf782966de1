#include "board/stato_tabellone.h"

#include "base/testo.h"
#include "board/filtri.h"
#include "board/inizio_vicino.h"
#include "board/profitto_senza_ricerca.h"
#include "board/ricerca_tabellone.h"
#include "feed/messaggio_surebet.h"
#include "stakes/gamba_fissa.h"

#include <algorithm>

#include <QDateTime>
#include <QElapsedTimer>

namespace quillmere::board {

namespace {

double ora_di_sistema() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::vector<std::size_t> forma(const RigaTabellone& r) {
    std::vector<std::size_t> f;
    f.reserve(r.gambe.size());
    for (const GambaRiga& g : r.gambe) {
        f.push_back(g.alternative.size());
    }
    return f;
}

bool tutte_tolte(const RigaTabellone& r) {
    return !r.gambe.empty() &&
           std::all_of(r.gambe.begin(), r.gambe.end(), [](const GambaRiga& g) { return g.tolta; });
}

} // namespace

StatoTabellone::StatoTabellone(Dipendenze dipendenze, QObject* parent)
    : QObject(parent)
    , dip_(std::move(dipendenze)) {
    if (!dip_.adesso) {
        dip_.adesso = ora_di_sistema;
    }
    const auto nessuno = []() -> const MappaSaldi& {
        static const MappaSaldi vuota;
        return vuota;
    };
    if (!dip_.saldi) {
        dip_.saldi = nessuno;
    }
    if (!dip_.massimi) {
        dip_.massimi = nessuno;
    }
    const auto nessun_book = []() -> const BookChiusi& {
        static const BookChiusi vuoto;
        return vuoto;
    };
    if (!dip_.chiusi) {
        dip_.chiusi = nessun_book;
    }
    if (!dip_.limitati) {
        dip_.limitati = nessun_book;
    }
    // A timer, not a posted call: between two batches the loop also serves the other timers,
    // the painting and the user's input.
    turno_.setSingleShot(true);
    turno_.setInterval(0);
    connect(&turno_, &QTimer::timeout, this, &StatoTabellone::smaltisci_coda);
}

const RigaTabellone* StatoTabellone::riga(const std::string& chiave) const {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return nullptr;
    }
    // The map is the board's own: a const reader only completes what the refresh left to it.
    auto& r = const_cast<RigaTabellone&>(it->second);
    if (r.ricerca_in_attesa) {
        cerca(r);
    }
    return &r;
}

const RigaTabellone* StatoTabellone::riga_senza_ricerca(const std::string& chiave) const {
    const auto it = righe_.find(chiave);
    return it == righe_.end() ? nullptr : &it->second;
}

const RigaTabellone* StatoTabellone::riga_numero(std::uint64_t numero) const {
    const auto it = per_numero_.find(numero);
    return it == per_numero_.end() ? nullptr : it->second;
}

const std::map<std::string, RigaTabellone>& StatoTabellone::righe() const {
    completa_ricerche();
    return righe_;
}

void StatoTabellone::completa_ricerche() const {
    if (!ricerche_in_attesa_) {
        return;
    }
    for (const auto& [chiave, r] : righe_) {
        if (r.ricerca_in_attesa) {
            cerca(const_cast<RigaTabellone&>(r));
        }
    }
    ricerche_in_attesa_ = false;
}

void StatoTabellone::cerca(RigaTabellone& r) {
    const RicercaInAttesa ricerca = *r.ricerca_in_attesa;
    r.ricerca_in_attesa.reset();
    r.risultato->stake = stakes::ottimizza_stakes_roi(
        r.quote_calcolo, ricerca.budget, ricerca.precisione, stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
    r.roi_ottimizzato = r.risultato->stake.migliorato;
}

bool StatoTabellone::riga_visibile(const std::string& chiave) const {
    const auto it = righe_.find(chiave);
    return it != righe_.end() && it->second.visibile;
}

void StatoTabellone::_on_nuova_surebet(const json& surebet, const QString& id_entry,
                                       bool catch_up) {
    Lotto lotto;
    apri_lotto(lotto);
    gestisci_messaggio(surebet, id_entry, catch_up, false);
    chiudi_lotto(lotto);
    Q_EMIT voce_gestita(id_entry);
}

void StatoTabellone::accoda_messaggio(const json& surebet, const QString& id_entry, bool catch_up) {
    coda_.push_back({surebet, id_entry, catch_up});
    if (!turno_.isActive()) {
        turno_.start();
    }
}

void StatoTabellone::smaltisci_coda() {
    QElapsedTimer tempo;
    tempo.start();
    Lotto lotto;
    apri_lotto(lotto);
    std::vector<QString> gestite;
    while (!coda_.empty() && (gestite.empty() || tempo.elapsed() < dip_.lavoro_per_giro_ms)) {
        MessaggioInCoda m = std::move(coda_.front());
        coda_.pop_front();
        gestisci_messaggio(m.surebet, m.id_entry, m.catch_up, false);
        gestite.push_back(std::move(m.id_entry));
    }
    chiudi_lotto(lotto);
    // Only now is every entry of the batch on the board.
    for (const QString& id : gestite) {
        Q_EMIT voce_gestita(id);
    }
    if (!coda_.empty() && !turno_.isActive()) {
        turno_.start();
    }
}

void StatoTabellone::_on_surebet_ripristinate(const json& lista) {
    if (!lista.is_array()) {
        return;
    }
    Lotto lotto;
    apri_lotto(lotto);
    for (const auto& elemento : lista) {
        if (!elemento.is_object()) {
            continue;
        }
        feed::SnapshotDiviso diviso = feed::dividi_snapshot(elemento);
        const std::string chiave = feed::chiave_riga(diviso.surebet);
        gestisci_messaggio(diviso.surebet, {}, false, true);
        if (diviso.a_rischio) {
            const json& m = *diviso.a_rischio;
            _imposta_rischio_rimozione(chiave, true, campo_o(m, "gambe_tolte", false),
                                       campo_o(m, "quote_attuali", json::object()),
                                       campo_o(m, "stato_linee", json::object()));
        }
    }
    chiudi_lotto(lotto);
}

void StatoTabellone::apri_lotto(Lotto& lotto) {
    lotto_ = &lotto;
    Q_EMIT lotto_aperto();
}

void StatoTabellone::chiudi_lotto(Lotto& lotto) {
    lotto_ = nullptr;
    std::vector<std::string> nuove;
    for (std::string& chiave : lotto.nuove) {
        // A key removed and created again within the batch is listed twice: announced once.
        if (lotto.insieme_nuove.erase(chiave) != 0 && righe_.count(chiave) != 0) {
            nuove.push_back(std::move(chiave));
        }
    }
    if (!nuove.empty()) {
        Q_EMIT righe_inserite(nuove);
    }
    conta();
    std::vector<std::string> toccate;
    for (std::string& chiave : lotto.toccate) {
        if (lotto.insieme_toccate.erase(chiave) != 0) {
            toccate.push_back(std::move(chiave));
        }
    }
    Q_EMIT lotto_chiuso(toccate);
    if (!lotto.da_notificare.empty() && dip_.notificatore != nullptr) {
        dip_.notificatore->_segnala_opportunita_insieme(lotto.da_notificare);
    }
}

void StatoTabellone::gestisci_messaggio(const json& surebet, const QString& id_entry, bool catch_up,
                                        bool ripristino) {
    // The snapshot already gave the current state; replaying old messages would notify
    // surebets that are gone.
    if (catch_up || !surebet.is_object()) {
        return;
    }
    const std::string chiave = feed::chiave_riga(surebet, id_entry.toStdString());
    switch (feed::tipo_messaggio(surebet)) {
    case feed::TipoMessaggio::rimozione:
        _rimuovi_riga(chiave);
        return;
    case feed::TipoMessaggio::a_rischio:
        _imposta_rischio_rimozione(chiave, true, campo_o(surebet, "gambe_tolte", false),
                                   campo_o(surebet, "quote_attuali", json::object()),
                                   campo_o(surebet, "stato_linee", json::object()));
        return;
    case feed::TipoMessaggio::rientro:
        _imposta_rischio_rimozione(chiave, false);
        return;
    case feed::TipoMessaggio::completa:
        break;
    }
    gestisci_completa(surebet, chiave, ripristino);
}

RigaTabellone& StatoTabellone::crea_riga(const std::string& chiave, const json& surebet,
                                         bool ripristino) {
    const double adesso = dip_.adesso();
    RigaTabellone r;
    r.numero = prossimo_numero_++;
    r.chiave = chiave;
    r.primo_avvistamento =
        numero_campo(surebet, "trovata_il", Lettura::anche_testo).value_or(adesso);
    // What the snapshot restores was there before the start: only a live arrival is new.
    r.apparsa_dal_vivo = ripristino ? 0.0 : adesso;
    RigaTabellone& nuova = righe_.emplace(chiave, std::move(r)).first->second;
    per_numero_[nuova.numero] = &nuova;
    if (lotto_ != nullptr) {
        lotto_->nuove.push_back(chiave);
        lotto_->insieme_nuove.insert(chiave);
    }
    return nuova;
}

void StatoTabellone::gestisci_completa(const json& surebet, const std::string& chiave,
                                       bool ripristino) {
    if (registra_valori_surebet(*dip_.config, surebet)) {
        Q_EMIT valori_osservati();
    }
    auto it = righe_.find(chiave);
    const bool nuova = it == righe_.end();
    RigaTabellone& r = nuova ? crea_riga(chiave, surebet, ripristino) : it->second;
    r.surebet = surebet;
    registra_conferme(r.conferme_quota, surebet, dip_.adesso(), ripristino);
    r.surebet_cambiata = true;
    r.da_decodificare = true;
    ricalcola_e_annuncia(r);
    notifica_se_nuova(r, nuova, ripristino);
}

void StatoTabellone::notifica_se_nuova(const RigaTabellone& r, bool nuova, bool ripristino) {
    if (dip_.notificatore == nullptr) {
        return;
    }
    const double cooldown = numero_campo(*dip_.config, "cooldown_locale_secondi").value_or(120.0);
    const OpportunitaVista vista{r.chiave, nuova, ripristino, r.passa_filtri};
    if (!dip_.notificatore->ammetti(vista, dip_.adesso(), cooldown)) {
        return;
    }
    if (lotto_ != nullptr) {
        lotto_->da_notificare.push_back(r.surebet);
    } else {
        dip_.notificatore->_segnala_opportunita(r.surebet);
    }
}

void StatoTabellone::_imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                                const json& gambe_tolte, const json& quote_attuali,
                                                const json& stato_linee) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    RigaTabellone& r = it->second;
    if (a_rischio) {
        applica_rischio(r, gambe_tolte, quote_attuali, stato_linee);
    } else {
        r.a_rischio = false;
        r.gambe_tolte.reset();
    }
    r.da_decodificare = true;
    ricalcola_e_annuncia(r);
}

void StatoTabellone::applica_rischio(RigaTabellone& r, const json& gambe_tolte,
                                     const json& quote_attuali, const json& stato_linee) {
    r.a_rischio = true;
    json in_vigore = gambe_tolte;
    json& surebet = r.surebet;
    const json& gambe = array_campo(surebet, "gambe");
    const bool con_alternative = std::any_of(gambe.begin(), gambe.end(), [](const json& g) {
        return !array_campo(g, "alternative").empty();
    });
    const bool con_quote = quote_attuali.is_object() && !quote_attuali.empty();
    const bool con_dati = con_quote || (stato_linee.is_object() && !stato_linee.empty());
    if (surebet.is_object() && (con_dati || con_alternative)) {
        in_vigore = _promuovi_alternative_se_serve(
            surebet, gambe_tolte, quote_attuali, stato_linee, dip_.saldi(),
            vero_campo(*dip_.config, "preferisci_book_conti", true));
    } else if (con_quote && surebet.contains("gambe") && surebet["gambe"].is_array()) {
        for (auto& g : surebet["gambe"]) {
            const auto q = numero_campo(quote_attuali, testo_campo(g, "bookmaker"));
            if (q && *q != 0.0) {
                g["quota"] = *q;
            }
        }
    }
    r.gambe_tolte = std::move(in_vigore);
    r.surebet_cambiata = true;
}

void StatoTabellone::_rimuovi_riga(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    const bool annunciata = lotto_ == nullptr || lotto_->insieme_nuove.count(chiave) == 0;
    if (annunciata) {
        Q_EMIT riga_in_rimozione(chiave);
    }
    if (dip_.notificatore != nullptr) {
        dip_.notificatore->dimentica(chiave);
    }
    per_numero_.erase(it->second.numero);
    conteggio_ -= it->second.visibile ? 1 : 0;
    righe_.erase(it);
    if (lotto_ != nullptr) {
        // Its key stays in the batch's lists, looked up when the batch ends.
        lotto_->insieme_nuove.erase(chiave);
        lotto_->insieme_toccate.erase(chiave);
    } else {
        conta();
    }
}

StatoTabellone::Impostazioni StatoTabellone::impostazioni() const {
    const json& config = *dip_.config;
    Impostazioni i;
    i.preferenza = vero_campo(config, "preferisci_book_conti", true);
    i.budget = numero_campo(config, "budget").value_or(100.0);
    i.protezione = vero_campo(config, "protezione_puntate_attiva", true);
    i.precisione = numero_campo(config, "precisione_stake_euro")
                       .value_or(stakes::PRECISIONE_STAKE_EURO_DEFAULT);
    i.soglia_profitto = soglia_profitto_minimo(config);
    i.solo_inizio_vicino = vero_campo(config, "solo_inizio_vicino");
    i.solo_conti_attivi = vero_campo(config, "solo_conti_attivi");
    i.eta_massima_s = eta_massima_quote_secondi(config);
    return i;
}

bool StatoTabellone::filtri_surebet(RigaTabellone& r, bool decodificata) {
    // A decode follows every change of the stored surebet.
    if (decodificata || r.filtri_generazione != generazione_filtri_) {
        r.passa_filtri_surebet = passa_filtri_surebet(r.surebet, *dip_.config);
        r.filtri_generazione = generazione_filtri_;
    }
    return r.passa_filtri_surebet;
}

bool StatoTabellone::aggiorna(RigaTabellone& r, const Impostazioni& imp, double adesso) {
    const MappaSaldi& saldi = dip_.saldi();
    bool decodificare = r.da_decodificare || !r.risultato;
    const BookChiusi& chiusi = dip_.chiusi();
    if (imp.preferenza &&
        (r.surebet_cambiata || r.saldi_preferenza != saldi || r.chiusi_preferenza != chiusi)) {
        _applica_preferenza_conti_alle_gambe(r.surebet, saldi, true);
        evita_conti_chiusi(r.surebet, chiusi, saldi);
        r.chiusi_preferenza = chiusi;
        r.surebet_cambiata = false;
        r.saldi_preferenza = saldi;
        decodificare = true;
    }
    if (!r.quote_manuali.empty()) {
        pulisci_quote_manuali(r.quote_manuali, r.surebet);
    }
    decodificare = decodificare || r.decodifica_protezione != imp.protezione ||
                   r.decodifica_quote_manuali != r.quote_manuali ||
                   r.decodifica_commissioni != commissioni_config(*dip_.config);
    bool forma_cambiata = false;
    if (decodificare) {
        const std::vector<std::size_t> prima = forma(r);
        decodifica_riga(r, adesso, *dip_.config, imp.protezione);
        forma_cambiata = prima != forma(r);
        r.da_decodificare = false;
        r.decodifica_protezione = imp.protezione;
        r.decodifica_quote_manuali = r.quote_manuali;
    }
    double budget = imp.budget;
    if (imp.protezione && r.importo_massimo && *r.importo_massimo != 0.0) {
        budget = std::min(budget, *r.importo_massimo);
    }
    r.ricerca_in_attesa.reset();
    std::optional<bool> profitto_noto;
    stakes::RisultatoStake& stake = r.risultato->stake;
    const bool con_massimi = massimi_delle_gambe(r);
    if (r.stake_fisso && r.stake_fisso->indice >= r.quote_calcolo.size()) {
        r.stake_fisso.reset();
    }
    r.stake_fisso_usato = r.stake_fisso;
    if (r.stake_fisso) {
        stake = stakes::ottimizza_con_gamba_fissa(r.quote_calcolo, r.stake_fisso->indice,
                                                  r.stake_fisso->stake, imp.precisione,
                                                  stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
        profitto_noto = passa_soglia_profitto(stake.profitto_reale_pct, imp.soglia_profitto);
    } else if (imp.rimanda_ricerca && !decodificare && !con_massimi) {
        stake = stakes::ricalcola_per_budget(r.quote_calcolo, budget, imp.precisione);
        profitto_noto = profitto_noto_senza_ricerca(stake, r.quote_calcolo, imp.soglia_profitto);
    }
    if (r.stake_fisso) {
        // Worked out above.
    } else if (profitto_noto) {
        r.ricerca_in_attesa = RicercaInAttesa{budget, imp.precisione};
        ricerche_in_attesa_ = true;
    } else {
        stake = stakes::ottimizza_stakes_roi(r.quote_calcolo, budget, imp.precisione,
                                             stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
        if (con_massimi) {
            rispetta_massimi(r, imp.precisione);
        }
    }
    r.roi_ottimizzato = stake.migliorato;
    // Asked even when the row is hidden anyway: its memory must follow the surebet.
    const bool filtri = filtri_surebet(r, decodificare);
    const bool profitto = profitto_noto.value_or(
        passa_soglia_profitto(stake.profitto_reale_pct, imp.soglia_profitto));
    const bool prima = r.visibile;
    r.quote_vecchie = quote_vecchie(r, imp.eta_massima_s, adesso);
    r.passa_filtri = !r.quote_vecchie && !tutte_tolte(r) && !r.nascosta_a_mano && profitto &&
                     filtri && (r.inizio_vicino || !imp.solo_inizio_vicino) &&
                     (!imp.solo_conti_attivi || su_conti_attivi(r));
    r.visibile = r.passa_filtri && corrisponde_ricerca(r, ricerca_);
    conteggio_ += static_cast<int>(r.visibile) - static_cast<int>(prima);
    return forma_cambiata;
}

bool StatoTabellone::quote_vecchie(const RigaTabellone& r, double eta_massima_s,
                                   double adesso) const {
    if (eta_massima_s <= 0.0) {
        return false;
    }
    // A lower bound from the snapshot already older than the limit is older still.
    const auto eta = eta_gamba_piu_vecchia(r.conferme_quota, r.surebet, adesso);
    return eta && eta->secondi > eta_massima_s;
}

bool StatoTabellone::su_conti_attivi(const RigaTabellone& r) const {
    const MappaSaldi& saldi = dip_.saldi();
    const BookChiusi& chiusi = dip_.chiusi();
    const BookChiusi& limitati = dip_.limitati();
    return std::all_of(r.gambe.begin(), r.gambe.end(), [&](const GambaRiga& g) {
        return saldi.count(g.bookmaker) != 0 && chiusi.count(g.bookmaker) == 0 &&
               limitati.count(g.bookmaker) == 0;
    });
}

bool StatoTabellone::massimi_delle_gambe(RigaTabellone& r) const {
    r.massimi_gambe.clear();
    r.gambe_limitate.clear();
    if (const BookChiusi& limitati = dip_.limitati(); !limitati.empty()) {
        for (std::size_t i = 0; i < r.gambe.size(); ++i) {
            if (limitati.count(r.gambe[i].bookmaker) != 0) {
                r.gambe_limitate.insert(i);
            }
        }
    }
    const MappaSaldi& massimi = dip_.massimi();
    if (massimi.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < r.gambe.size(); ++i) {
        if (const auto it = massimi.find(r.gambe[i].bookmaker); it != massimi.end()) {
            r.massimi_gambe[i] = it->second;
        }
    }
    return !r.massimi_gambe.empty();
}

void StatoTabellone::rispetta_massimi(RigaTabellone& r, double precisione) {
    stakes::RisultatoStake& stake = r.risultato->stake;
    // The leg its maximum cuts most is held there; the others follow it down.
    std::optional<StakeFissoRiga> fisso;
    double rapporto = 1.0;
    for (const auto& [i, massimo] : r.massimi_gambe) {
        if (i >= stake.gambe.size() || !(stake.gambe[i].stake > massimo + 1e-9)) {
            continue;
        }
        const double q = massimo / stake.gambe[i].stake;
        if (!fisso || q < rapporto) {
            fisso = StakeFissoRiga{i, massimo};
            rapporto = q;
        }
    }
    if (!fisso) {
        return;
    }
    stake = stakes::ottimizza_con_gamba_fissa(r.quote_calcolo, fisso->indice, fisso->stake,
                                              precisione, stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
    r.stake_fisso_usato = fisso;
}

void StatoTabellone::imposta_stake_fisso(const std::string& chiave,
                                         std::optional<StakeFissoRiga> fisso) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    it->second.stake_fisso = fisso;
    _aggiorna_riga(chiave);
}

void StatoTabellone::ricalcola_e_annuncia(RigaTabellone& r) {
    const json filtri = impostazioni_filtri_surebet(*dip_.config);
    if (filtri != filtri_visti_) {
        filtri_visti_ = filtri;
        ++generazione_filtri_;
    }
    const bool forma_cambiata = aggiorna(r, impostazioni(), dip_.adesso());
    if (lotto_ != nullptr) {
        if (lotto_->insieme_toccate.insert(r.chiave).second) {
            lotto_->toccate.push_back(r.chiave);
        }
        // A row the batch created is announced whole at its end.
        if (lotto_->insieme_nuove.count(r.chiave) != 0) {
            return;
        }
    }
    Q_EMIT riga_cambiata(r.chiave, forma_cambiata);
    if (lotto_ == nullptr) {
        conta();
    }
}

void StatoTabellone::_aggiorna_riga(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it != righe_.end()) {
        ricalcola_e_annuncia(it->second);
        if (lotto_ == nullptr) {
            Q_EMIT lotto_chiuso({chiave});
        }
    }
}

void StatoTabellone::_ricalcola_e_rifiltra_tutto() {
    const json filtri = impostazioni_filtri_surebet(*dip_.config);
    if (filtri != filtri_visti_) {
        filtri_visti_ = filtri;
        ++generazione_filtri_;
    }
    Impostazioni imp = impostazioni();
    imp.rimanda_ricerca = true;
    const double adesso = dip_.adesso();
    std::vector<std::string> visibilita;
    for (auto& [chiave, r] : righe_) {
        const bool prima = r.visibile;
        aggiorna(r, imp, adesso);
        if (r.visibile != prima) {
            visibilita.push_back(chiave);
        }
    }
    Q_EMIT righe_tutte_cambiate(visibilita);
    conta();
}

void StatoTabellone::imposta_ricerca(const QString& testo) {
    std::string ago = piega_per_ricerca(rifila(testo)).toStdString();
    if (ago == ricerca_) {
        return;
    }
    ricerca_ = std::move(ago);
    // Only the search changed: the filters' answer and the stakes stand.
    std::vector<std::string> visibilita;
    for (auto& [chiave, r] : righe_) {
        const bool ora = r.passa_filtri && corrisponde_ricerca(r, ricerca_);
        if (ora != r.visibile) {
            r.visibile = ora;
            conteggio_ += ora ? 1 : -1;
            visibilita.push_back(chiave);
        }
    }
    Q_EMIT righe_tutte_cambiate(visibilita);
    conta();
}

void StatoTabellone::aggiorna_inizi_vicini() {
    const double adesso = dip_.adesso();
    const double eta_massima_s = eta_massima_quote_secondi(*dip_.config);
    std::vector<std::string> cambiate;
    for (auto& [chiave, r] : righe_) {
        if (inizia_entro(r.inizio_epoca, adesso, *dip_.config) != r.inizio_vicino) {
            r.da_decodificare = true;
            cambiate.push_back(chiave);
        } else if (quote_vecchie(r, eta_massima_s, adesso) != r.quote_vecchie) {
            cambiate.push_back(chiave);
        }
    }
    if (cambiate.empty()) {
        return;
    }
    for (const std::string& chiave : cambiate) {
        ricalcola_e_annuncia(righe_.at(chiave));
    }
    conta();
    Q_EMIT lotto_chiuso(cambiate);
}

void StatoTabellone::nascondi_a_mano(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    it->second.nascosta_a_mano = true;
    conteggio_ -= it->second.visibile ? 1 : 0;
    it->second.visibile = false;
    it->second.passa_filtri = false;
    Q_EMIT riga_cambiata(chiave, false);
    conta();
}

void StatoTabellone::_mostra_nascoste() {
    for (auto& [chiave, r] : righe_) {
        r.nascosta_a_mano = false;
    }
    _ricalcola_e_rifiltra_tutto();
}

void StatoTabellone::dimentica_variazioni() {
    for (auto& [chiave, r] : righe_) {
        r.variazioni_quota.clear();
        r.da_decodificare = true;
    }
}

void StatoTabellone::imposta_quota_manuale(const std::string& chiave, int indice,
                                           std::optional<double> valore) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    RigaTabellone& r = it->second;
    if (valore) {
        applica_quota_manuale(r.quote_manuali, indice, *valore, quota_stream(r.surebet, indice));
    } else {
        r.quote_manuali.erase(indice);
    }
    _aggiorna_riga(chiave);
}

void StatoTabellone::ripristina_quote_manuali(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end() || it->second.quote_manuali.empty()) {
        return;
    }
    it->second.quote_manuali.clear();
    _aggiorna_riga(chiave);
}

void StatoTabellone::conta() {
    // Kept as rows change visibility: counting would walk every row for each message.
    Q_EMIT conteggio_cambiato(conteggio_);
}

} // namespace quillmere::board
