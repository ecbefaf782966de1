// Every result source against servers that answer with too much, with a compressed bomb or
// one byte a second: each ends as a clean failure of that source, within its bounds.
#include "settlement/ambito_richieste_fonti.h"
#include "settlement/fonti_http.h"
#include "settlement/liquidazione_automatica.h"
#include "support/server_ostile.h"

#include <future>
#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using namespace quillmere;
using namespace quillmere::settlement;
using Modo = quillmere::test::ServerOstile::Modo;
using quillmere::test::ServerOstile;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr std::size_t MIB = std::size_t{1} << 20;

const std::vector<std::string> FONTI = {"diretta",   "livescore", "fotmob",
                                        "sofascore", "aiscore",   "futbol24",
                                        "scoremer",  "apisports", "rapidapi"};

std::vector<RigaFixture> chiedi(const std::string& url, const std::string& fonte) {
    const auto registro = crea_registro_fonti_http(
        ImpostazioniFonti::da_config(quillmere::test::config_fonti_verso(url)),
        crea_accesso_http_fonti());
    return registro->fetch_fixtures_fonte(fonte, QDateTime::currentDateTime(), {1}, "chiave",
                                          "Ilves - KuPS", "Veikkausliiga");
}

TEST(FontiOstili, OgniFonteRifiutaUnCorpoOltreIlLimiteDopoLaDecompressione) {
    struct Caso {
        const char* nome;
        Modo modo;
        std::size_t dimensione;
    };
    const std::vector<Caso> casi = {
        {"64 MiB dichiarati", Modo::enorme, 64 * MIB},
        {"64 MiB fino alla chiusura", Modo::enorme_senza_lunghezza, 64 * MIB},
        {"gzip di 4 MiB che si apre in 4 GiB", Modo::gzip, 4096 * MIB},
    };
    for (const auto& caso : casi) {
        for (const auto& fonte : FONTI) {
            ServerOstile server(caso.modo, caso.dimensione);
            CaptureStdout();
            const auto righe = chiedi(server.url(), fonte);
            const std::string log = GetCapturedStdout();
            EXPECT_TRUE(righe.empty()) << caso.nome << ", " << fonte;
            EXPECT_NE(log.find("risposta oltre 8 MiB"), std::string::npos)
                << caso.nome << ", " << fonte << ": the log says why\n"
                << log;
            ASSERT_GE(server.connessioni(), 1) << fonte;
            if (caso.modo != Modo::gzip) {
                // Far less than asked for: the client hung up, it did not read to the end.
                EXPECT_LT(server.byte_scritti(), server.connessioni() * (caso.dimensione / 2))
                    << caso.nome << ", " << fonte;
            }
        }
    }
}

TEST(FontiOstili, UnaFonteCheGocciolaNonTieneOltreLaScadenza) {
    // Every source at once, each in its own thread and scope: one byte a second for ever.
    std::vector<std::unique_ptr<ServerOstile>> server;
    std::vector<std::future<std::pair<size_t, qint64>>> esiti;
    for (const auto& fonte : FONTI) {
        server.push_back(std::make_unique<ServerOstile>(Modo::lento, 100000));
        esiti.push_back(std::async(std::launch::async, [url = server.back()->url(), fonte] {
            QElapsedTimer t;
            t.start();
            const AmbitoRichiesteFonti scadenza(std::chrono::milliseconds(700));
            const auto righe = chiedi(url, fonte);
            return std::pair{righe.size(), t.elapsed()};
        }));
    }
    for (size_t i = 0; i < FONTI.size(); ++i) {
        const auto [righe, ms] = esiti[i].get();
        EXPECT_EQ(righe, 0u) << FONTI[i];
        // The drip would last a day; the deadline ends every page and client of the source.
        EXPECT_LT(ms, 5000) << FONTI[i];
        EXPECT_GE(server[i]->connessioni(), 1) << FONTI[i];
    }
}

// A source that records the time left to it in the scope it is asked in.
class FontiCronometrate final : public FontiRisultati {
public:
    std::vector<std::chrono::milliseconds> resto;

    std::vector<RigaFixture> fetch_fixtures_fonte(std::string_view, const QDateTime&,
                                                  const std::vector<int>&, const std::string&,
                                                  const std::string&, const std::string&) override {
        resto.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
            AmbitoRichiesteFonti::corrente().scadenza - std::chrono::steady_clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return {};
    }
};

TEST(FontiOstili, OgniFonteDellaCascataHaLaSuaScadenzaPerTuttiIGiorni) {
    FontiCronometrate fonti;
    const nlohmann::ordered_json sessione{
        {"match", "Ilves vs KuPS"},
        {"sport", "Calcio - Veikkausliiga"},
        {"commence_time", "2026-07-22T18:00:00+00:00"},
        {"gambe", nlohmann::ordered_json::array({{{"esito", "1"}, {"stato", "piazzata"}}})}};
    EXPECT_FALSE(prova_liquidazione_automatica(sessione, "", fonti, "auto", 0.78));
    ASSERT_EQ(fonti.resto.size(), 7u * 3u) << "seven sources, three days each";
    for (size_t i = 0; i < fonti.resto.size(); ++i) {
        EXPECT_LE(fonti.resto[i], SCADENZA_RICHIESTA_FONTE) << i;
        EXPECT_GT(fonti.resto[i], SCADENZA_RICHIESTA_FONTE - std::chrono::seconds(5)) << i;
        if (i % 3 != 0) {
            // The days of one source share its budget; the next source starts afresh.
            EXPECT_LT(fonti.resto[i], fonti.resto[i - 1]) << i;
        }
    }
    EXPECT_EQ(AmbitoRichiesteFonti::corrente().scadenza,
              std::chrono::steady_clock::time_point::max())
        << "outside the cascade nothing is bounded";
}

} // namespace
