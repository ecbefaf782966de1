/*
 * Checks the filter side of the board: the static lists, the reduction of a sport or market to its
 * filter key, the test that decides whether a row is shown, and the functions that collect known
 * values in the config. The config is a plain json object that those functions change in place;
 * their boolean result says whether anything changed. Each test builds its own json, so nothing is
 * carried from one to the next. Several expected sizes are sums over the static lists, so adding
 * an entry to a list means updating the counts here too.
 */
#include "board/definizioni.h"
#include "board/filtri.h"

#include <gtest/gtest.h>

using namespace quillmere;
using namespace quillmere::board;

TEST(ListeStatiche, DimensioniEOrdine) {
    EXPECT_EQ(SPORT_DISPONIBILI().size(), 31u);
    EXPECT_EQ(MERCATI_DISPONIBILI().size(), 21u);
    EXPECT_EQ(BOOKMAKER_DISPONIBILI().size(), 49u);
    // These counts do not simply subtract: 49 - 13 is 36, while 39 books can be selected. The
    // hidden list therefore also holds keys that the available list lacks.
    EXPECT_EQ(BOOKMAKER_NASCOSTI().size(), 13u);
    EXPECT_EQ(BOOKMAKER_SELEZIONABILI().size(), 39u);
    EXPECT_EQ(MERCATI_DISPONIBILI()[7].chiave, "U/O 0.5");
    EXPECT_EQ(MERCATI_DISPONIBILI()[7].etichetta, "Under/Over 0.5 gol totali (Calcio)");
    // The lookup goes by key and returns the label, and the two may differ just in case: "Su" in
    // the key, "su" in the label.
    EXPECT_EQ(etichetta_statica(SPORT_DISPONIBILI(), "Hockey Su Ghiaccio"), "Hockey su Ghiaccio");
    EXPECT_EQ(etichetta_statica(BOOKMAKER_DISPONIBILI(), "daznbet"), "DAZN Bet");
}

TEST(Filtri, NormalizzazioneDelloSport) {
    // The key is the text before a spaced separator, either a hyphen or the en dash written here
    // as UTF-8 bytes. "Calcio A 5" must not shrink to "Calcio", although it begins with it. When
    // nothing stands before the separator, as in " - Coppa", the whole value is kept.
    const std::pair<const char*, const char*> casi[] = {
        {"Calcio", "Calcio"},
        {"Calcio - Serie A", "Calcio"},
        {"Calcio A 5 - Serie A", "Calcio A 5"},
        {"Tennis Tavolo - Open", "Tennis Tavolo"},
        {"Tennis \xE2\x80\x93 ATP", "Tennis"},
        {"Kabaddi - Pro League", "Kabaddi"},
        {" - Coppa", " - Coppa"},
        {"Sumo", "Sumo"},
    };
    for (const auto& [valore, atteso] : casi) {
        EXPECT_EQ(_normalizza_chiave_sport(valore).value_or("<nulla>"), atteso) << valore;
    }
    // Empty input gives no value at all, not an empty key.
    EXPECT_FALSE(_normalizza_chiave_sport(""));

    EXPECT_EQ(_sport_per_filtro(json{{"sport", "Calcio - Serie A"}}), "Calcio");
    // sport_base wins over sport when both are present.
    EXPECT_EQ(_sport_per_filtro(json{{"sport_base", "Tennis"}, {"sport", "Calcio - B"}}), "Tennis");
    EXPECT_EQ(_sport_per_filtro(json::object()), "");
    EXPECT_EQ(_categoria_mercato(json{{"mercato", "U/O 2.5"}}), "U/O 2.5");
    // An explicit filter category replaces the market name; an empty one, as in the next check,
    // falls back to it.
    EXPECT_EQ(_categoria_mercato(
                  json{{"mercato", "U/O 12.5"}, {"mercato_categoria_filtro", "U/O_ALTRI_SPORT"}}),
              "U/O_ALTRI_SPORT");
    EXPECT_EQ(_categoria_mercato(json{{"mercato", "1X2"}, {"mercato_categoria_filtro", ""}}),
              "1X2");
}

TEST(Filtri, PredicatoDellaRiga) {
    // The shared row has sisal only as an alternative of the first leg, which lets the table tell
    // an excluded leg from an excluded alternative.
    const json base = json::parse(R"({
        "sport": "Calcio - Serie A", "mercato": "1X2", "is_niche_sport": true,
        "gambe": [{"bookmaker": "snai", "alternative": [{"bookmaker": "sisal"}]},
                  {"bookmaker": "goldbet"}]})");
    struct Caso {
        const char* nome;
        double profitto;
        json config;
        json surebet;
        bool atteso;
    };
    const json ok = json::object();
    // Without a threshold the profit must be above zero, so 0.0 fails; a configured threshold is
    // inclusive, so 2.0 passes against 2.0 and 1.99 does not. Excluding a leg's own book hides the
    // row, excluding an alternative's does not. A hidden book such as bet365 rejects the row even
    // with an empty config, and missing fields reject nothing.
    const Caso casi[] = {
        {"profitto positivo", 1.0, ok, base, true},
        {"profitto zero", 0.0, ok, base, false},
        {"sotto soglia", 1.99, {{"soglia_profitto_minimo_locale", 2.0}}, base, false},
        {"uguale alla soglia", 2.0, {{"soglia_profitto_minimo_locale", 2.0}}, base, true},
        {"sport di nicchia", 1.0, {{"nascondi_niche_sport", true}}, base, false},
        {"sport escluso dal nome visualizzato", 1.0, {{"sport_esclusi", {"Calcio"}}}, base, false},
        {"mercato escluso", 1.0, {{"mercati_esclusi", {"1X2"}}}, base, false},
        {"book di una gamba escluso", 1.0, {{"bookmaker_esclusi", {"goldbet"}}}, base, false},
        {"book solo alternativa escluso", 1.0, {{"bookmaker_esclusi", {"sisal"}}}, base, true},
        {"book nascosto", 1.0, ok,
         json{{"gambe", {{{"bookmaker", "bet365"}}, {{"bookmaker", "snai"}}}}}, false},
        {"valori sconosciuti passano",
         1.0,
         {{"sport_esclusi", {"Tennis"}}},
         json{{"sport", "Kabaddi - Pro"}},
         true},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(_riga_passa_filtri(c.surebet, c.profitto, c.config), c.atteso) << c.nome;
    }
}

TEST(Filtri, PrecaricamentoPulisceECompleta) {
    // Every list here holds something to clean: sports with a league suffix that collapse into
    // duplicates, an empty string, a hidden book among the known ones and a label that is out of
    // date.
    json config = json::parse(R"({
        "sport_noti": ["Calcio - Serie A", "Calcio", "Tennis - ATP"],
        "sport_esclusi": ["", "Basket - NBA", "Basket"],
        "bookmaker_noti": ["bet365", "snai", "nuovobook"],
        "bookmaker_esclusi": ["eurobet", "sisal"],
        "bookmaker_etichette": {"snai": "vecchia"},
        "altra_chiave": 1})");
    EXPECT_TRUE(_precarica_elenchi_filtro(config));
    const auto& noti = config["sport_noti"];
    // The three stored sports reduce to Calcio and Tennis, which come first in their stored order.
    // Both are in the static list, so filling in the rest ends at 31, not 33.
    ASSERT_EQ(noti.size(), 31u);
    EXPECT_EQ(noti[0], "Calcio");
    EXPECT_EQ(noti[1], "Tennis");
    EXPECT_EQ(noti[2], "Calcio A 5");
    EXPECT_EQ(config["sport_esclusi"], json({"Basket"}));
    EXPECT_EQ(config["bookmaker_noti"][0], "snai");
    EXPECT_EQ(config["bookmaker_noti"][1], "nuovobook");
    EXPECT_FALSE(contiene_testo(config["bookmaker_noti"], "bet365"));
    // Two stored books survive, snai and nuovobook. The 39 selectable ones add 38, because snai is
    // already there.
    EXPECT_EQ(config["bookmaker_noti"].size(), 2u + 38u);
    EXPECT_EQ(config["bookmaker_esclusi"], json({"sisal"}));
    EXPECT_EQ(config["bookmaker_etichette"]["snai"], "SNAI");
    // bet365 still gets a label although it was removed from the known books.
    EXPECT_EQ(config["bookmaker_etichette"]["bet365"], "Bet365");
    EXPECT_FALSE(config["bookmaker_etichette"].contains("tombola"));
    EXPECT_EQ(config["mercati_noti"].size(), 21u);
    // Keys that the preload does not manage stay untouched.
    EXPECT_EQ(config["altra_chiave"], 1);
    // A second run finds nothing to change, so nothing is written.
    EXPECT_FALSE(_precarica_elenchi_filtro(config));
}

TEST(Filtri, PrecaricamentoDiUnElencoEnormeTieneIlPrimoDiOgniDoppione) {
    json noti = json::array();
    // The remainder makes each name appear twice, the second time 50000 entries later, so a check
    // of neighbours alone would miss the duplicates. At this size a linear search per entry would
    // also make the test very slow.
    for (int i = 0; i < 100000; ++i) {
        noti.push_back("Sport " + std::to_string(i % 50000) + " - Lega");
    }
    json config = json::object();
    config["sport_noti"] = noti;
    EXPECT_TRUE(_precarica_elenchi_filtro(config));
    const auto& lista = config["sport_noti"];
    // 50000 distinct names remain, followed by the 31 static sports, none of which is among them.
    ASSERT_EQ(lista.size(), 50000u + 31u);
    EXPECT_EQ(lista[0], "Sport 0");
    EXPECT_EQ(lista[49999], "Sport 49999");
    EXPECT_EQ(lista[50000], "Calcio");
}

TEST(Filtri, ScopertaDalVivo) {
    json config = json::object();
    // The second leg has an empty book and one alternative is a hidden book; neither may enter the
    // known list, while the alternative "nuovo" must.
    const json surebet = json::parse(R"({
        "sport": "Kabaddi - Pro League", "mercato": "U/O 12.5", "mercato_categoria_filtro": "U/O_ALTRI_SPORT",
        "mercato_etichetta": "Under/Over 12.5",
        "gambe": [{"bookmaker": "snai", "alternative": [{"bookmaker": "nuovo"}, {"bookmaker": "bet365"}]},
                  {"bookmaker": ""}]})");
    EXPECT_TRUE(registra_valori_surebet(config, surebet));
    // Live discovery adds just what the message carries; it does not fill in the static lists as
    // the preload does.
    EXPECT_EQ(config["sport_noti"], json({"Kabaddi"}));
    EXPECT_EQ(config["mercati_noti"], json({"U/O_ALTRI_SPORT"}));
    // The category's own label is stored here, not the message's "Under/Over 12.5", which
    // describes a single line of that category.
    EXPECT_EQ(config["mercati_etichette"]["U/O_ALTRI_SPORT"],
              "Under/Over - altri sport (Tennis/Basket/Volley/Baseball/Hockey)");
    EXPECT_EQ(config["bookmaker_noti"], json({"snai", "nuovo"}));
    // The same message again brings nothing new, so it reports no change.
    EXPECT_FALSE(registra_valori_surebet(config, surebet));

    json altro = surebet;
    // For this category the label stored is the one the message carries.
    altro["mercato_categoria_filtro"] = "Set 1";
    altro["mercato_etichetta"] = "Primo set";
    EXPECT_TRUE(registra_valori_surebet(config, altro));
    EXPECT_EQ(config["mercati_etichette"]["Set 1"], "Primo set");
    EXPECT_FALSE(_registra_valore_osservato(config, "sport_noti", ""));
}
