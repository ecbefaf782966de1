// The four GETs of the result sources over an injected transport, both the browser-like and
// the plain path, and over real libcurl against a local server.
#include "account/server_finto.h"
#include "settlement/accesso_http_fonti.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillmere::settlement;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Answers from a queue and records every request.
class ClientFinto final : public ClientHttpFonti {
public:
    explicit ClientFinto(std::deque<RispostaGet> risposte = {})
        : risposte_(std::move(risposte)) {}
    // The request is recorded before the queue is looked at, so a call nobody expected still shows
    // in the count. An exhausted queue answers like a failed connection, not like an HTTP error.
    RispostaGet get(const RichiestaGet& r) override {
        ricevute.push_back(r);
        if (risposte_.empty()) {
            return {false, 0, {}, "nessuna risposta"};
        }
        auto a = risposte_.front();
        risposte_.pop_front();
        return a;
    }
    std::vector<RichiestaGet> ricevute;

private:
    std::deque<RispostaGet> risposte_;
};

// Here "ok" means that the server answered at all; the status can still be 403 or 500. The
// opposite case is guasto, with risposta false and status 0.
RispostaGet ok(std::string corpo, long stato = 200) {
    return {true, stato, std::move(corpo), {}};
}
RispostaGet guasto(std::string errore = "connessione rifiutata") {
    return {false, 0, {}, std::move(errore)};
}

// The test keeps its own pointers to the clients it hands to http, so it can assign a new
// ClientFinto through them after construction and read the requests afterwards. The clients are
// declared before http because members are initialised in that order. Each Banco has its own
// TabelleFonti, so blocks and log counts do not pass from one case to the next.
struct Banco {
    std::shared_ptr<ClientFinto> semplice = std::make_shared<ClientFinto>();
    std::shared_ptr<ClientFinto> browser;
    AccessoHttpFonti http;

    // A null browser client is how the absence of the browser-like path is expressed.
    explicit Banco(bool con_browser)
        : browser(con_browser ? std::make_shared<ClientFinto>() : nullptr)
        , http(semplice, browser, std::make_shared<TabelleFonti>()) {}
};

// The comparison is case-sensitive on purpose: it lets a test tell "Accept" from "accept". The
// marker separates a missing header from one with an empty value.
std::string valore(const IntestazioniHttp& h, const std::string& nome) {
    for (const auto& [n, v] : h) {
        if (n == nome) {
            return v;
        }
    }
    return "<assente>";
}

// The search restarts one character further on, so overlapping occurrences count: "aa" is found
// twice in "aaa".
int conta(const std::string& testo, const std::string& pezzo) {
    int n = 0;
    for (size_t p = testo.find(pezzo); p != std::string::npos; p = testo.find(pezzo, p + 1)) {
        ++n;
    }
    return n;
}

TEST(TestoHttp, CasiDeiDuePercorsi) {
    // richieste_semplici tells whether the plain client was called, which the returned text alone
    // would not show when the result is empty.
    struct Caso {
        const char* nome;
        bool con_browser;
        std::deque<RispostaGet> browser;
        std::deque<RispostaGet> semplice;
        std::optional<std::string> atteso;
        size_t richieste_semplici;
    };
    // The plain client steps in when the browser one gets no answer or an empty 200; a 404 from
    // the browser path is final. In the last case the byte 0xFF, invalid in UTF-8, becomes U+FFFD,
    // the three bytes EF BF BD. Its literal is split in two because a "b" right after \xff would
    // be read as another hexadecimal digit.
    const std::vector<Caso> casi = {
        {"solo client semplice", false, {}, {ok("pagina")}, "pagina", 1},
        {"browser 200", true, {ok("dal browser")}, {}, "dal browser", 0},
        {"browser 200 vuoto riprova una volta col semplice",
         true,
         {ok("")},
         {ok("dal semplice")},
         "dal semplice",
         1},
        {"browser con stato diverso da 200: niente", true, {ok("no", 404)}, {}, std::nullopt, 0},
        {"browser in errore passa al semplice",
         true,
         {guasto()},
         {ok("dal semplice")},
         "dal semplice",
         1},
        {"semplice con stato d'errore: niente", false, {}, {ok("x", 500)}, std::nullopt, 1},
        {"semplice senza risposta: niente", false, {}, {guasto()}, std::nullopt, 1},
        {"byte non validi sostituiti",
         false,
         {},
         {ok("a\xff"
             "b")},
         "a\xEF\xBF\xBD"
         "b",
         1},
    };
    for (const auto& c : casi) {
        Banco b(c.con_browser);
        if (b.browser) {
            *b.browser = ClientFinto(c.browser);
        }
        *b.semplice = ClientFinto(c.semplice);
        CaptureStdout();
        const auto r = b.http._http_get_text("https://fonte.test/pagina", {},
                                             std::chrono::seconds(3), "futbol24");
        GetCapturedStdout();
        EXPECT_EQ(r, c.atteso) << c.nome;
        EXPECT_EQ(b.semplice->ricevute.size(), c.richieste_semplici) << c.nome;
    }
}

TEST(TestoHttp, IntestazioniDelChiamanteVinconoSuiPredefiniti) {
    Banco b(false);
    *b.semplice = ClientFinto({ok("x")});
    b.http._http_get_text("https://fonte.test/",
                          {{"accept", "text/html"}, {"Referer", "https://r/"}},
                          std::chrono::seconds(7));
    ASSERT_EQ(b.semplice->ricevute.size(), 1u);
    const auto& h = b.semplice->ricevute[0].intestazioni;
    // Names are matched without regard to case when defaults are merged, so the caller's "accept"
    // takes the place of the default "Accept". Otherwise both would be sent.
    EXPECT_EQ(valore(h, "Accept"), "<assente>");
    EXPECT_EQ(valore(h, "accept"), "text/html");
    EXPECT_EQ(valore(h, "Referer"), "https://r/");
    EXPECT_EQ(valore(h, "User-Agent"), AGENTE_BROWSER);
    EXPECT_EQ(valore(h, "Accept-Language"), "en-US,en;q=0.9,it;q=0.8");
    // The caller's timeout must reach the client unchanged.
    EXPECT_EQ(b.semplice->ricevute[0].timeout, std::chrono::seconds(7));
}

TEST(TestoHttp, Un403DiScoremerBloccaLaFonteGliAltriNo) {
    // The block must work whichever client receives the 403, so the same sequence runs on both
    // paths.
    for (const bool con_browser : {false, true}) {
        Banco b(con_browser);
        auto& chi = con_browser ? *b.browser : *b.semplice;
        // Three answers are queued but two are used: one by futbol24, whose 403 blocks nothing,
        // and one by the first scoremer call. The third call is stopped before the client, though
        // its label is written "Scoremer", so the case of the label does not matter.
        chi = ClientFinto({ok("", 403), ok("", 403), ok("", 403)});
        CaptureStdout();
        EXPECT_FALSE(
            b.http._http_get_text("https://f24.test/a", {}, TIMEOUT_FONTI_DEFAULT, "futbol24"));
        EXPECT_FALSE(
            b.http._http_get_text("https://sm.test/a", {}, TIMEOUT_FONTI_DEFAULT, "scoremer"));
        EXPECT_FALSE(
            b.http._http_get_text("https://sm.test/b", {}, TIMEOUT_FONTI_DEFAULT, "Scoremer"));
        const std::string log = GetCapturedStdout();
        EXPECT_EQ(chi.ricevute.size(), 2u) << "the blocked source makes no request";
        EXPECT_TRUE(b.http.tabelle().bloccata("scoremer"));
        EXPECT_FALSE(b.http.tabelle().bloccata("futbol24"));
        EXPECT_EQ(conta(log, "fonte disabilitata per questo avvio"), 1) << log;
        // A 500 of Scoremer blocks nothing.
        Banco altro(false);
        *altro.semplice = ClientFinto({ok("", 500)});
        CaptureStdout();
        altro.http._http_get_text("https://sm.test/a", {}, TIMEOUT_FONTI_DEFAULT, "scoremer");
        GetCapturedStdout();
        EXPECT_FALSE(altro.http.tabelle().bloccata("scoremer"));
    }
}

TEST(LogLimitato, QuattroRigheUnaDiSilenzioPoiNullaPerEtichetta) {
    Banco b(false);
    *b.semplice = ClientFinto(
        {guasto(), guasto(), guasto(), guasto(), guasto(), guasto(), guasto(), guasto()});
    CaptureStdout();
    // Of these seven failures the first four are logged, the fifth produces the silence notice and
    // the last two print nothing. The eighth queued failure serves the call for scoremer.
    for (int i = 0; i < 7; ++i) {
        b.http._http_get_text("https://f24.test/" + std::to_string(i), {}, TIMEOUT_FONTI_DEFAULT,
                              "futbol24");
    }
    b.http._http_get_text("https://sm.test/", {}, TIMEOUT_FONTI_DEFAULT, "scoremer");
    const std::string log = GetCapturedStdout();
    // The space after the label matters: the silence notice has a colon there, so it is not
    // counted among the four error lines.
    EXPECT_EQ(conta(log, "[vornic_esiti] futbol24 "), 4) << log;
    EXPECT_EQ(
        conta(log, "[vornic_esiti] futbol24: ulteriori errori HTTP silenziati in questa sessione"),
        1)
        << log;
    // A different label starts its own count, so its first failure is still printed after futbol24
    // has gone silent.
    EXPECT_EQ(conta(log, "[vornic_esiti] scoremer "), 1) << log;
}

TEST(JsonHttp, RisposteEGuasti) {
    struct Caso {
        const char* nome;
        RispostaGet risposta;
        bool atteso;
        bool riga_log;
    };
    // The deeply nested array is well-formed JSON; it is refused for its depth of 200, and logged
    // like a syntax error.
    const std::vector<Caso> casi = {
        {"oggetto", ok(R"({"a":1})"), true, false},
        {"stato d'errore", ok(R"({"a":1})", 503), false, true},
        {"JSON non valido", ok("<html>"), false, true},
        {"senza risposta", guasto(), false, true},
        {"annidamento eccessivo", ok(std::string(200, '[') + std::string(200, ']')), false, true},
    };
    for (const auto& c : casi) {
        // The browser client is present with an empty queue, so that a JSON GET going its way
        // would be recorded and fail the check on its requests.
        Banco b(true);
        *b.semplice = ClientFinto({c.risposta});
        CaptureStdout();
        const auto r = b.http._http_get_json(
            "https://api.test/fixtures?date=2026-07-22&status=FT&lunga=xxxxxxxxxxxxxxxxxxxxxxxx",
            {});
        const std::string log = GetCapturedStdout();
        EXPECT_EQ(r.has_value(), c.atteso) << c.nome;
        EXPECT_EQ(b.browser->ricevute.size(), 0u) << "JSON GET takes the plain path only";
        // Comparing the search with riga_log also demands that a good answer prints no such line.
        // The address is cut after 60 characters, which is why two of the x's remain before the
        // ellipsis.
        EXPECT_EQ(
            log.find("[vornic_esiti] fetch fallito (https://api.test/fixtures?date=2026-07-22&"
                     "status=FT&lunga=xx…): ") != std::string::npos,
            c.riga_log)
            << c.nome << ": " << log;
    }
    Banco b(false);
    *b.semplice = ClientFinto({ok("{\"a\":\"\xff\"}")});
    // Unlike a syntax error, which gives an empty result, invalid UTF-8 throws. The text GET
    // treats the same byte differently again and replaces it.
    EXPECT_THROW(b.http._http_get_json("https://api.test/", {}), std::runtime_error)
        << "a body that is not UTF-8 is the source's fault, for the dispatcher";
}

TEST(BytesHttp, PercorsoBrowserENonRumoroso) {
    struct Caso {
        const char* nome;
        bool con_browser;
        std::deque<RispostaGet> browser;
        std::deque<RispostaGet> semplice;
        std::optional<std::string> atteso;
    };
    // Unlike the text GET, an empty 200 from the browser is not tried again. The plain client has
    // "s" ready in that case and in the 404 one, so an unwanted second attempt would return it and
    // fail the comparison.
    const std::vector<Caso> casi = {
        {"browser 200", true, {ok("b")}, {}, "b"},
        {"browser vuoto: niente, nessun secondo tentativo",
         true,
         {ok("")},
         {ok("s")},
         std::nullopt},
        {"browser 404: niente", true, {ok("", 404)}, {ok("s")}, std::nullopt},
        {"browser in errore: semplice", true, {guasto()}, {ok("s")}, "s"},
        {"senza browser: semplice", false, {}, {ok("s")}, "s"},
        {"semplice in errore", false, {}, {ok("", 404)}, std::nullopt},
    };
    for (const auto& c : casi) {
        Banco b(c.con_browser);
        if (b.browser) {
            *b.browser = ClientFinto(c.browser);
        }
        *b.semplice = ClientFinto(c.semplice);
        CaptureStdout();
        // The last argument asks for silence, and the check below wants no output at all, even in
        // the cases that fail.
        const auto r = b.http._http_get_bytes("https://s.test/x", {}, true);
        EXPECT_EQ(GetCapturedStdout(), "") << c.nome << ": quiet means no line";
        EXPECT_EQ(r, c.atteso) << c.nome;
    }
}

TEST(ClientCurl, GetRealeSuServerLocale) {
    quillmere::test::ServerFinto server([](const httplib::Request& req, httplib::Response& res) {
        // A 503 must come back as an answer with its status, because the callers treat an HTTP
        // error differently from a connection that gave nothing.
        if (req.path == "/errore") {
            res.status = 503;
            res.set_content("giu'", "text/plain");
            return;
        }
        res.set_content("ciao " + req.get_header_value("X-Prova"), "text/plain");
    });
    ClientCurlFonti client;
    const auto r =
        client.get({server.url() + "/pagina", {{"X-Prova", "42"}}, std::chrono::seconds(5)});
    EXPECT_TRUE(r.risposta);
    EXPECT_EQ(r.stato, 200);
    EXPECT_EQ(r.corpo, "ciao 42");
    const auto e = client.get({server.url() + "/errore", {}, std::chrono::seconds(5)});
    EXPECT_TRUE(e.risposta);
    EXPECT_EQ(e.stato, 503);
    quillmere::test::ServerMuto muto;
    // A GET without an answer leaves risposta false and a text in errore. The 300 ms limit keeps
    // this case short.
    const auto t = client.get({muto.url() + "/", {}, std::chrono::milliseconds(300)});
    EXPECT_FALSE(t.risposta);
    EXPECT_FALSE(t.errore.empty());
    // This libcurl cannot present a browser's fingerprint: the plain path serves alone.
    EXPECT_EQ(crea_client_browser(), nullptr);
}

} // namespace
