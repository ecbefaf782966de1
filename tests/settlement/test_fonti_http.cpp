// The feed and JSON result sources against a real risultati-sim (and a local server where a
// test needs answers the simulator does not give).
#include "account/server_finto.h"
#include "settlement/fonte_api_football.h"
#include "settlement/fonte_diretta.h"
#include "settlement/fonte_fotmob.h"
#include "settlement/fonte_livescore.h"
#include "settlement/fonte_sofascore.h"
#include "settlement/fonti_http.h"
#include "settlement/liquidazione_automatica.h"
#include "support/sim_risultati.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using namespace quillmere::settlement;
using json = nlohmann::ordered_json;
using quillmere::test::SimRisultati;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A zone without summer time, so that local kick-offs have one known offset.
class FontiHttp : public ::testing::Test {
protected:
    // Runs once before the tests of this suite, and tzset() makes the C library pick up the new
    // TZ. The expected texts ending in +05:30 depend on it: 18:00 UTC reads 23:30 there.
    static void SetUpTestSuite() {
        setenv("TZ", "Asia/Kolkata", 1);
        tzset();
    }

    // Describes a match for the simulator, football (sport 1) unless told otherwise. The fonti key
    // is added only when the caller restricts the match to certain sources.
    static json partita(std::string home, std::string away, const std::string& kickoff, int g1,
                        int g2, int sport = 1, json fonti = nullptr) {
        json p{{"home", std::move(home)},
               {"away", std::move(away)},
               {"kickoff", kickoff},
               {"home_goals", g1},
               {"away_goals", g2},
               {"sport_id", sport},
               {"campionato", "Veikkausliiga"}};
        if (!fonti.is_null()) {
            p["fonti"] = std::move(fonti);
        }
        return p;
    }

    static std::shared_ptr<AccessoHttpFonti> http() { return crea_accesso_http_fonti(); }

    // Turns the simulator's configuration into source settings and keeps that configuration in
    // base_config_ after returning.
    static ImpostazioniFonti impostazioni(const SimRisultati& sim) {
        base_config_ = sim.config_completa();
        return ImpostazioniFonti::da_config(base_config_);
    }

    // The parsed value keeps the offset written in the text, so "2026-07-22T23:00:00+02:00" still
    // has date 22 even though the suite's local date at that instant is the 23rd.
    static QDateTime giorno_di(const std::string& iso) {
        return QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    }

    // Static because impostazioni is, and overwritten by each call to it, so it holds the
    // configuration of the latest simulator only.
    static inline quillmere::base::Config base_config_;
};

// Asks five sources for the same finished match and holds every answer to the same names, score
// and sport. Only the source label and the form of the kick-off may differ.
TEST_F(FontiHttp, OgniFonteLeggeLaPartitaFinitaConKickoffLocale) {
    // 2 h 30 ago, in a zone at +05:30.
    const QDateTime inizio = QDateTime::currentDateTimeUtc().addSecs(-9000);
    const std::string iso = inizio.toString(Qt::ISODate).toStdString();
    // 19800 seconds is 5 h 30, the offset of the suite's zone.
    const std::string locale = inizio.toOffsetFromUtc(19800).toString(Qt::ISODate).toStdString();
    SimRisultati sim(json::array({partita("Ilves", "KuPS", iso, 2, 1)}));
    ASSERT_TRUE(sim.pronto());
    const auto f = impostazioni(sim);
    auto h = http();
    // The day asked for is that of the kick-off, because shortly after midnight a match of 2 h 30
    // ago belongs to the day before.
    const QDateTime giorno = inizio;
    std::vector<std::vector<RigaFixture>> risultati;
    risultati.push_back(
        FonteDiretta(h, f.diretta, f.token_diretta).fetch_fixtures_diretta(giorno, 1));
    risultati.push_back(FonteLivescore(h, f.livescore).fetch_fixtures_livescore(giorno, {1}));
    risultati.push_back(FonteFotmob(h, f.fotmob).fetch_fixtures_fotmob(giorno));
    risultati.push_back(FonteSofascore(h, f.sofascore).fetch_fixtures_sofascore(giorno, {1}));
    risultati.push_back(
        FonteApiFootball(h, f, "auto").fetch_fixtures_api("chiave", giorno, "auto"));
    // Same order as the push_back calls above, since the index ties a result to its label. The
    // diretta rows leave fonte empty, and index 4 is API-Football, labelled by the endpoint that
    // answered.
    const std::vector<std::string> fonti = {"", "livescore", "fotmob", "sofascore", "api-sports"};
    for (size_t i = 0; i < risultati.size(); ++i) {
        // Fatal, because the next line takes element 0.
        ASSERT_EQ(risultati[i].size(), 1u) << fonti[i];
        const auto& r = risultati[i][0];
        EXPECT_EQ(r.home, "Ilves") << fonti[i];
        EXPECT_EQ(r.away, "KuPS") << fonti[i];
        EXPECT_EQ(r.home_goals, 2) << fonti[i];
        EXPECT_EQ(r.away_goals, 1) << fonti[i];
        EXPECT_EQ(r.sport_id, 1) << fonti[i];
        EXPECT_EQ(r.fonte, fonti[i]);
        EXPECT_FALSE(r.fixture_id.is_null()) << fonti[i];
        // Fatal as well: the optional is dereferenced just below.
        ASSERT_TRUE(r.kickoff) << fonti[i];
        // API-Football keeps the kick-off as written; the others give local time.
        EXPECT_EQ(*r.kickoff,
                  i == 4 ? inizio.toString("yyyy-MM-ddTHH:mm:ss+00:00").toStdString() : locale)
            << fonti[i];
    }
    EXPECT_EQ(sim.richieste_di("rapidapi"), 0) << "the direct endpoint answered";
}

// Days too far from today are refused before any request is made. The test fixes -8 and +2 as
// outside the window and -1 and +1 as inside, and says nothing of the days between -8 and -1.
TEST_F(FontiHttp, DirettaGiorniFuoriFinestraEFeedVuoti) {
    SimRisultati sim(json::array());
    ASSERT_TRUE(sim.pronto());
    const auto f = impostazioni(sim);
    FonteDiretta diretta(http(), f.diretta, f.token_diretta);
    const QDateTime ora = QDateTime::currentDateTime();
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(ora.addDays(-8)).empty());
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(ora.addDays(2)).empty());
    // Checked before the valid days are asked, so the 2 counted at the end belongs to those two
    // calls alone.
    EXPECT_EQ(sim.richieste_di("diretta"), 0);
    // Yesterday and tomorrow are asked (offsets -1 and 1); an empty day is the body "0".
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(ora.addDays(-1)).empty());
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(ora.addDays(1)).empty());
    EXPECT_EQ(sim.richieste_di("diretta"), 2);
}

// Feeds hand-made bodies to the parser, then checks through a local server what the source does
// with the one-character bodies and what it sends.
TEST_F(FontiHttp, DirettaLeggeSoloIRecordFinitiECompleti) {
    const std::string c = "\xC2\xAC";
    const std::string v = "\xC3\xB7";
    // Builds one record in which c closes a field and v parts key from value. The status (AB),
    // home goals (AG) and time (AD) vary by case while the away goals stay at 1. The "senzavalore"
    // field has no v, and the parser must step over it without losing the record.
    const auto rec = [&](const std::string& ab, const std::string& ag, const std::string& ad) {
        return "AA" + v + "x1" + c + "AB" + v + ab + c + "AD" + v + ad + c + "AE" + v + "Ilves" +
               c + "AF" + v + "KuPS" + c + "AG" + v + ag + c + "AH" + v + "1" + c + "senzavalore" +
               c;
    };
    struct Caso {
        std::string corpo;
        size_t righe;
        bool kickoff;
    };
    // In order: a header before a finished record gives one row; status 1 instead of 3 gives none;
    // a score that is not a number drops the row; a letter in the time keeps the row but leaves
    // the kick-off empty; bare record separators give none.
    const std::vector<Caso> casi = {
        {"SA" + v + "1" + c + "~" + rec("3", "2", "1784743200") + "~", 1, true},
        {rec("1", "2", "1784743200"), 0, false},
        {rec("3", "x", "1784743200"), 0, false},
        {rec("3", "2", "17847a3200"), 1, false},
        {"~~~", 0, false},
    };
    for (const auto& k : casi) {
        // Sport 4 is passed although the first body says "SA" 1, so the two cannot be confused in
        // the result.
        const auto righe = _parse_feed_diretta(k.corpo, 4);
        ASSERT_EQ(righe.size(), k.righe) << k.corpo;
        if (!righe.empty()) {
            EXPECT_EQ(righe[0].home_goals, 2);
            EXPECT_EQ(righe[0].sport_id, 4) << "the requested sport";
            EXPECT_EQ(righe[0].fixture_id, "x1");
            EXPECT_EQ(righe[0].kickoff.has_value(), k.kickoff);
            if (k.kickoff) {
                // 1784743200 is 18:00 UTC on 22 July 2026, hence 23:30 at +05:30.
                EXPECT_EQ(*righe[0].kickoff, "2026-07-22T23:30:00+05:30");
            }
        }
    }
    // The "0" and "1" bodies are empty days, not parse input.
    quillmere::test::ServerFinto server([](const httplib::Request& req, httplib::Response& res) {
        // Sport 1 gets its digit wrapped in a space and a newline, so the body has to be trimmed
        // before it is recognised. Sport 2 gets a bare "0".
        res.set_content(req.path.find("f_1_") != std::string::npos ? " 1\n" : "0", "text/plain");
    });
    ImpostazioniFonti f;
    f.diretta.base = server.url();
    FonteDiretta diretta(http(), f.diretta, "Tok3nX12");
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(QDateTime::currentDateTime(), 1).empty());
    EXPECT_TRUE(diretta.fetch_fixtures_diretta(QDateTime::currentDateTime(), 2).empty());
    const auto ricevute = server.ricevute();
    // One request per call: an empty day is accepted as an answer and not asked again.
    ASSERT_EQ(ricevute.size(), 2u);
    const auto& h = ricevute[0].intestazioni;
    // The token handed to the constructor must arrive unchanged in this header.
    EXPECT_EQ(h.find("x-fsign")->second, "Tok3nX12");
    EXPECT_EQ(h.find("User-Agent")->second,
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillmere-Vornic");
    // The path carries the sport and then the day offset: 1 and 0 for football today.
    EXPECT_EQ(ricevute[0].percorso, "/x/feed/f_1_0_1_it_1");
}

TEST_F(FontiHttp, LivescoreStatiFinitiNomiEPunteggi) {
    const auto evento = [](const char* eps, json tr1 = "2") {
        return json{{"Eid", "7"},
                    {"Eps", eps},
                    {"T1", json::array({{{"Nm", "Ilves"}}})},
                    {"T2", json::array({{{"Nm", "KuPS"}}})},
                    {"Tr1", tr1},
                    {"Tr2", 1},
                    {"Esd", 20260722180000LL}};
    };
    struct Caso {
        json evento;
        bool preso;
    };
    json senza_nome = evento("FT");
    senza_nome["T2"] = json::array();
    const std::vector<Caso> casi = {
        {evento("FT"), true},  {evento(" AET "), true},        {evento("AP"), true},
        {evento("Pen"), true}, {evento("After Pen."), true},   {evento("HT"), false},
        {evento("NS"), false}, {evento("FT", nullptr), false}, {senza_nome, false},
    };
    for (const auto& c : casi) {
        const json risposta{{"Stages", json::array({{{"Events", json::array({c.evento})}}})}};
        const auto righe = parse_livescore(risposta, 3);
        EXPECT_EQ(righe.size(), c.preso ? 1u : 0u) << c.evento.dump();
        if (!righe.empty()) {
            EXPECT_EQ(righe[0].kickoff, "2026-07-22T23:30:00+05:30");
            EXPECT_EQ(righe[0].sport_id, 3);
        }
    }
}

// Sports 22 and 19 share one address in both sources. Asking for the two together must cost a
// single request and give the match once, not once for each id.
TEST_F(FontiHttp, SlugPerSportEIlRugbyUnaVolta) {
    const std::string ieri =
        QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate).toStdString();
    // The rugby match is registered under 22, which is also listed first in the calls below, and
    // still comes back as 19. The tennis match is there to show that it does not leak into the
    // rugby answer.
    SimRisultati sim(json::array({partita("Benetton", "Zebre", ieri, 30, 12, 22),
                                  partita("Sinner J.", "Alcaraz C.", ieri, 2, 1, 2)}));
    ASSERT_TRUE(sim.pronto());
    const auto f = impostazioni(sim);
    auto h = http();
    const QDateTime giorno = giorno_di(ieri);
    const auto live = FonteLivescore(h, f.livescore).fetch_fixtures_livescore(giorno, {22, 19});
    const auto sofa = FonteSofascore(h, f.sofascore).fetch_fixtures_sofascore(giorno, {22, 19});
    // Both counts are read here because the tennis call further down adds a sofascore request.
    EXPECT_EQ(sim.richieste_di("livescore"), 1);
    EXPECT_EQ(sim.richieste_di("sofascore"), 1);
    ASSERT_EQ(live.size(), 1u);
    ASSERT_EQ(sofa.size(), 1u);
    EXPECT_EQ(live[0].sport_id, 19) << "a slug maps back to the first sport that has it";
    EXPECT_EQ(sofa[0].sport_id, 19);
    // Tennis has an address of its own, so its rows keep the id that was asked for.
    const auto tennis = FonteSofascore(h, f.sofascore).fetch_fixtures_sofascore(giorno, {2});
    ASSERT_EQ(tennis.size(), 1u);
    EXPECT_EQ(tennis[0].sport_id, 2);
    EXPECT_EQ(tennis[0].home, "Sinner J.");
}

TEST_F(FontiHttp, FotmobPrendeNameSenzaLongNameESoloLeFinite) {
    const json risposta = json::parse(R"({"leagues": [{"matches": [
      {"id": 1, "home": {"name": "HJK", "longName": "HJK Helsinki", "score": 1},
       "away": {"name": "Inter T.", "score": 0}, "status": {"finished": true, "utcTime": "2026-07-22T18:00:00.000Z"}},
      {"id": 2, "home": {"name": "A", "score": 1}, "away": {"name": "B", "score": 0},
       "status": {"finished": false, "utcTime": "2026-07-22T18:00:00Z"}},
      {"id": 3, "home": {"name": "C", "score": 1}, "away": {"name": "D"},
       "status": {"finished": true}},
      {"id": 4, "home": {"name": "E", "score": 3}, "away": {"name": "F", "score": 3},
       "status": {"finished": true, "utcTime": "domani"}}]}]})");
    const auto righe = parse_fotmob(risposta);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].home, "HJK Helsinki");
    EXPECT_EQ(righe[0].away, "Inter T.");
    EXPECT_EQ(righe[0].kickoff, "2026-07-22T23:30:00+05:30");
    EXPECT_EQ(righe[1].kickoff, "domani") << "a time that does not parse is kept as written";
}

// Every request fails with 404, and the source must keep returning no rows while warning only once
// for each date.
TEST_F(FontiHttp, SofascoreAvvisaUnaVoltaPerData) {
    SimRisultati sim(json::array(), {"--fonte", "sofascore=errore:404"});
    ASSERT_TRUE(sim.pronto());
    const auto f = impostazioni(sim);
    // One object serves the three calls below, so a warning given in the first can silence the
    // second.
    FonteSofascore sofa(http(), f.sofascore);
    const QDateTime oggi = QDateTime::currentDateTime();
    CaptureStdout();
    EXPECT_TRUE(sofa.fetch_fixtures_sofascore(oggi, {1, 2}).empty());
    EXPECT_TRUE(sofa.fetch_fixtures_sofascore(oggi, {1}).empty());
    EXPECT_TRUE(sofa.fetch_fixtures_sofascore(oggi.addDays(-1), {1}).empty());
    const std::string log = GetCapturedStdout();
    const std::string data = oggi.date().toString(Qt::ISODate).toStdString();
    // The full text is compared for today's date, so a change of wording in the log breaks this
    // test.
    const std::string riga =
        "[vornic_esiti] Sofascore feed non disponibile per " + data +
        " (tipico 404) — cascata continua; ulteriori tentativi oggi silenziosi";
    EXPECT_NE(log.find(riga), std::string::npos) << log;
    size_t volte = 0;
    // Counts the hits by resuming one character after each. Two sports and a repeated call for
    // today give one line, and yesterday gives the other.
    for (size_t p = log.find("Sofascore feed non disponibile"); p != std::string::npos;
         p = log.find("Sofascore feed non disponibile", p + 1)) {
        ++volte;
    }
    EXPECT_EQ(volte, 2u) << "once per date: today and yesterday";
    // Silence affects the log only: two sports, then one, then one make four requests, so the
    // repeated date is still asked.
    EXPECT_EQ(sim.richieste_di("sofascore"), 4);
}

// Checks when the direct endpoint's answer is final and when the gateway is tried next, with the
// provider setting limiting which of the two may be used.
TEST_F(FontiHttp, ApiFootballOrdineDeiTentativiEGiornoVuotoValido) {
    // One scenario: the two bodies served, the provider, and the rows and gateway requests
    // expected. fonte is null when no row is expected, which skips the checks on the row.
    struct Caso {
        const char* nome;
        std::string diretta; // body of /fixtures
        std::string gateway; // body of /v3/fixtures
        const char* provider;
        size_t righe;
        size_t richieste_gateway;
        const char* fonte;
    };
    const std::string riga =
        R"({"errors": [], "results": 1, "response": [{"fixture": {"id": 9, "date": "2026-07-22T18:00:00+00:00"},
            "teams": {"home": {"name": "HJK"}, "away": {"name": "KuPS"}}, "goals": {"home": 2, "away": 2}}]})";
    // The gateway body holds a match even where no row is expected, so asking it by mistake would
    // show. "results" 0 is a valid empty day and ends the search, whereas 3 results with no
    // response list is not an answer and moves on to the gateway. "apisports" stays with the
    // direct endpoint even after errors.
    const std::vector<Caso> casi = {
        {"errors non vuoto: si prova il gateway", R"({"errors": {"token": "x"}, "response": []})",
         riga, "auto", 1, 1, "api-sports"},
        {"results 0 chiude i tentativi", R"({"errors": [], "results": 0, "response": []})", riga,
         "auto", 0, 0, nullptr},
        {"risposta senza righe ne' giorno vuoto: avanti", R"({"errors": [], "results": 3})", riga,
         "auto", 1, 1, "api-sports"},
        {"rapidapi solo gateway", riga, riga, "rapidapi", 1, 1, "rapidapi"},
        {"apisports solo diretta", R"({"errors": ["x"]})", riga, "apisports", 0, 0, nullptr},
    };
    for (const auto& c : casi) {
        quillmere::test::ServerFinto server([&c](const httplib::Request& req,
                                                 httplib::Response& res) {
            // One server plays both endpoints and tells them apart by path alone.
            res.set_content(req.path == "/v3/fixtures" ? c.gateway : c.diretta, "application/json");
        });
        ImpostazioniFonti f;
        f.url_apisports = server.url();
        f.url_rapidapi = server.url();
        f.host_rapidapi = "gateway.test";
        FonteApiFootball api(http(), f, c.provider);
        CaptureStdout();
        // The key has spaces around it on purpose: the header check below expects it trimmed to
        // "segreta".
        const auto righe =
            api.fetch_fixtures_api(" segreta ", giorno_di("2026-07-22T23:00:00+02:00"), c.provider);
        const std::string log = GetCapturedStdout();
        ASSERT_EQ(righe.size(), c.righe) << c.nome;
        if (c.fonte) {
            EXPECT_EQ(righe[0].fonte, c.fonte) << c.nome;
            EXPECT_EQ(righe[0].kickoff, "2026-07-22T18:00:00+00:00");
        }
        size_t gateway = 0;
        const auto ricevute = server.ricevute();
        for (const auto& r : ricevute) {
            gateway += r.percorso == "/v3/fixtures" ? 1 : 0;
            // Each endpoint takes the key in a header of its own, so the one to look up depends on
            // the path received.
            EXPECT_EQ(r.percorso == "/v3/fixtures" ? r.intestazioni.find("x-rapidapi-key")->second
                                                   : r.intestazioni.find("x-apisports-key")->second,
                      "segreta");
            if (r.percorso == "/v3/fixtures") {
                EXPECT_EQ(r.intestazioni.find("x-rapidapi-host")->second, "gateway.test");
            }
        }
        // Together with the row count this tells an answer from the direct endpoint from one that
        // came through the gateway.
        EXPECT_EQ(gateway, c.richieste_gateway) << c.nome;
        EXPECT_EQ(log.find("segreta"), std::string::npos) << "the key is never logged";
    }
    // The date as the day is written (22nd), not its local date (23rd at +05:30).
    SimRisultati sim(json::array());
    ASSERT_TRUE(sim.pronto());
    quillmere::test::ServerFinto server([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"errors": [], "results": 0, "response": []})", "application/json");
    });
    ImpostazioniFonti f;
    f.url_apisports = server.url();
    FonteApiFootball api(http(), f, "apisports");
    // Comes before the call with a real key, so the server's list must still be empty at this
    // point.
    EXPECT_TRUE(api.fetch_fixtures_api("", QDateTime::currentDateTime(), "apisports").empty());
    EXPECT_TRUE(server.ricevute().empty()) << "a blank key asks nothing";
    api.fetch_fixtures_api("k", giorno_di("2026-07-22T23:00:00+02:00"), "apisports");
    // Only the call with key "k" got here, and its empty day was accepted at the first attempt.
    ASSERT_EQ(server.ricevute().size(), 1u);
}

// Runs the whole search on a session written by hand, with no portfolio. diretta answers with
// rubbish, livescore with 503, and fotmob is the only source that knows the match.
TEST_F(FontiHttp, CascataScendeQuandoUnaFonteTaceORispondeMale) {
    const std::string iso = quillmere::test::ore_fa(3);
    SimRisultati sim(json::array({partita("Ilves", "KuPS", iso, 0, 0, 1, json::array({"fotmob"}))}),
                     {"--fonte", "diretta=malformato", "--fonte", "livescore=errore:503"});
    ASSERT_TRUE(sim.pronto());
    auto registro = crea_registro_fonti_http(impostazioni(sim), http());
    // The names and commence_time repeat those given to the simulator, which is what lets the
    // match be recognised. All three outcomes have a leg, so any score has a winner.
    const json sessione{
        {"match", "Ilves vs KuPS"},
        {"sport", "Calcio - Veikkausliiga"},
        {"commence_time", iso},
        {"mercato", "1X2"},
        {"mercato_etichetta", "1X2 Finale"},
        {"gambe", json::array({{{"esito", "1"}}, {{"esito", "X"}}, {{"esito", "2"}}})}};
    CaptureStdout();
    const auto r = prova_liquidazione_automatica(sessione, "", *registro, "auto");
    const std::string log = GetCapturedStdout();
    // The captured log is shown on failure, because it tells which source the search stopped at.
    ASSERT_TRUE(r) << log;
    EXPECT_EQ(r->risultato_match["fonte"], "fotmob");
    // 0-0 is a draw, so X is the one winning label; it also shows that zero goals are a valid
    // score.
    EXPECT_EQ(r->esiti_vincenti, InsiemeEtichette{"X"});
    // At least one, since the number of requests a failing feed receives is not what this test
    // fixes.
    EXPECT_GE(sim.richieste_di("diretta"), 1);
    EXPECT_GE(sim.richieste_di("livescore"), 1);
    EXPECT_EQ(sim.richieste_di("sofascore"), 0) << "the search stops at the first match";
    // A source that fails is passed over but leaves its HTTP status in the log, which is the trace
    // a maintainer has of why a later source was used.
    EXPECT_NE(log.find("[vornic_esiti] Livescore soccer fallito: HTTP 503"), std::string::npos)
        << log;
}

} // namespace
