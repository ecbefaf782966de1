/*
 * Checks how one session is settled from an ordered chain of result sources: which sources are
 * asked, with what arguments, and when the search stops. Most tests build a session as JSON,
 * script answers on fake sources owned by a registry, call prova_liquidazione_automatica and then
 * read both the result and the recorded requests. The request lists belong to the test and the
 * fakes write into them by reference, so they pile up over several calls until they are cleared.
 * An empty result means that no fixture was matched, while a result without winning or refunded
 * labels means a match that decides nothing.
 */
#include "settlement/liquidazione_automatica.h"
#include "settlement/registro_fonti.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillmere::settlement;
using S = InsiemeEtichette;
using json = nlohmann::ordered_json;

namespace {

// A source that records what it was asked and answers from a function.
class FonteFinta final : public FonteRisultati {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the source. The test
    // can still read the requests after the registry has taken ownership of the source.
    explicit FonteFinta(std::vector<RichiestaFonte>& richieste)
        : richieste_(richieste) {}
    // Left unset, the source answers with no rows, which makes the search move on to the next one.
    std::function<std::vector<RigaFixture>(const RichiestaFonte&)> risposta;

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& r) override {
        // Recorded before the answer is computed, so a request counts even when the answer throws.
        richieste_.push_back(r);
        return risposta ? risposta(r) : std::vector<RigaFixture>{};
    }

private:
    std::vector<RichiestaFonte>& richieste_;
};

// Every row gets the same fixture id, f1, which the crossed-row test expects to find in its
// result. An empty fonte leaves the naming of the row to the dispatcher.
RigaFixture riga(std::string home, std::string away, int hg, int ag, std::string fonte = "") {
    RigaFixture r;
    r.home = std::move(home);
    r.away = std::move(away);
    r.home_goals = hg;
    r.away_goals = ag;
    r.fixture_id = "f1";
    r.fonte = std::move(fonte);
    return r;
}

// The full chain in its automatic order, API sources last. The fixture registers a fake for each
// name, and chieste reports in this order.
const std::vector<std::string> TUTTE = {"diretta",   "livescore", "fotmob",
                                        "sofascore", "aiscore",   "futbol24",
                                        "scoremer",  "apisports", "rapidapi"};

class Cascata : public ::testing::Test {
protected:
    Cascata() {
        for (const auto& nome : TUTTE) {
            // Indexing the map creates the list for this name. Map nodes do not move when later
            // names are added, so the reference held by the fake stays valid.
            auto f = std::make_unique<FonteFinta>(richieste[nome]);
            // The plain pointer is taken before ownership passes to the registry; it lets a test
            // script the answer afterwards.
            fonti[nome] = f.get();
            registro.registra(nome, std::move(f));
        }
    }

    // A Roma vs Lazio session with a fixed start and one placed leg for each label. The labels
    // matter to the outcome: a 1-1 on a session of only 1 and 2 has no label to win.
    json sessione(const std::string& sport = "Calcio - Serie A", const std::string& mercato = "1X2",
                  S etichette = {"1", "X", "2"}) {
        json s = {{"match", "Roma vs Lazio"},
                  {"sport", sport},
                  {"commence_time", "2026-07-22T18:00:00Z"},
                  {"mercato", mercato},
                  {"mercato_etichetta", ""},
                  {"gambe", json::array()}};
        for (const auto& e : etichette) {
            s["gambe"].push_back({{"esito", e}, {"stato", "piazzata"}});
        }
        return s;
    }

    // Empties each list but keeps the map entries. Clearing the map itself would destroy the
    // vectors that the fakes still refer to.
    void azzera() {
        for (auto& [nome, r] : richieste) {
            r.clear();
        }
    }

    // Lists the sources with at least one request in the order of TUTTE, not in the order of
    // asking. It proves who was asked; the order itself is covered by the chain test.
    std::vector<std::string> chieste() const {
        std::vector<std::string> r;
        for (const auto& nome : TUTTE) {
            if (!richieste.at(nome).empty()) {
                r.push_back(nome);
            }
        }
        return r;
    }

    std::map<std::string, std::vector<RichiestaFonte>> richieste;
    // Borrowed pointers: the registry owns the sources, so these are valid only as long as it
    // lives.
    std::map<std::string, FonteFinta*> fonti;
    // Declared after the request lists and so destroyed before them, which means that no fake
    // outlives the list it writes to.
    RegistroFonti registro;
};

} // namespace

TEST(CatenaFonti, OrdinePerProvider) {
    using V = std::vector<std::string>;
    const V base = {"diretta", "livescore", "fotmob",  "sofascore",
                    "aiscore", "futbol24",  "scoremer"};
    V con_api = base;
    con_api.insert(con_api.end(), {"apisports", "rapidapi"});
    EXPECT_EQ(catena_fonti("auto", ""), base);
    // A key made only of spaces counts as no key, so the API sources are not added.
    EXPECT_EQ(catena_fonti("", "   "), base);
    EXPECT_EQ(catena_fonti("AUTO", "chiave"), con_api);
    EXPECT_EQ(catena_fonti("sconosciuto", "chiave"), con_api);
    // Diretta and the two API providers stand alone, without a fallback. For apisports this holds
    // even with no key: the chain does not check that, the settlement call does.
    EXPECT_EQ(catena_fonti("Diretta", "chiave"), V{"diretta"});
    EXPECT_EQ(catena_fonti("apisports", ""), V{"apisports"});
    EXPECT_EQ(catena_fonti("rapidapi", "k"), V{"rapidapi"});
    // A page source chosen by name moves to the front and the others follow in base order. The key
    // adds no API source here, unlike in automatic mode.
    EXPECT_EQ(catena_fonti("livescore", "k"), (V{"livescore", "diretta", "fotmob", "sofascore",
                                                 "aiscore", "futbol24", "scoremer"}));
    // Futbol24 and Scoremer also pull aiscore up behind them, ahead of the base order; Scoremer
    // then puts futbol24 third.
    EXPECT_EQ(catena_fonti("futbol24", ""), (V{"futbol24", "aiscore", "diretta", "livescore",
                                               "fotmob", "sofascore", "scoremer"}));
    EXPECT_EQ(catena_fonti("scoremer", ""), (V{"scoremer", "aiscore", "futbol24", "diretta",
                                               "livescore", "fotmob", "sofascore"}));
}

// Each call has one reason to ask nothing: the first has a blank key for a football session, the
// second has a key but a sport other than football.
TEST_F(Cascata, ProviderApiSenzaChiaveOSportNonCalcioNonChiedeNulla) {
    EXPECT_FALSE(prova_liquidazione_automatica(sessione(), " ", registro, "apisports"));
    EXPECT_FALSE(prova_liquidazione_automatica(sessione("Tennis"), "k", registro, "rapidapi"));
    EXPECT_TRUE(chieste().empty());
}

TEST_F(Cascata, AutoChiedeApiFootballSoloConChiaveUltimaESoloPerCalcio) {
    EXPECT_FALSE(prova_liquidazione_automatica(sessione(), "", registro));
    EXPECT_EQ(chieste(), (std::vector<std::string>{"diretta", "livescore", "fotmob", "sofascore",
                                                   "aiscore", "futbol24", "scoremer"}));
    azzera();
    fonti["apisports"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("AS Roma", "SS Lazio", 2, 0, "api-sports")};
    };
    const auto r = prova_liquidazione_automatica(sessione(), "k", registro);
    ASSERT_TRUE(r);
    // The 2-0 pays 1. The names differ from the session's by the AS and SS prefixes, so the match
    // also shows that equal names are not required.
    EXPECT_EQ(r->esiti_vincenti, S{"1"});
    EXPECT_EQ(r->risultato_match["fonte"], "api-sports");
    EXPECT_TRUE(richieste["rapidapi"].empty()); // the first match ends the search
    // The key reaches the API sources only; the hints only the page sources.
    EXPECT_EQ(richieste["apisports"][0].api_key, "k");
    EXPECT_EQ(richieste["diretta"][0].api_key, "");
    EXPECT_EQ(richieste["futbol24"][0].hint_match, "Roma vs Lazio");
    EXPECT_EQ(richieste["futbol24"][0].hint_campionato, "Serie A");
    EXPECT_EQ(richieste["livescore"][0].hint_match, "");

    // Tennis: the football-only sources are never asked, key or not.
    azzera();
    // The apisports fake still holds its Roma answer from above, so asking it would risk a match
    // here. The empty result agrees with the list of sources below.
    EXPECT_FALSE(prova_liquidazione_automatica(sessione("Tennis"), "k", registro));
    EXPECT_EQ(chieste(), (std::vector<std::string>{"diretta", "livescore", "sofascore"}));
}

TEST_F(Cascata, GiorniESportPerFonte) {
    EXPECT_FALSE(prova_liquidazione_automatica(sessione("Tennis Tavolo"), "", registro, "diretta"));
    // Diretta is asked once per sport id and day; every other source once per day.
    const auto& d = richieste["diretta"];
    // Seven sport ids over three days give 21 requests. Indexes 0 to 6 are the match day, 7 to 13
    // the day after and 14 to 20 the day before, as the offsets of plus and minus 86400 seconds
    // show.
    ASSERT_EQ(d.size(), 21u);
    EXPECT_EQ(d[0].sport_ids, std::vector<int>{1});
    EXPECT_EQ(d[6].sport_ids, std::vector<int>{7});
    EXPECT_EQ(d[7].giorno.toSecsSinceEpoch() - d[0].giorno.toSecsSinceEpoch(), 86400);
    EXPECT_EQ(d[14].giorno.toSecsSinceEpoch() - d[0].giorno.toSecsSinceEpoch(), -86400);

    azzera();
    // With no start time there are no neighbouring days to try and the search falls back to today
    // alone. A football session gives Diretta a single sport id, so it too is asked once.
    auto senza_orario = sessione();
    senza_orario.erase("commence_time");
    EXPECT_FALSE(prova_liquidazione_automatica(senza_orario, "", registro, "livescore"));
    for (const auto& nome : {"livescore", "diretta", "fotmob"}) {
        ASSERT_EQ(richieste[nome].size(), 1u) << nome;
        EXPECT_EQ(richieste[nome][0].giorno.date(), QDate::currentDate());
    }
}

// Napoli against Torino is too far from the session's names, so the search goes on to Livescore.
// There the teams match, but a 1-1 has no label in a session of 1 and 2. The result is present
// with both sets empty, and fotmob is not asked.
TEST_F(Cascata, SottoSogliaPassaOltreMaUnAbbinamentoIndecisoFermaLaRicerca) {
    fonti["diretta"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("Napoli", "Torino", 1, 0)};
    };
    fonti["livescore"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("Roma", "Lazio", 1, 1, "livescore")};
    };
    const auto r =
        prova_liquidazione_automatica(sessione("Calcio", "1X2", {"1", "2"}), "", registro);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->esiti_vincenti.empty());
    EXPECT_TRUE(r->esiti_rimborsati.empty());
    EXPECT_EQ(chieste(), (std::vector<std::string>{"diretta", "livescore"}));
}

// The sources give the full-time score only: a first-half or handicap session that matches a
// fixture is left open, counted as not decided.
TEST_F(Cascata, MercatiParzialiOHandicapRestanoAperti) {
    fonti["diretta"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("Roma", "Lazio", 2, 1)};
    };
    for (const auto& mercato : {"1T 1X2", "AH1(-1)", "U/O 2.25"}) {
        // The labels cover both kinds of market, so an empty outcome cannot be blamed on a missing
        // label. For example, 2-1 has three goals and is over 2.25, yet Over is not paid.
        const auto r = prova_liquidazione_automatica(
            sessione("Calcio", mercato, {"1", "2", "Over", "Under"}), "", registro, "diretta");
        ASSERT_TRUE(r) << mercato;
        EXPECT_TRUE(r->esiti_vincenti.empty()) << mercato;
        EXPECT_TRUE(r->esiti_rimborsati.empty()) << mercato;
        EXPECT_EQ(r->risultato_match["home_goals"], 2) << mercato;
    }
}

TEST_F(Cascata, RigaIncrociataEFonteDiRiserva) {
    // Diretta rows come without a source name: the dispatcher names them.
    fonti["diretta"]->risposta = [](const RichiestaFonte& r) {
        // The number is the session's start, 2026-07-22T18:00:00Z, in seconds. The row therefore
        // exists only on the match day and not on the two neighbouring days.
        return r.giorno.toSecsSinceEpoch() == 1784743200 ? std::vector{riga("Lazio", "Roma", 2, 1)}
                                                         : std::vector<RigaFixture>{};
    };
    const auto r = prova_liquidazione_automatica(sessione(), "", registro);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->esiti_vincenti, S{"2"});
    // The source lists the teams the other way round, Lazio 2 and Roma 1, so the goals are swapped
    // back to the session's order: home 1, away 2, and the winner is 2.
    const json atteso = {{"home", "Roma"},     {"away", "Lazio"},    {"home_goals", 1},
                         {"away_goals", 2},    {"fonte", "diretta"}, {"confidenza", 1.0},
                         {"fixture_id", "f1"}, {"sport_id", 1}};
    EXPECT_EQ(r->risultato_match, atteso);
    // Comparing the dumped text also fixes the order of the keys and the 1.0 form of the
    // confidence.
    EXPECT_EQ(r->in_json().dump(),
              R"({"esiti_vincenti":["2"],"esiti_rimborsati":[],"risultato_match":)" +
                  atteso.dump() + R"(,"confidenza":1.0})");
}

TEST_F(Cascata, PushRimborsaTutteLeEtichette) {
    fonti["fotmob"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("Roma", "Lazio", 1, 1, "fotmob")};
    };
    // A 1-1 gives two goals, exactly the line of 2, so neither side wins and both labels are
    // refunded.
    const auto r = prova_liquidazione_automatica(sessione("Calcio", "U/O 2", {"Over", "Under"}), "",
                                                 registro, "fotmob", 0.78);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->esiti_vincenti.empty());
    EXPECT_EQ(r->esiti_rimborsati, (S{"Over", "Under"}));
}

TEST_F(Cascata, UnaFonteCheFallisceLasciaProseguire) {
    fonti["diretta"]->risposta = [](const RichiestaFonte&) -> std::vector<RigaFixture> {
        throw std::runtime_error("risposta illeggibile");
    };
    fonti["livescore"]->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("Roma", "Lazio", 0, 3, "livescore")};
    };
    testing::internal::CaptureStdout();
    // The exception must not leave this call: it becomes a log line and the chain goes on to
    // Livescore, whose 0-3 pays 2.
    const auto r = prova_liquidazione_automatica(sessione(), "", registro);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->esiti_vincenti, S{"2"});
    EXPECT_NE(log.find("[vornic_esiti] fonte diretta eccezione: risposta illeggibile"),
              std::string::npos);
}

TEST_F(Cascata, MatchSenzaSeparatoreChiedeTutteLeFontiEPoiNiente) {
    for (const auto& nome : TUTTE) {
        fonti[nome]->risposta = [](const RichiestaFonte&) {
            return std::vector{riga("Roma", "Lazio", 1, 0)};
        };
    }
    // Without a separator the two teams cannot be told apart, so even rows that hold the right
    // pair match nothing. All seven page sources are still asked, and the empty key keeps the API
    // ones out.
    auto s = sessione();
    s["match"] = "Roma Lazio";
    EXPECT_FALSE(prova_liquidazione_automatica(s, "", registro));
    EXPECT_EQ(chieste().size(), 7u);
}

// Source names are compared without regard to case or hyphen, which is why three spellings reach
// the same source. A list of sports that includes football, such as 3 and 1, is let through; one
// without it, such as 2, gives no rows and no request.
TEST(RegistroFonti, NomiAlternativiSportVuotiEFontiSconosciute) {
    std::vector<RichiestaFonte> chieste;
    RegistroFonti registro;
    auto api = std::make_unique<FonteFinta>(chieste);
    api->risposta = [](const RichiestaFonte&) {
        return std::vector{riga("A", "B", 1, 0)};
    };
    registro.registra("API-Sports", std::move(api));
    const QDateTime oggi = QDateTime::currentDateTime();
    EXPECT_EQ(registro.fetch_fixtures_fonte("apisports", oggi, {}, "k", "", "").size(), 1u);
    EXPECT_EQ(registro.fetch_fixtures_fonte("Api-Sports", oggi, {3, 1}, "k", "", "").size(), 1u);
    ASSERT_EQ(chieste.size(), 2u);
    EXPECT_EQ(chieste[0].sport_ids, std::vector<int>{1}); // no sport ids means football
    EXPECT_TRUE(registro.fetch_fixtures_fonte("apisports", oggi, {2}, "k", "", "").empty());
    EXPECT_TRUE(registro.fetch_fixtures_fonte("sconosciuta", oggi, {1}, "k", "", "").empty());
    EXPECT_EQ(chieste.size(), 2u);
}
