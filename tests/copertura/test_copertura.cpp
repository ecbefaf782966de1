#include "copertura/copertura_emergenza.h"
#include "portfolio/documento.h"
#include "portfolio/sessioni.h"
#include "support/surebet_prova.h"

#include <gtest/gtest.h>

using namespace quillmere;
using namespace quillmere::board;
namespace pf = quillmere::portfolio;
using quillmere::test::linea_prova;
using quillmere::test::surebet_prova;

namespace {

// The stake result of surebet_prova(), with every bookmaker's odds on "2".
json risultato_due_vie() {
    return quillmere::test::risultato_prova(
        {}, {{49.0, {linea_prova("snai", 2.10)}},
             {51.0,
              {linea_prova("eurobet", 1.90), linea_prova("sisal", 2.00),
               linea_prova("goldbet", 1.95), linea_prova("lottomatica", 1.95)}}});
}

std::vector<std::string> bookmaker_di(const json& opzioni) {
    std::vector<std::string> r;
    for (const auto& o : opzioni) {
        r.push_back(o["bookmaker"].get<std::string>());
    }
    return r;
}

void segna(pf::Documento& d, const json& surebet, const char* esito, const char* book, double quota,
           double stake) {
    pf::segna_giocata(d, pf::ArgomentiSegnaGiocata{surebet, esito, book, quota, stake, quota});
}

} // namespace

TEST(CalcoloCopertura, RisultatoGarantitoAlCentesimo) {
    // 50.00 at 2.10 returns 105.00; covered at 2.00 the result is +2.50.
    const auto c = calcola_copertura(50.0, 2.10, {2.00}, 2);
    ASSERT_TRUE(c.completa);
    EXPECT_EQ(testo_stake_copertura(*c.stake[0], 2), "punta 52.50€");
    const auto r = testo_risultato_copertura(c, 2);
    EXPECT_TRUE(r.positivo);
    EXPECT_EQ(r.testo, "Puntando in totale 102.50€, risultato GARANTITO (uguale qualunque esito): "
                       "+2.50€ (profitto).");

    // At 1.90 instead: 55.26 staked returns 104.99 there, a cent less than the anchor's
    // outcome; the guarantee is the worse of the two.
    const auto p = calcola_copertura(50.0, 2.10, {1.90}, 2);
    EXPECT_EQ(testo_stake_copertura(*p.stake[0], 2), "punta 55.26€");
    const auto rp = testo_risultato_copertura(p, 2);
    EXPECT_FALSE(rp.positivo);
    EXPECT_EQ(rp.testo, "Puntando in totale 105.26€, risultato GARANTITO (esito peggiore): "
                        "-0.27€ (perdita).");
    EXPECT_DOUBLE_EQ(stake_da_segnare(50.0, 2.10, 1.90), 55.26);
    EXPECT_DOUBLE_EQ(stake_da_segnare(50.0, 2.10, 0.0), 0.0);

    // Three ways: the cover stakes are those shown, 8.57 and 7.50.
    const auto tre = calcola_copertura(10.0, 3.0, {3.5, 4.0}, 2);
    EXPECT_DOUBLE_EQ(*tre.stake[0], 8.57);
    EXPECT_DOUBLE_EQ(*tre.stake[1], 7.5);
    EXPECT_NEAR(tre.risultato, 8.57 * 3.5 - 10.0 - 8.57 - 7.5, 1e-9);
}

TEST(CalcoloCopertura, GaranziaDagliStakeArrotondati) {
    struct Caso {
        double stake, quota, quota_copertura;
        int decimali;
        const char* stake_atteso;
        const char* testo;
        bool positivo;
    };
    const std::vector<Caso> casi = {
        // Precision 1: 25 at 2.05 returns 51.25; the cover of 25.61 is staked as 26, which
        // returns 52 if "2" wins but 51.25 if "1" does: at worst +0.25, not the same.
        {25.0, 2.05, 2.0, 0, "punta 26€",
         "Puntando in totale 51€, risultato GARANTITO (esito peggiore): +0€ (profitto).", true},
        // 26 at 1.96 returns 50.96; the cover of 24.98 staked as 25 brings the total to 51: a
        // loss of 0.04 if "1" wins, shown in cents though the stakes are whole euro.
        {26.0, 1.96, 2.04, 0, "punta 25€",
         "Puntando in totale 51€, risultato GARANTITO (esito peggiore): -0.04€ (perdita).", false},
        {40.0, 2.5, 2.5, 0, "punta 40€",
         "Puntando in totale 80€, risultato GARANTITO (uguale qualunque esito): +20€ (profitto).",
         true},
    };
    for (const auto& c : casi) {
        const auto calcolo = calcola_copertura(c.stake, c.quota, {c.quota_copertura}, c.decimali);
        EXPECT_EQ(testo_stake_copertura(*calcolo.stake[0], c.decimali), c.stake_atteso);
        const auto r = testo_risultato_copertura(calcolo, c.decimali);
        EXPECT_EQ(r.testo, c.testo);
        EXPECT_EQ(r.positivo, c.positivo);
    }
}

TEST(CalcoloCopertura, IncompletaSenzaQuotaOSenzaRighe) {
    const std::string incompleta = "Copertura incompleta: manca una quota per almeno un esito, "
                                   "impossibile garantire un risultato certo.";
    for (const auto& quote :
         std::vector<std::vector<std::optional<double>>>{{}, {std::nullopt}, {2.0, std::nullopt}}) {
        const auto c = calcola_copertura(50.0, 2.1, quote, 2);
        EXPECT_FALSE(c.completa);
        const auto r = testo_risultato_copertura(c, 2);
        EXPECT_EQ(r.testo, incompleta);
        EXPECT_FALSE(r.positivo);
    }
}

TEST(OpzioniCopertura, OrdinateEFiltrate) {
    const json gamba = risultato_due_vie()["gambe"][1];
    // Highest first; at equal odds the account holder with more balance first.
    const MappaSaldi saldi = {{"lottomatica", 30.0}};
    EXPECT_EQ(bookmaker_di(opzioni_copertura(gamba, {}, saldi, true)),
              (std::vector<std::string>{"sisal", "lottomatica", "goldbet", "eurobet"}));
    EXPECT_EQ(bookmaker_di(opzioni_copertura(gamba, {}, saldi, false)),
              (std::vector<std::string>{"sisal", "goldbet", "lottomatica", "eurobet"}));
    EXPECT_EQ(bookmaker_di(opzioni_copertura(gamba, {"sisal", "eurobet"}, {}, false)),
              (std::vector<std::string>{"goldbet", "lottomatica"}));

    // No known odds: the leg itself, unless its bookmaker is excluded.
    const json sola = {{"esito", "2"}, {"bookmaker", "Sisal"}, {"quota", 1.95}, {"url", "u"}};
    const json una = opzioni_copertura(sola, {}, {}, true);
    ASSERT_EQ(una.size(), 1u);
    EXPECT_EQ(testo_voce_opzione(una[0]), "Sisal  @1.95");
    EXPECT_TRUE(opzioni_copertura(sola, {"sisal"}, {}, true).empty());
    EXPECT_TRUE(opzioni_copertura(json{{"esito", "2"}}, {}, {}, true).empty());
}

TEST(OpzioniCopertura, TogliereUnBookAncheInMaiuscolo) {
    json opzioni = json::array(
        {linea_prova("Sisal", 2.0), linea_prova("goldbet", 1.9), linea_prova("sisal", 1.8)});
    EXPECT_TRUE(togli_book_da_opzioni(opzioni, " SISAL "));
    EXPECT_EQ(bookmaker_di(opzioni), (std::vector<std::string>{"goldbet"}));
    EXPECT_FALSE(togli_book_da_opzioni(opzioni, "snai"));
    EXPECT_TRUE(togli_book_da_opzioni(opzioni, "goldbet"));
    EXPECT_TRUE(opzioni.empty());
}

TEST(AperturaCopertura, ModoSuScopertaRifiuti) {
    RichiestaCopertura r;
    r.surebet = surebet_prova();
    r.risultato = risultato_due_vie();
    r.indice_gamba = 1;
    pf::Documento d = pf::documento_vuoto();

    // Nothing placed yet.
    auto a = prepara_copertura(r, d);
    EXPECT_FALSE(a.dati);
    EXPECT_EQ(a.messaggio, "Segna prima almeno una gamba gia' piazzata nel Registro:\nserve come "
                           "base per calcolare le alternative.");

    // "1" placed: the button on "1" itself is refused.
    segna(d, r.surebet, "1", "snai", 2.12, 50.0);
    r.indice_gamba = 0;
    a = prepara_copertura(r, d);
    EXPECT_FALSE(a.dati);
    EXPECT_EQ(a.messaggio, "Questa gamba non e' da coprire rispetto all'ultima Segna (1). Usa "
                           "l'emergenza sulla gamba complementare.");

    // Both placed: nothing left to cover.
    segna(d, r.surebet, "2", "sisal", 2.0, 53.0);
    r.indice_gamba = 1;
    a = prepara_copertura(r, d);
    EXPECT_FALSE(a.dati);
    EXPECT_EQ(a.messaggio,
              "Nessuna gamba da coprire rispetto all'ultima Segna.\nPer una doppia surebet: "
              "ri-Segna la gamba ancora su un altro book, poi si riapre l'emergenza sulla "
              "complementare.");

    // A leg index past the legs: nothing at all.
    r.indice_gamba = 2;
    a = prepara_copertura(r, d);
    EXPECT_FALSE(a.dati);
    EXPECT_TRUE(a.messaggio.empty());
}

TEST(AperturaCopertura, ModoSuScopertaUsaLUltimaSegnaEEscludeIlBookFallito) {
    RichiestaCopertura r;
    r.surebet = surebet_prova();
    r.risultato = risultato_due_vie();
    r.indice_gamba = 1;
    pf::Documento d = pf::documento_vuoto();
    segna(d, r.surebet, "1", "snai", 2.12, 50.0);

    const auto a = prepara_copertura(r, d);
    ASSERT_TRUE(a.dati);
    EXPECT_EQ(a.dati->indice_ancora, 0);
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["stake"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["quota"].get<double>(), 2.12);
    const auto righe = righe_copertura(*a.dati);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].esito, "2");
    // The clicked leg's bookmaker no longer offers the odds: never proposed.
    EXPECT_EQ(bookmaker_di(righe[0].opzioni),
              (std::vector<std::string>{"goldbet", "lottomatica", "eurobet"}));
}

TEST(AperturaCopertura, DoppiaSurebetChiedeUnaSecondaCopertura) {
    RichiestaCopertura r;
    r.surebet = surebet_prova();
    r.risultato = risultato_due_vie();
    r.risultato["gambe"][1]["bookmaker"] = "goldbet";
    r.indice_gamba = 1;
    pf::Documento d = pf::documento_vuoto();
    segna(d, r.surebet, "1", "snai", 2.10, 50.0);
    segna(d, r.surebet, "2", "Sisal", 2.00, 52.5);
    segna(d, r.surebet, "1", "bet365", 2.20, 40.0);

    const auto a = prepara_copertura(r, d);
    ASSERT_TRUE(a.dati);
    // The anchor is the last mark, with its real stake, odds and bookmaker.
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["stake"].get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["quota"].get<double>(), 2.20);
    EXPECT_EQ(a.dati->gambe[0]["bookmaker"], "bet365");
    const auto righe = righe_copertura(*a.dati);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].esito, "2");
    // Neither the bookmaker already used on "2" nor the failed one is offered.
    EXPECT_EQ(bookmaker_di(righe[0].opzioni), (std::vector<std::string>{"lottomatica", "eurobet"}));
}

TEST(AperturaCopertura, ModoAncoraSuTreEsiti) {
    RichiestaCopertura r;
    r.surebet = {{"id", "sb3"}, {"match", "Gamma - Delta"}, {"mercato", "1X2"}};
    r.risultato = {
        {"gambe",
         {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.5}, {"stake", 40.0}},
          {{"esito", "X"},
           {"bookmaker", "sisal"},
           {"quota", 3.4},
           {"quote_disponibili", {linea_prova("sisal", 3.4), linea_prova("goldbet", 3.5)}}},
          {{"esito", "2"}, {"bookmaker", "eurobet"}, {"quota", 4.0}}}}};
    r.su_scoperta = false;
    r.indice_gamba = 0;
    r.quota_reale = 2.6;

    // The portfolio is not needed: the clicked leg is the anchor and nothing is excluded.
    const auto a = prepara_copertura(r, json::object());
    ASSERT_TRUE(a.dati);
    EXPECT_EQ(a.dati->indice_ancora, 0);
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["stake"].get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(a.dati->gambe[0]["quota"].get<double>(), 2.6);
    const auto righe = righe_copertura(*a.dati);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].esito, "X");
    EXPECT_EQ(bookmaker_di(righe[0].opzioni), (std::vector<std::string>{"goldbet", "sisal"}));
    EXPECT_EQ(righe[1].esito, "2");
    EXPECT_EQ(bookmaker_di(righe[1].opzioni), (std::vector<std::string>{"eurobet"}));

    // Both covers are needed for a certain result.
    EXPECT_FALSE(calcola_copertura(40.0, 2.6, {3.5, std::nullopt}, 2).completa);
    const auto c = calcola_copertura(40.0, 2.6, {3.5, 4.0}, 2);
    EXPECT_TRUE(c.completa);
    // 29.71 at 3.5 is the outcome that returns least.
    EXPECT_NEAR(c.risultato, 29.71 * 3.5 - 40.0 - 29.71 - 26.0, 1e-9);
}

TEST(AperturaCopertura, UnaRigaPerEsitoSoloTraQuelliDaCoprire) {
    DatiCopertura dati;
    dati.gambe = {{{"esito", " 1 "}, {"quota", 2.0}},
                  {{"esito", "X"}, {"quota", 3.0}},
                  {{"esito", ""}, {"quota", 3.0}},
                  {{"esito", "X "}, {"quota", 3.1}},
                  {{"esito", "2"}, {"quota", 4.0}}};
    dati.indice_ancora = 0;
    auto righe = righe_copertura(dati);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].indice_gamba, 1);
    EXPECT_EQ(righe[1].esito, "2");

    dati.esiti_da_coprire = std::set<std::string>{" 2", ""};
    righe = righe_copertura(dati);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].indice_gamba, 4);
}

TEST(CalcoloCopertura, UnaPerditaMostraSempreIlSegno) {
    struct Caso {
        CalcoloCopertura calcolo;
        int decimali;
        std::string atteso;
        bool positivo;
    };
    // 50 at 2.10 covered at 1.90: at 0 decimals the cover is 55, which returns 104.50 if it
    // wins: a loss that must not read "0€".
    const std::vector<Caso> casi = {
        {calcola_copertura(50.0, 2.10, {1.90}, 0), 0,
         "Puntando in totale 105€, risultato GARANTITO (esito peggiore): -0.50€ (perdita).", false},
        {calcola_copertura(50.0, 2.10, {1.90}, 1), 1,
         "Puntando in totale 105.3€, risultato GARANTITO (esito peggiore): -0.3€ (perdita).",
         false},
        // 52.50 rounds to 52: 104 if the cover wins, 105 if the anchor does.
        {calcola_copertura(50.0, 2.10, {2.00}, 0), 0,
         "Puntando in totale 102€, risultato GARANTITO (esito peggiore): +2€ (profitto).", true},
        // Exactly covered: a zero, whatever the binary noise.
        {{105.0, 100.0, {100.0}, true, -1e-12, true},
         0,
         "Puntando in totale 100€, risultato GARANTITO (uguale qualunque esito): "
         "+0€ (profitto).",
         true},
    };
    for (const auto& caso : casi) {
        const auto r = testo_risultato_copertura(caso.calcolo, caso.decimali);
        EXPECT_EQ(r.testo, caso.atteso) << caso.calcolo.risultato << " " << caso.decimali;
        EXPECT_EQ(r.positivo, caso.positivo) << caso.calcolo.risultato << " " << caso.decimali;
    }
}

TEST(AperturaCopertura, TreEsitiSuScopertaCopreOgniEsitoRimasto) {
    RichiestaCopertura r;
    r.surebet = {{"id", "sb3"},
                 {"match", "Gamma - Delta"},
                 {"mercato", "1X2"},
                 {"gambe", {{{"esito", "1"}}, {{"esito", "X"}}, {{"esito", "2"}}}}};
    r.risultato = {
        {"gambe",
         {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 3.29}, {"stake", 20.0}},
          {{"esito", "X"},
           {"bookmaker", "sisal"},
           {"quota", 3.4},
           {"quote_disponibili", {linea_prova("sisal", 3.4), linea_prova("goldbet", 3.3)}}},
          {{"esito", "2"},
           {"bookmaker", "eurobet"},
           {"quota", 3.0},
           {"quote_disponibili", {linea_prova("eurobet", 3.0), linea_prova("sisal", 2.9)}}}}}};
    r.indice_gamba = 1;
    pf::Documento d = pf::documento_vuoto();
    segna(d, r.surebet, "1", "snai", 3.29, 20.0);

    const auto a = prepara_copertura(r, d);
    ASSERT_TRUE(a.dati);
    const auto righe = righe_copertura(*a.dati);
    // The clicked outcome first, without its failed bookmaker; then the other one to cover.
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].esito, "X");
    EXPECT_EQ(bookmaker_di(righe[0].opzioni), (std::vector<std::string>{"goldbet"}));
    EXPECT_EQ(righe[1].esito, "2");
    EXPECT_EQ(bookmaker_di(righe[1].opzioni), (std::vector<std::string>{"eurobet", "sisal"}));

    // With "2" also placed, only the clicked outcome is left: one row as before.
    segna(d, r.surebet, "2", "eurobet", 3.0, 22.0);
    const auto b = prepara_copertura(r, d);
    ASSERT_TRUE(b.dati);
    const auto sola = righe_copertura(*b.dati);
    ASSERT_EQ(sola.size(), 1u);
    EXPECT_EQ(sola[0].esito, "X");
}
