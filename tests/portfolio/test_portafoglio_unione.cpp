// The three-way merge of two devices' portfolios: every case starts from one base, changes
// a copy on each side with the portfolio's own operations, merges, and checks the balances
// against the movements and against what each side did.

#include "portfolio/vornic_portafoglio.h"
#include "support/surebet_prova.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace quillmere::portfolio;

namespace {

using Modifica = std::function<void(Documento&)>;
using Saldi = std::map<std::string, double>;

const Documento SUREBET = quillmere::test::surebet_prova(
    {.id = "sb1", .match = "Alfa - Beta", .gambe = {{"1", "A", 2.1}, {"2", "B", 2.05}}});

void deposita(Documento& d, const char* book, double importo) {
    regola_disponibile(d, book, importo, "manuale da Conti", importo > 0 ? "deposito" : "prelievo");
}

void segna(Documento& d, const char* esito, const char* book, double quota, double stake) {
    segna_giocata(d, {.surebet = SUREBET,
                      .esito = esito,
                      .bookmaker = book,
                      .quota_giocata = quota,
                      .stake = stake});
}

std::string id_sessione(const Documento& d) {
    return sessione_per_surebet(d, "sb1")
               ? (*sessione_per_surebet(d, "sb1"))["id"].get<std::string>()
               : d["sessioni"].back()["id"].get<std::string>();
}

std::string id_gamba(const Documento& d, const char* esito) {
    for (const auto& s : d["sessioni"]) {
        for (const auto& g : s["gambe"]) {
            if (g["esito"] == esito) {
                return g["id"].get<std::string>();
            }
        }
    }
    return {};
}

// 100 on A and on B.
void base_conti(Documento& d) {
    deposita(d, "A", 100.0);
    deposita(d, "B", 100.0);
}

// Both outcomes placed: "1" 10 at 2.10 on A, "2" 10 at 2.05 on B.
void base_con_sessione(Documento& d) {
    base_conti(d);
    segna(d, "1", "A", 2.1, 10.0);
    segna(d, "2", "B", 2.05, 10.0);
}

void liquida(Documento& d, const char* vincente) {
    liquida_sessione(d, id_sessione(d), {vincente});
}

void correggi_stake(Documento& d, const char* esito, double stake) {
    modifica_gamba(d, id_sessione(d), id_gamba(d, esito), {.stake = stake});
}

void elimina(Documento& d) {
    elimina_sessione(d, id_sessione(d));
}

struct Caso {
    const char* nome;
    Modifica base;
    Modifica locale;
    Modifica remoto;
    Saldi saldi;
    // Whose copy was kept, for each conflict the user must be told of.
    std::vector<Lato> conflitti = {};
};

const Caso CASI[] = {
    {"depositi su conti diversi",
     base_conti,
     [](Documento& d) { deposita(d, "A", 50.0); },
     [](Documento& d) { deposita(d, "B", 30.0); },
     {{"A", 150.0}, {"B", 130.0}}},
    {"depositi sullo stesso conto",
     base_conti,
     [](Documento& d) { deposita(d, "A", 50.0); },
     [](Documento& d) { deposita(d, "A", 30.25); },
     {{"A", 180.25}, {"B", 100.0}}},
    {"prelievo e deposito sullo stesso conto",
     base_conti,
     [](Documento& d) { deposita(d, "A", -99.99); },
     [](Documento& d) { deposita(d, "A", 0.01); },
     {{"A", 0.02}, {"B", 100.0}}},
    {"giocata su un lato, deposito sull'altro",
     base_conti,
     [](Documento& d) { segna(d, "1", "A", 2.1, 10.0); },
     [](Documento& d) { deposita(d, "A", 20.0); },
     {{"A", 110.0}, {"B", 100.0}}},
    {"gambe diverse della stessa sessione",
     [](Documento& d) {
         base_conti(d);
         segna(d, "1", "A", 2.1, 10.0);
     },
     [](Documento& d) { segna(d, "2", "B", 2.05, 12.0); },
     [](Documento& d) { segna(d, "1", "C", 2.2, 5.0); },
     {{"A", 90.0}, {"B", 88.0}, {"C", -5.0}}},
    {"liquidazione locale, modifica di gamba remota",
     base_con_sessione,
     [](Documento& d) { liquida(d, "1"); },
     [](Documento& d) { correggi_stake(d, "2", 12.0); },
     {{"A", 90.0}, {"B", 88.0}},
     {Lato::remoto}},
    {"modifica di gamba locale, liquidazione remota",
     base_con_sessione,
     [](Documento& d) { correggi_stake(d, "2", 12.0); },
     [](Documento& d) { liquida(d, "1"); },
     {{"A", 111.0}, {"B", 90.0}},
     {Lato::remoto}},
    {"stessa sessione liquidata allo stesso modo",
     base_con_sessione,
     [](Documento& d) { liquida(d, "1"); },
     [](Documento& d) { liquida(d, "1"); },
     {{"A", 111.0}, {"B", 90.0}}},
    {"stessa liquidazione in momenti diversi",
     base_con_sessione,
     [](Documento& d) { liquida(d, "1"); },
     [](Documento& d) {
         liquida(d, "1");
         d["sessioni"][0]["liquidata_il"] = "2026-08-09T23:00:00+02:00";
         d["movimenti"].back()["ts"] = "2026-08-09T23:00:00+02:00";
     },
     {{"A", 111.0}, {"B", 90.0}}},
    {"stessa sessione liquidata in modo diverso",
     base_con_sessione,
     [](Documento& d) { liquida(d, "1"); },
     [](Documento& d) { liquida(d, "2"); },
     {{"A", 90.0}, {"B", 110.5}},
     {Lato::remoto}},
    {"eliminata in locale, modificata in remoto",
     base_con_sessione,
     elimina,
     [](Documento& d) { correggi_stake(d, "1", 15.0); },
     {{"A", 85.0}, {"B", 90.0}},
     {Lato::remoto}},
    {"modificata in locale, eliminata in remoto",
     base_con_sessione,
     [](Documento& d) { correggi_stake(d, "1", 15.0); },
     elimina,
     {{"A", 85.0}, {"B", 90.0}},
     {Lato::locale}},
    {"eliminata su un lato, deposito sull'altro",
     base_con_sessione,
     elimina,
     [](Documento& d) { deposita(d, "B", 5.0); },
     {{"A", 100.0}, {"B", 105.0}}},
    {"eliminata su entrambi", base_con_sessione, elimina, elimina, {{"A", 100.0}, {"B", 100.0}}},
    {"un conto nuovo su ogni lato",
     base_conti,
     [](Documento& d) {
         deposita(d, "C", 40.0);
         deposita(d, "E", 1.5);
     },
     [](Documento& d) {
         deposita(d, "D", 25.0);
         deposita(d, "E", 2.25);
     },
     {{"A", 100.0}, {"B", 100.0}, {"C", 40.0}, {"D", 25.0}, {"E", 3.75}}},
    {"conto eliminato da un lato e cambiato dall'altro",
     [](Documento& d) {
         base_conti(d);
         deposita(d, "Z", 5.0);
     },
     [](Documento& d) { elimina_conto(d, "Z"); },
     [](Documento& d) { deposita(d, "Z", 7.0); },
     {{"A", 100.0}, {"B", 100.0}, {"Z", 12.0}}},
    {"conto eliminato da un lato e lasciato dall'altro",
     [](Documento& d) {
         base_conti(d);
         deposita(d, "Z", 5.0);
     },
     [](Documento& d) { deposita(d, "A", 1.0); },
     [](Documento& d) { elimina_conto(d, "Z"); },
     {{"A", 101.0}, {"B", 100.0}}},
};

struct Copie {
    Documento base, locale, remoto;
};

Copie prepara(const Caso& c) {
    Copie copie{documento_vuoto(), {}, {}};
    c.base(copie.base);
    copie.locale = copie.base;
    copie.remoto = copie.base;
    c.locale(copie.locale);
    c.remoto(copie.remoto);
    return copie;
}

std::set<std::string> id_movimenti(const Documento& d) {
    std::set<std::string> ids;
    for (const auto& m : d["movimenti"]) {
        ids.insert(m["id"].get<std::string>());
    }
    return ids;
}

// A movement without its id and time: the same settlement made on two devices.
std::string impronta(Documento m) {
    m.erase("id");
    m.erase("ts");
    return m.dump();
}

std::multiset<std::string> impronte(const Documento& d) {
    std::multiset<std::string> r;
    for (const auto& m : d["movimenti"]) {
        r.insert(impronta(m));
    }
    return r;
}

std::map<std::string, double> somme_movimenti(const Documento& d) {
    std::map<std::string, double> somme;
    for (const auto& m : d["movimenti"]) {
        somme[m["bookmaker"].get<std::string>()] += m["importo"].get<double>();
    }
    return somme;
}

Saldi saldi(const Documento& d) {
    Saldi r;
    for (const auto& [book, conto] : d["conti"].items()) {
        r[book] = conto["disponibile"].get<double>();
    }
    return r;
}

// Each account's balance is its movements, to the cent.
void saldi_uguali_ai_movimenti(const Documento& d) {
    const auto somme = somme_movimenti(d);
    for (const auto& [book, conto] : d["conti"].items()) {
        const auto it = somme.find(book);
        EXPECT_NEAR(conto["disponibile"].get<double>(), it == somme.end() ? 0.0 : it->second, 0.001)
            << book;
    }
}

// What a side added is in the result (or the same movement made on the other side) and what
// it removed is not, except in a session whose other copy was kept.
void nulla_perso(const Copie& c, const EsitoUnione& esito) {
    std::map<std::string, Lato> perdente;
    for (const auto& conflitto : esito.conflitti) {
        perdente[conflitto.sessione_id] =
            conflitto.tenuta == Lato::remoto ? Lato::locale : Lato::remoto;
    }
    const auto ids = id_movimenti(esito.documento);
    const auto uguali = impronte(esito.documento);
    const auto base = id_movimenti(c.base);
    for (const auto& [lato, doc] :
         {std::pair{Lato::locale, &c.locale}, {Lato::remoto, &c.remoto}}) {
        const auto propri = id_movimenti(*doc);
        for (const auto& m : (*doc)["movimenti"]) {
            const std::string id = m["id"].get<std::string>();
            const auto p = perdente.find(
                m["sessione_id"].is_string() ? m["sessione_id"].get<std::string>() : std::string());
            if (!base.contains(id) && (p == perdente.end() || p->second != lato)) {
                EXPECT_TRUE(ids.contains(id) || uguali.contains(impronta(m)))
                    << "movimento aggiunto perso: " << m.dump();
            }
        }
        for (const auto& m : c.base["movimenti"]) {
            const std::string id = m["id"].get<std::string>();
            const auto p = perdente.find(
                m["sessione_id"].is_string() ? m["sessione_id"].get<std::string>() : std::string());
            if (!propri.contains(id) && (p == perdente.end() || p->second != lato)) {
                EXPECT_FALSE(ids.contains(id)) << "movimento rimosso tornato: " << m.dump();
            }
        }
    }
}

std::vector<Lato> tenute(const EsitoUnione& esito) {
    std::vector<Lato> r;
    for (const auto& c : esito.conflitti) {
        r.push_back(c.tenuta);
        EXPECT_EQ(c.match, "Alfa - Beta");
    }
    return r;
}

TEST(UnionePortafoglio, OgniCasoTieneSaldiUgualiAiMovimentiESenzaPerdite) {
    for (const Caso& caso : CASI) {
        SCOPED_TRACE(caso.nome);
        const Copie c = prepara(caso);
        const EsitoUnione esito = unisci_documenti(c.base, c.locale, c.remoto);
        EXPECT_EQ(saldi(esito.documento), caso.saldi);
        saldi_uguali_ai_movimenti(esito.documento);
        EXPECT_EQ(id_movimenti(esito.documento).size(), esito.documento["movimenti"].size());
        nulla_perso(c, esito);
        EXPECT_EQ(tenute(esito), caso.conflitti);
        for (const auto& s : esito.documento["sessioni"]) {
            Documento ricalcolata = s;
            _ricalcola_stato_sessione(ricalcolata);
            EXPECT_EQ(ricalcolata["stato"], s["stato"]) << s.dump();
        }
    }
}

// Without a conflict the order of the sides changes nothing but the order of the records.
TEST(UnionePortafoglio, SenzaConflittiILatiSonoSimmetrici) {
    for (const Caso& caso : CASI) {
        if (!caso.conflitti.empty()) {
            continue;
        }
        SCOPED_TRACE(caso.nome);
        const Copie c = prepara(caso);
        const Documento ab = unisci_documenti(c.base, c.locale, c.remoto).documento;
        const Documento ba = unisci_documenti(c.base, c.remoto, c.locale).documento;
        EXPECT_EQ(saldi(ab), saldi(ba));
        EXPECT_EQ(impronte(ab), impronte(ba));
        EXPECT_EQ(ab["sessioni"].size(), ba["sessioni"].size());
    }
}

// A change on one side only comes out as that side's copy, byte for byte: nothing changes for
// a single device.
TEST(UnionePortafoglio, UnSoloLatoCambiatoDaLaSuaCopia) {
    for (const Caso& caso : CASI) {
        SCOPED_TRACE(caso.nome);
        const Copie c = prepara(caso);
        for (const Documento* lato : {&c.locale, &c.remoto}) {
            const EsitoUnione solo_locale = unisci_documenti(c.base, *lato, c.base);
            const EsitoUnione solo_remoto = unisci_documenti(c.base, c.base, *lato);
            for (const EsitoUnione* e : {&solo_locale, &solo_remoto}) {
                EXPECT_TRUE(e->conflitti.empty());
                EXPECT_EQ(testo_documento(e->documento), testo_documento(*lato));
            }
        }
    }
}

TEST(UnionePortafoglio, LaCopiaLocaleTieneLeSueChiaviInCima) {
    Documento base = documento_vuoto();
    Documento locale = base;
    locale["proprietario"] = "mario@esempio.it";
    deposita(locale, "A", 1.0);
    Documento remoto = base;
    remoto["version"] = 2;
    remoto["estranea"] = true;
    deposita(remoto, "A", 2.0);
    const Documento fuso = unisci_documenti(base, locale, remoto).documento;
    std::vector<std::string> chiavi;
    for (auto it = fuso.begin(); it != fuso.end(); ++it) {
        chiavi.push_back(it.key());
    }
    EXPECT_EQ(chiavi, (std::vector<std::string>{"version", "conti", "sessioni", "movimenti",
                                                "_sync_versione", "proprietario"}));
    EXPECT_EQ(fuso["version"], 2);
    EXPECT_DOUBLE_EQ(fuso["conti"]["A"]["disponibile"].get<double>(), 3.0);
}

TEST(UnionePortafoglio, LeChiaviNuoveDiGambeEContiArrivanoDaOgniLato) {
    Documento base = documento_vuoto();
    base_conti(base);
    Documento locale = base;
    segna_giocata(locale, {.surebet = SUREBET,
                           .esito = "1",
                           .bookmaker = "A",
                           .quota_giocata = 2.1,
                           .stake = 10,
                           .commissione = 5.0});
    locale["conti"]["A"]["chiave_futura"] = "dal locale";
    Documento remoto = base;
    deposita(remoto, "B", 5.0);
    remoto["conti"]["B"]["chiave_futura"] = 7;
    for (const bool invertiti : {false, true}) {
        const Documento fuso = invertiti ? unisci_documenti(base, remoto, locale).documento
                                         : unisci_documenti(base, locale, remoto).documento;
        ASSERT_EQ(fuso["sessioni"].size(), 1u);
        EXPECT_EQ(fuso["sessioni"][0]["gambe"][0]["commissione"], 5.0);
        EXPECT_EQ(fuso["conti"]["A"]["chiave_futura"], "dal locale");
        EXPECT_EQ(fuso["conti"]["B"]["chiave_futura"], 7);
        EXPECT_DOUBLE_EQ(fuso["conti"]["B"]["disponibile"].get<double>(), 105.0);
    }
}

} // namespace
