#include "base/testi_importi.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace quillmere;

TEST(Formato, TempoTrascorso) {
    const std::pair<double, const char*> casi[] = {{-5, "adesso"},   {59.9, "adesso"},
                                                   {60, "1min"},     {3599, "59min"},
                                                   {3 * 3600, "3h"}, {86400 * 2 + 5, "2g"}};
    for (const auto& [s, atteso] : casi) {
        EXPECT_EQ(_formatta_tempo_trascorso(s), atteso) << s;
    }
}

TEST(Formato, DataEvento) {
    const QDateTime locale(QDate(2026, 12, 20), QTime(18, 30));
    const std::string iso = locale.toUTC().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(_formatta_data_evento(iso), "20/12 18:30");
    EXPECT_EQ(_formatta_data_evento("2026-12-20T18:30:00"), "20/12 18:30");
    EXPECT_EQ(_formatta_data_evento("domani"), "?");
    EXPECT_EQ(_formatta_data_evento(nullptr), "?");
    EXPECT_EQ(_epoch_da_commence_time("2026-01-01T02:00:00+02:00").value_or(-1), 1767225600.0);
    EXPECT_EQ(_epoch_da_commence_time("2026-01-01T00:00:00Z").value_or(-1), 1767225600.0);
    EXPECT_FALSE(_epoch_da_commence_time(""));
}

TEST(Formato, QuoteEsitiEConsiglio) {
    EXPECT_EQ(testo_quota(json::parse("2")), "2");
    EXPECT_EQ(testo_quota(json::parse("2.0")), "2.0");
    EXPECT_EQ(testo_quota(json::parse("2.10")), "2.1");
    EXPECT_EQ(testo_importo(49.5, 0), "50\xE2\x82\xAC");

    const json uo = {{"mercato", "U/O 5.5"}};
    EXPECT_EQ(_etichetta_esito_mercato("Over 5,5", {}), "O 5.5");
    EXPECT_EQ(_etichetta_esito_mercato(" under 2.5 ", {}), "U 2.5");
    EXPECT_EQ(_etichetta_esito_mercato("U", uo), "U 5.5");
    EXPECT_EQ(_etichetta_esito_mercato("X", uo), "X");
    EXPECT_EQ(_etichetta_esito_mercato("  ", uo), "?");

    const std::vector<json> gambe = {{{"scarto_dal_consenso", nullptr}},
                                     {{"scarto_dal_consenso", 0.5}},
                                     json::object(),
                                     {{"scarto_dal_consenso", 0.9}}};
    const auto c = _consiglio_puntata_per_gambe(gambe);
    EXPECT_EQ(c, (std::map<std::size_t, std::string>{{1, "Seconda"}, {3, "Prima"}}));

    EXPECT_EQ(tooltip_rischio(json::object(), 50.0), "puntata limitata a 50\xE2\x82\xAC");
    EXPECT_EQ(tooltip_rischio({{"motivo_fattibilita", "ok"}}, 50.0),
              "ok - puntata limitata a 50\xE2\x82\xAC");
    EXPECT_EQ(tooltip_rischio({{"motivo_fattibilita", "ok"}}, std::nullopt), "ok");
    EXPECT_EQ(testo_rischio(json::object()), "\xF0\x9F\x9F\xA1 Medio");
}

TEST(Formato, VariazioneQuotaResta) {
    MemoriaVariazioni memoria;
    const std::pair<std::string, std::string> c{"1", "snai"};
    EXPECT_EQ(_variazione_quota(memoria, c, 2.10).testo, "");
    auto v = _variazione_quota(memoria, c, 2.05);
    EXPECT_EQ(v.testo, "\xE2\x96\xBC 2.1");
    EXPECT_EQ(v.colore, ColoreVariazione::scesa);
    EXPECT_EQ(_variazione_quota(memoria, c, 2.05).testo, "\xE2\x96\xBC 2.1");
    v = _variazione_quota(memoria, c, 2.20);
    EXPECT_EQ(v.testo, "\xE2\x96\xB2 2.05");
    EXPECT_EQ(v.colore, ColoreVariazione::salita);
    // The previous odds as they were received: a whole number stays whole.
    _variazione_quota(memoria, c, 2.0, "2");
    EXPECT_EQ(_variazione_quota(memoria, c, 2.5, "2.5").testo, "\xE2\x96\xB2 2");
    EXPECT_TRUE(gamba_tolta(nullptr, "x"));
    EXPECT_FALSE(gamba_tolta(false, "x"));
    EXPECT_TRUE(gamba_tolta(json({"x"}), "x"));
    EXPECT_FALSE(gamba_tolta(json::array(), "x"));
}
