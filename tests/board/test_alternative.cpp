#include "board/alternative.h"

#include <gtest/gtest.h>

using namespace quillmere;
using namespace quillmere::board;

namespace {
// Keeps the order of the list, because the ranking of the alternatives is part of what is checked.
// Each alternative must have a "bookmaker" string.
std::vector<std::string> book_alternative(const json& gamba) {
    std::vector<std::string> out;
    for (const auto& a : gamba["alternative"]) {
        out.push_back(a["bookmaker"].get<std::string>());
    }
    return out;
}
} // namespace

TEST(Alternative, QuoteEquivalenti) {
    // A gap of 0.001 is still the same price and 0.006 is not. Integers compare with decimals,
    // while null and text are never equivalent, even when the text reads like the same number.
    EXPECT_TRUE(_quote_equivalenti(2.049, 2.05));
    EXPECT_FALSE(_quote_equivalenti(2.044, 2.05));
    EXPECT_TRUE(_quote_equivalenti(2, 2.0));
    EXPECT_FALSE(_quote_equivalenti(nullptr, 2.0));
    EXPECT_FALSE(_quote_equivalenti("2.05", 2.05));
}

TEST(Alternative, PreferenzaConti) {
    const json surebet = json::parse(R"({"gambe": [
        {"bookmaker": "snai", "quota": 2.05, "url": "u-snai",
         "alternative": [{"bookmaker": "sisal", "quota": 2.05, "url": "u-sisal"},
                         {"bookmaker": "goldbet", "quota": 2.05},
                         {"bookmaker": "betflag", "quota": 2.2}]},
        {"bookmaker": "eurobet", "quota": 1.95,
         "alternative": [{"bookmaker": "lottomatica", "quota": 1.95}]}]})");
    // "snai", "betflag" and "eurobet" have no balance here, so they count as bookmakers without an
    // account.
    const MappaSaldi saldi = {{"sisal", 80.0}, {"goldbet", 50.0}, {"lottomatica", 10.0}};

    json con = surebet;
    _applica_preferenza_conti_alle_gambe(con, saldi, true);
    const json& g0 = con["gambe"][0];
    // "sisal" and "goldbet" both match the main price of 2.05, and the larger balance wins, 80
    // against 50. "betflag" pays more but is neither equivalent nor an account holder.
    EXPECT_EQ(g0["bookmaker"], "sisal");
    EXPECT_EQ(g0["url"], "u-sisal");
    EXPECT_EQ(g0["quota"], 2.05);
    // Highest odds first, then account holders by balance, the former main among them.
    EXPECT_EQ(book_alternative(g0), (std::vector<std::string>{"betflag", "goldbet", "snai"}));
    // The former main takes its own link along and is marked as not dropped, since it was only
    // swapped out of preference.
    EXPECT_EQ(g0["alternative"][2]["url"], "u-snai");
    EXPECT_EQ(g0["alternative"][2]["tolta"], false);
    EXPECT_EQ(con["gambe"][1]["bookmaker"], "lottomatica");

    json senza = surebet;
    _applica_preferenza_conti_alle_gambe(senza, saldi, false);
    // With the preference off, the document must come back identical, with no added fields.
    EXPECT_EQ(senza, surebet);

    // An equivalent alternative that is another leg's main bookmaker is never swapped in.
    json incrocio = json::parse(R"({"gambe": [
        {"bookmaker": "snai", "quota": 2.05, "alternative": [{"bookmaker": "eurobet", "quota": 2.05}]},
        {"bookmaker": "eurobet", "quota": 1.95}]})");
    _applica_preferenza_conti_alle_gambe(incrocio, {{"eurobet", 100.0}}, true);
    EXPECT_EQ(incrocio["gambe"][0]["bookmaker"], "snai");
}

TEST(Alternative, PromozioneSuARischio) {
    json surebet = json::parse(R"({"gambe": [
        {"esito": "1", "bookmaker": "snai", "quota": 2.0, "url": "u-snai",
         "alternative": [{"bookmaker": "sisal", "quota": 2.10, "url": "u-sisal"},
                         {"bookmaker": "goldbet", "quota": 2.20}]},
        {"esito": "2", "bookmaker": "goldbet", "quota": 2.1}]})");
    // "snai" is reported as dropped, so its leg needs a new main bookmaker. "goldbet" has the
    // better price, 2.20 against 2.10, but already holds the other leg, so "sisal" is promoted.
    const json tolte = _promuovi_alternative_se_serve(surebet, json::array({"snai"}),
                                                      json::object(), json::object(), {}, true);
    const json& g0 = surebet["gambe"][0];
    EXPECT_EQ(g0["bookmaker"], "sisal");
    EXPECT_EQ(g0["quota"], 2.10);
    EXPECT_EQ(g0["url"], "u-sisal");
    EXPECT_EQ(book_alternative(g0), (std::vector<std::string>{"goldbet", "snai"}));
    // Unlike a swap made by preference, a dropped main goes last, marked "tolta" and without a
    // price.
    EXPECT_TRUE(g0["alternative"][1]["tolta"].get<bool>());
    EXPECT_TRUE(g0["alternative"][1]["quota"].is_null());
    // The former main stays dropped: a later full message naming it again shows it "Tolta".
    EXPECT_EQ(tolte, json({"snai"}));

    // Without a list of dropped legs the prices are refreshed but nothing is promoted.
    json s2 = json::parse(R"({"gambe": [
        {"esito": "1", "bookmaker": "snai", "quota": 2.0,
         "alternative": [{"bookmaker": "sisal", "quota": 2.10}]}]})");
    const json linee = json::parse(R"({"1": [{"bookmaker": "snai", "quota": 1.9},
                                              {"bookmaker": "sisal", "quota": 2.3, "url": "n"}]})");
    // The value false means that the dropped legs are unknown, unlike an empty array, which means
    // none. It is returned unchanged.
    EXPECT_EQ(_promuovi_alternative_se_serve(s2, false, json::object(), linee, {}, true), false);
    EXPECT_EQ(s2["gambe"][0]["bookmaker"], "snai");
    EXPECT_EQ(s2["gambe"][0]["quota"], 1.9);
    EXPECT_EQ(s2["gambe"][0]["alternative"][0]["quota"], 2.3);
    // The available prices follow the refreshed line, best first: 2.3 from "sisal" before 1.9 from
    // "snai".
    EXPECT_EQ(s2["gambe"][0]["quote_disponibili"][0]["bookmaker"], "sisal");

    // A line entry without a price puts the main bookmaker among the dropped legs.
    json s3 = json::parse(R"({"gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.0},
                                         {"esito": "2", "bookmaker": "sisal", "quota": 2.0}]})");
    const json l3 = json::parse(R"({"1": [{"bookmaker": "snai", "quota": 0}]})");
    // The list starts empty and gains "snai" because its line price is 0. That leg has no
    // alternatives, so being listed as dropped does not depend on a promotion. The other leg takes
    // its 2.2 from the map of prices by bookmaker.
    EXPECT_EQ(_promuovi_alternative_se_serve(s3, json::array(), json{{"sisal", 2.2}}, l3, {}, true),
              json({"snai"}));
    EXPECT_EQ(s3["gambe"][1]["quota"], 2.2);
}

TEST(Alternative, QuoteDisponibiliDallaLinea) {
    json gamba = json::parse(R"({"quote_disponibili": [
        {"bookmaker": "a", "quota": 2.0}, {"bookmaker": "b", "quota": 1.5}, {"quota": 9}]})");
    // Only the entries of outcome "X" are taken. "b" appears twice with different prices, and one
    // entry has no bookmaker.
    const json linea = _lookup_stato_linea(
        json::parse(R"({"X": [{"bookmaker": "b", "quota": 1.8}, {"bookmaker": "c", "quota": 2.0},
                               {"bookmaker": "b", "quota": 2.5, "url": "ub"}, {"quota": 3}]})"),
        "X");
    _aggiorna_quote_disponibili_da_linea(gamba, linea);
    // The best line price for "b", 2.5, replaces the old 1.5. "a" is missing from the line but
    // stays, "c" is added, and entries without a bookmaker disappear from both sources.
    EXPECT_EQ(gamba["quote_disponibili"], json::parse(R"([
        {"bookmaker": "b", "quota": 2.5, "url": "ub"}, {"bookmaker": "a", "quota": 2.0},
        {"bookmaker": "c", "quota": 2.0}])"));
}

TEST(Alternative, QuoteManuali) {
    const json surebet =
        json::parse(R"({"gambe": [{"bookmaker": "snai", "esito": "1", "quota": 2.1},
                                                   {"bookmaker": " ", "quota": "x"}]})");
    QuoteManuali q = {{0, 2.3}, {1, 1.9}, {2, 3.0}, {-1, 2.0}};
    pulisci_quote_manuali(q, surebet);
    EXPECT_EQ(q, (QuoteManuali{{0, 2.3}, {1, 1.9}}));
    q[0] = 2.1003; // reached by the stream
    pulisci_quote_manuali(q, surebet);
    EXPECT_EQ(q, (QuoteManuali{{1, 1.9}}));

    const auto d = domanda_quota_manuale(surebet, {}, 0);
    EXPECT_EQ(d.titolo, "Quota vista sul sito");
    EXPECT_EQ(d.etichetta, "SNAI \xC2\xB7 1\nQuota stream: 2.10\n\nSe sul book e' gia' diversa, "
                           "inseriscila: ricalcolo subito le puntate (solo su questa surebet).");
    EXPECT_DOUBLE_EQ(d.iniziale, 2.1);
    const auto d1 = domanda_quota_manuale(surebet, {}, 1);
    EXPECT_EQ(d1.etichetta.substr(0, 6), "? \xC2\xB7 ?");
    EXPECT_DOUBLE_EQ(d1.iniziale, 1.01);

    QuoteManuali m;
    applica_quota_manuale(m, 0, 2.25, 2.1);
    EXPECT_EQ(m.at(0), 2.25);
    applica_quota_manuale(m, 0, 2.1004, 2.1);
    EXPECT_TRUE(m.empty());
}
