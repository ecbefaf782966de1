#include "support/portafoglio_generato.h"

#include "portfolio/vornic_portafoglio.h"
#include "support/surebet_prova.h"

#include <algorithm>
#include <random>

namespace quillmere::test {

namespace pf = quillmere::portfolio;

namespace {

const std::vector<std::string> BOOK = {"snai", "sisal", "eurobet", "bet365"};
const std::vector<std::string> SPORT = {"Calcio - Serie A", "Calcio - Premier League",
                                        "Tennis - ATP Roma", "Basket", ""};
const std::vector<std::string> MERCATI = {"Testa a testa", "1X2", "Under/Over 2.5"};

struct Generatore {
    std::mt19937 caso;
    int tra(int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso); }
    bool uno_su(int n) { return tra(1, n) == 1; }

    // A stake that makes no exact tie at the cent with either odds.
    std::int64_t stake(std::int64_t quota, std::int64_t alert) {
        for (;;) {
            const std::int64_t s = tra(200, 20000);
            if ((s * quota) % 1000 != 500 && (s * alert) % 1000 != 500) {
                return s;
            }
        }
    }
};

pf::Documento* sessione(pf::Documento& d, const std::string& id) {
    for (auto& s : d["sessioni"]) {
        if (s["id"] == id) {
            return &s;
        }
    }
    return nullptr;
}

GambaGenerata& segna(pf::Documento& d, SessioneGenerata& m, const pf::Documento& surebet,
                     Generatore& g, const std::string& esito, const std::string& book,
                     std::int64_t alert) {
    GambaGenerata gamba;
    gamba.esito = esito;
    gamba.bookmaker = book;
    gamba.alert_millesimi = alert;
    gamba.quota_millesimi = std::max<std::int64_t>(1010, (alert > 0 ? alert : 2500) - g.tra(0, 60));
    gamba.stake_centesimi = g.stake(gamba.quota_millesimi, alert);
    const pf::Documento s = pf::segna_giocata(
        d, {.surebet = surebet,
            .esito = esito,
            .bookmaker = book,
            .quota_giocata = static_cast<double>(gamba.quota_millesimi) / 1000.0,
            .stake = static_cast<double>(gamba.stake_centesimi) / 100.0,
            .quota_alert = alert > 0 ? std::optional<double>(static_cast<double>(alert) / 1000.0)
                                     : std::nullopt});
    m.id = s["id"];
    for (const auto& l : s["gambe"]) {
        const bool nota = std::any_of(m.gambe.begin(), m.gambe.end(),
                                      [&](const GambaGenerata& x) { return x.id == l["id"]; });
        if (!nota && l["stato"] == "piazzata" && l["esito"] == esito) {
            gamba.id = l["id"];
        }
    }
    m.gambe.push_back(gamba);
    return m.gambe.back();
}

void liquida(pf::Documento& d, SessioneGenerata& m, Generatore& g) {
    const std::string vincente =
        m.esiti[static_cast<std::size_t>(g.tra(0, static_cast<int>(m.esiti.size()) - 1))];
    pf::InsiemeEsiti rimborsati;
    if (g.uno_su(6)) {
        rimborsati.insert(
            m.esiti[static_cast<std::size_t>(g.tra(0, static_cast<int>(m.esiti.size()) - 1))]);
    }
    pf::liquida_sessione(d, m.id, {vincente}, pf::Documento(), rimborsati);
    for (GambaGenerata& x : m.gambe) {
        x.rimborsata = rimborsati.count(x.esito) > 0;
        x.vinta = !x.rimborsata && x.esito == vincente;
    }
    m.liquidata = true;
}

SessioneGenerata una_sessione(pf::Documento& d, Generatore& g, int i) {
    SessioneGenerata m;
    m.sport = SPORT[static_cast<std::size_t>(g.tra(0, static_cast<int>(SPORT.size()) - 1))];
    m.mercato = MERCATI[static_cast<std::size_t>(g.tra(0, static_cast<int>(MERCATI.size()) - 1))];
    m.esiti =
        g.uno_su(3) ? std::vector<std::string>{"1", "X", "2"} : std::vector<std::string>{"1", "2"};
    SurebetProva sp{.id = "sb" + std::to_string(i),
                    .match = "Squadra " + std::to_string(i) + " - Ospite",
                    .sport = m.sport.empty() ? std::nullopt : std::optional<std::string>(m.sport),
                    .mercato = "m",
                    .mercato_etichetta = m.mercato,
                    .gambe = {}};
    std::vector<std::int64_t> alert;
    for (const std::string& e : m.esiti) {
        alert.push_back(g.uno_su(9) ? 0 : g.tra(1500, 4200));
        sp.gambe.push_back({e, BOOK[static_cast<std::size_t>(g.tra(0, 3))],
                            static_cast<double>(alert.back()) / 1000.0});
    }
    const pf::Documento surebet = surebet_prova(sp);
    for (std::size_t k = 0; k < m.esiti.size(); ++k) {
        segna(d, m, surebet, g, m.esiti[k], sp.gambe[k].bookmaker, alert[k]);
    }
    if (g.uno_su(5)) {
        // A double: the first outcome once more on another bookmaker.
        segna(d, m, surebet, g, m.esiti[0], BOOK[static_cast<std::size_t>(g.tra(0, 3))], alert[0]);
    }
    if (g.uno_su(5)) {
        GambaGenerata& x = m.gambe.front();
        x.bookmaker = BOOK[static_cast<std::size_t>(g.tra(0, 3))];
        x.stake_centesimi = g.stake(x.quota_millesimi, x.alert_millesimi);
        pf::modifica_gamba(
            d, m.id, x.id,
            {.bookmaker = x.bookmaker, .stake = static_cast<double>(x.stake_centesimi) / 100.0});
    }
    for (GambaGenerata& x : m.gambe) {
        if (g.uno_su(2)) {
            x.chiusura_millesimi =
                std::max<std::int64_t>(1010, x.quota_millesimi + g.tra(-120, 120));
            for (auto& l : (*sessione(d, m.id))["gambe"]) {
                if (l["id"] == x.id) {
                    l[pf::CHIAVE_QUOTA_CHIUSURA] =
                        static_cast<double>(x.chiusura_millesimi) / 1000.0;
                }
            }
        }
    }
    if (g.uno_su(5)) {
        return m;
    }
    liquida(d, m, g);
    if (g.uno_su(4)) {
        // A reversal, then settled again or left open.
        pf::annulla_liquidazione(d, m.id);
        m.liquidata = false;
        for (GambaGenerata& x : m.gambe) {
            x.vinta = x.rimborsata = false;
        }
        if (g.uno_su(3)) {
            return m;
        }
        liquida(d, m, g);
    }
    if (g.uno_su(6) && m.gambe.size() > 1) {
        const std::size_t k =
            static_cast<std::size_t>(g.tra(0, static_cast<int>(m.gambe.size()) - 1));
        pf::elimina_gamba(d, m.id, m.gambe[k].id);
        m.gambe.erase(m.gambe.begin() + static_cast<std::ptrdiff_t>(k));
        m.esiti.clear();
        for (const GambaGenerata& x : m.gambe) {
            if (std::find(m.esiti.begin(), m.esiti.end(), x.esito) == m.esiti.end()) {
                m.esiti.push_back(x.esito);
            }
        }
    }
    const int mese = g.tra(1, 4);
    m.giorno = g.tra(1, 28);
    char testo[32];
    std::snprintf(testo, sizeof testo, "2026-%02d-%02dT12:00:00", mese, m.giorno);
    m.mese = std::string(testo, 7);
    (*sessione(d, m.id))["liquidata_il"] = testo;
    return m;
}

} // namespace

PortafoglioGenerato genera_portafoglio(unsigned seme, int sessioni) {
    PortafoglioGenerato r;
    r.documento = pf::documento_vuoto();
    Generatore g{std::mt19937(seme)};
    for (const std::string& b : BOOK) {
        pf::regola_disponibile(r.documento, b, 500.0, "iniziale", "deposito");
    }
    for (int i = 0; i < sessioni; ++i) {
        r.sessioni.push_back(una_sessione(r.documento, g, i));
    }
    return r;
}

} // namespace quillmere::test
