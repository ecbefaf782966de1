#include "base/testi_importi.h"

#include <gtest/gtest.h>
#include <limits>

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

// Every form of money and odds, rounded from the exact binary value with ties to even.
TEST(Formato, ImportiEQuote) {
    enum class Forma { attaccato, euro, virgola, cifra, percento, percento_virgola, quota };
    struct Caso {
        Forma forma;
        double valore;
        int decimali;
        Segno segno;
        const char* atteso;
    };
    const Segno n = Segno::solo_negativo;
    const Segno s = Segno::sempre;
    const Caso casi[] = {
        // The board: point, "€" right after.
        {Forma::attaccato, 12.5, 2, n, "12.50€"},
        {Forma::attaccato, 49.5, 0, n, "50€"},
        {Forma::attaccato, 48.5, 0, n, "48€"},
        {Forma::attaccato, -3.0, 0, s, "-3€"},
        // Messages: point, a space, "€".
        {Forma::euro, 12.5, 2, n, "12.50 €"},
        {Forma::euro, -3.2, 2, n, "-3.20 €"},
        {Forma::euro, 0.0, 2, n, "0.00 €"},
        {Forma::euro, -0.004, 2, n, "0.00 €"},
        {Forma::euro, -0.005, 2, n, "-0.01 €"},
        {Forma::euro, 0.125, 2, n, "0.12 €"},
        {Forma::euro, 0.375, 2, n, "0.38 €"},
        {Forma::euro, 2.675, 2, n, "2.67 €"},
        {Forma::euro, 0.045, 2, n, "0.04 €"},
        {Forma::euro, 1234567.891, 2, n, "1234567.89 €"},
        {Forma::euro, 1e15 + 0.25, 2, n, "1000000000000000.25 €"},
        {Forma::euro, 0.0, 2, s, "+0.00 €"},
        {Forma::euro, -0.004, 2, s, "+0.00 €"},
        {Forma::euro, 5.0, 2, s, "+5.00 €"},
        // Chips and detail panel: comma, a space, "€".
        {Forma::virgola, 1234.5, 2, n, "1234,50 €"},
        {Forma::virgola, -0.005, 2, n, "-0,01 €"},
        {Forma::virgola, 0.0, 2, n, "0,00 €"},
        {Forma::virgola, 12.25, 1, s, "+12,2 €"},
        {Forma::cifra, 100.0, 2, n, "100.00"},
        {Forma::cifra, -1.255, 2, s, "-1.25"},
        {Forma::percento, 2.754, 2, s, "+2.75%"},
        {Forma::percento, -1.0, 2, s, "-1.00%"},
        {Forma::percento_virgola, 12.25, 1, n, "12,2%"},
        {Forma::percento_virgola, 8.0, 2, n, "8,00%"},
        // Odds with 2 and 3 decimals.
        {Forma::quota, 2.105, 3, n, "2.105"},
        {Forma::quota, 2.1, 2, n, "2.10"},
        {Forma::quota, 2.0049, 2, n, "2.00"},
        {Forma::quota, 1.9999, 3, n, "2.000"},
    };
    for (const Caso& c : casi) {
        std::string testo;
        switch (c.forma) {
        case Forma::attaccato:
            testo = testo_euro_attaccato(c.valore, c.decimali, c.segno);
            break;
        case Forma::euro:
            testo = testo_euro(c.valore, c.decimali, c.segno);
            break;
        case Forma::virgola:
            testo = testo_euro_virgola(c.valore, c.decimali, c.segno);
            break;
        case Forma::cifra:
            testo = testo_cifra(c.valore, c.decimali, c.segno);
            break;
        case Forma::percento:
            testo = testo_percento(c.valore, c.decimali, c.segno);
            break;
        case Forma::percento_virgola:
            testo = testo_percento_virgola(c.valore, c.decimali, c.segno);
            break;
        case Forma::quota:
            testo = testo_quota_fissa(c.valore, c.decimali);
            break;
        }
        EXPECT_EQ(testo, c.atteso) << static_cast<int>(c.forma) << " " << c.valore;
    }
    // Odds as received keep their own digits; what is not a finite number shows nothing.
    const std::pair<json, const char*> quote[] = {
        {json::parse("2"), "2"},
        {json::parse("2.0"), "2.0"},
        {json::parse("2.10"), "2.1"},
        {json::parse("1.955"), "1.955"},
        {json("2.5"), ""},
        {json(std::numeric_limits<double>::infinity()), ""},
        {json(nullptr), ""},
    };
    for (const auto& [quota, atteso] : quote) {
        EXPECT_EQ(testo_quota(quota), atteso) << quota.dump();
    }
}

TEST(Formato, QuoteEsitiEConsiglio) {
    EXPECT_EQ(testo_quota(json::parse("2")), "2");
    EXPECT_EQ(testo_quota(json::parse("2.0")), "2.0");
    EXPECT_EQ(testo_quota(json::parse("2.10")), "2.1");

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
