#include "portfolio/quote_chiusura.h"

#include "base/campi_json.h"
#include "base/log.h"
#include "base/testo.h"
#include "portfolio/archivio.h"
#include "portfolio/statistiche.h"

namespace quillmere::portfolio {

namespace {

constexpr auto VALIDITA_ELENCO = std::chrono::seconds(60);

std::optional<base::Istante> inizio_evento(const Documento& sessione) {
    // As the settlement reads it: a start without offset is UTC.
    const std::string testo = testo_campo(sessione, "commence_time", "");
    return base::istante_da_iso(rifila(testo), base::SenzaOffset::utc);
}

std::string rifilato(const Documento& record, std::string_view chiave) {
    return std::string(rifila(testo_campo(record, chiave, "")));
}

} // namespace

bool annota_quota_chiusura(Documento& documento, std::string_view surebet_id,
                           std::string_view esito, std::string_view bookmaker, double quota,
                           base::Istante quando) {
    if (!(quota >= 1.0) || surebet_id.empty()) {
        return false;
    }
    bool cambiato = false;
    auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return false;
    }
    for (auto& s : *it) {
        if (testo_campo(s, "surebet_id", "") != surebet_id ||
            !stato_aperto(testo_campo(s, "stato", ""))) {
            continue;
        }
        const auto inizio = inizio_evento(s);
        if (!inizio || quando >= *inizio) {
            continue;
        }
        auto g = s.find("gambe");
        if (g == s.end() || !g->is_array()) {
            continue;
        }
        for (auto& gamba : *g) {
            if (testo_campo(gamba, "stato", "") != GAMBA_PIAZZATA ||
                rifilato(gamba, "esito") != esito || rifilato(gamba, "bookmaker") != bookmaker) {
                continue;
            }
            const auto prima = numero_campo(gamba, CHIAVE_QUOTA_CHIUSURA);
            if (!prima || *prima != quota) {
                gamba[CHIAVE_QUOTA_CHIUSURA] = quota;
                cambiato = true;
            }
        }
    }
    return cambiato;
}

void OsservatoreQuoteChiusura::aggiorna_elenco() {
    const auto ora = Orologio::now();
    if (letto_il_ && ora - *letto_il_ < VALIDITA_ELENCO) {
        return;
    }
    letto_il_ = ora;
    da_seguire_.clear();
    // Shared with the store: a large portfolio is neither parsed again nor copied while its
    // file is unchanged.
    std::shared_ptr<const Documento> documento;
    try {
        documento = archivio_.carica_condivisa();
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] quote di chiusura: ") + e.what());
        return;
    }
    for (const auto& s : array_campo(*documento, "sessioni")) {
        const std::string surebet = testo_campo(s, "surebet_id", "");
        const auto inizio = inizio_evento(s);
        if (surebet.empty() || !inizio || !stato_aperto(testo_campo(s, "stato", ""))) {
            continue;
        }
        for (const auto& g : array_campo(s, "gambe")) {
            if (testo_campo(g, "stato", "") == GAMBA_PIAZZATA) {
                da_seguire_[surebet].push_back({rifilato(g, "esito"), rifilato(g, "bookmaker"),
                                                *inizio, numero_campo(g, CHIAVE_QUOTA_CHIUSURA)});
            }
        }
    }
}

void OsservatoreQuoteChiusura::osserva_messaggio(const Documento& surebet, base::Istante ora) {
    const std::string id = testo_campo(surebet, "id", "");
    if (id.empty()) {
        return;
    }
    aggiorna_elenco();
    if (da_seguire_.find(id) == da_seguire_.end()) {
        return;
    }
    std::vector<Prezzo> prezzi;
    for (const auto& g : array_campo(surebet, "gambe")) {
        const std::string esito = rifilato(g, "esito");
        const auto quota = numero_campo(g, "quota");
        if (quota) {
            prezzi.push_back({esito, rifilato(g, "bookmaker"), *quota});
        }
        for (const auto& a : array_campo(g, "alternative")) {
            const auto q = numero_campo(a, "quota");
            if ((q || quota) && !vero_campo(a, "tolta")) {
                prezzi.push_back({esito, rifilato(a, "bookmaker"), q ? *q : *quota});
            }
        }
    }
    for (const auto& [esito, linee] : oggetto_campo(surebet, "stato_linee").items()) {
        for (const auto& l : linee.is_array() ? linee : Documento::array()) {
            if (const auto q = numero_campo(l, "quota"); q && *q > 0) {
                prezzi.push_back({std::string(rifila(esito)), rifilato(l, "bookmaker"), *q});
            }
        }
    }
    applica(id, prezzi, ora);
}

void OsservatoreQuoteChiusura::osserva(std::string_view surebet_id, std::string_view esito,
                                       std::string_view bookmaker, double quota,
                                       base::Istante quando) {
    aggiorna_elenco();
    const std::string id(surebet_id);
    if (da_seguire_.find(id) != da_seguire_.end()) {
        applica(id, {{std::string(esito), std::string(bookmaker), quota}}, quando);
    }
}

void OsservatoreQuoteChiusura::applica(const std::string& surebet_id,
                                       const std::vector<Prezzo>& prezzi, base::Istante quando) {
    std::vector<Prezzo> nuovi;
    for (Gamba& g : da_seguire_[surebet_id]) {
        for (const Prezzo& p : prezzi) {
            if (p.esito == g.esito && p.bookmaker == g.bookmaker && quando < g.inizio &&
                g.ultima != p.quota) {
                g.ultima = p.quota;
                nuovi.push_back(p);
            }
        }
    }
    if (nuovi.empty()) {
        return;
    }
    try {
        archivio_.aggiornamento_bloccato_se([&](Documento& d) {
            bool cambiato = false;
            for (const Prezzo& p : nuovi) {
                cambiato =
                    annota_quota_chiusura(d, surebet_id, p.esito, p.bookmaker, p.quota, quando) ||
                    cambiato;
            }
            return cambiato;
        });
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] quota di chiusura non salvata: ") + e.what());
        invalida();
    }
}

} // namespace quillmere::portfolio
