#include "support/cartella_portafoglio_test.h"
#include "support/surebet_prova.h"

using namespace quillmere::portfolio;
using quillmere::test::surebet_prova;
using std::chrono::hours;

namespace {

const Istante ADESSO = std::chrono::system_clock::now();

std::string iso_utc(Istante t) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
        .toStdString();
}

Documento messaggio(const std::string& id, double quota_1, double quota_alt_2) {
    Documento m = surebet_prova({.id = id, .gambe = {{"1", "snai", quota_1}, {"2", "sisal", 2.0}}});
    m["gambe"][1]["alternative"] = {{{"bookmaker", "eurobet"}, {"quota", quota_alt_2}},
                                    {{"bookmaker", "bet365"}, {"tolta", true}}};
    return m;
}

const Documento* gamba(const Documento& d, std::size_t sessione, const std::string& book) {
    for (const auto& g : d["sessioni"][sessione]["gambe"]) {
        if (g["bookmaker"] == book && g["stato"] == "piazzata") {
            return &g;
        }
    }
    return nullptr;
}

} // namespace

class QuoteChiusuraTest : public CartellaPortafoglioTest {};

// The last price seen before the start is kept on the placed leg it belongs to, whatever part of
// the message carried it; after the start, on other surebets or on settled sessions nothing moves.
TEST_F(QuoteChiusuraTest, UltimaQuotaPrimaDellInizio) {
    Documento d = documento_vuoto();
    const std::string inizio = iso_utc(ADESSO + hours(3));
    for (const char* id : {"sb1", "sb2", "sb3"}) {
        Documento sb = messaggio(id, 2.1, 2.05);
        sb["commence_time"] = std::string(id) == "sb2" ? Documento() : Documento(inizio);
        segna_giocata(
            d,
            {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 10});
        segna_giocata(d, {.surebet = sb,
                          .esito = "2",
                          .bookmaker = "eurobet",
                          .quota_giocata = 2.05,
                          .stake = 10});
    }
    liquida_sessione(d, d["sessioni"][2]["id"].get<std::string>(), {"1"});
    archivio_->salva(d);

    OsservatoreQuoteChiusura o(*archivio_);
    o.osserva_messaggio(messaggio("sb1", 2.0, 1.95), ADESSO);
    d = archivio_->carica();
    EXPECT_EQ((*gamba(d, 0, "snai"))[CHIAVE_QUOTA_CHIUSURA], 2.0);
    EXPECT_EQ((*gamba(d, 0, "eurobet"))[CHIAVE_QUOTA_CHIUSURA], 1.95);

    // An at-risk message brings the fresh lines by outcome.
    o.osserva_messaggio({{"id", "sb1"},
                         {"tipo", "a_rischio"},
                         {"stato_linee", {{"1", {{{"bookmaker", "snai"}, {"quota", 1.9}}}}}}},
                        ADESSO + hours(1));
    // After the start the price is no longer the closing one.
    o.osserva_messaggio(messaggio("sb1", 1.5, 1.5), ADESSO + hours(4));
    // No start known, or settled: nothing to keep.
    for (const char* id : {"sb2", "sb3"}) {
        o.osserva_messaggio(messaggio(id, 1.7, 1.7), ADESSO);
    }
    o.osserva("sb1", "2", "eurobet", 1.92, ADESSO + hours(2));
    d = archivio_->carica();
    EXPECT_EQ((*gamba(d, 0, "snai"))[CHIAVE_QUOTA_CHIUSURA], 1.9);
    EXPECT_EQ((*gamba(d, 0, "eurobet"))[CHIAVE_QUOTA_CHIUSURA], 1.92);
    for (std::size_t s : {1u, 2u}) {
        EXPECT_FALSE(gamba(d, s, "snai")->contains(CHIAVE_QUOTA_CHIUSURA));
    }

    // The statistics read it once the session is settled: 2.1 / 1.9 - 1 and 2.05 / 1.92 - 1.
    liquida_sessione(d, d["sessioni"][0]["id"].get<std::string>(), {"1"});
    d["sessioni"][1]["stato"] = "annullata";
    const Documento j = json_statistiche(statistiche_periodo(d, std::nullopt, std::nullopt), d);
    EXPECT_NEAR(j["clv_pct"].get<double>(), (2.1 / 1.9 - 1 + 2.05 / 1.92 - 1) / 2 * 100, 0.005);
    EXPECT_NEAR(j["per_bookmaker"]["snai"]["clv_pct"].get<double>(), (2.1 / 1.9 - 1) * 100, 0.005);
}

// A leg marked after the list of legs to watch was read is followed once told of the change.
TEST_F(QuoteChiusuraTest, GambaSegnataDopoLaLettura) {
    OsservatoreQuoteChiusura o(*archivio_);
    o.osserva_messaggio(messaggio("sb1", 2.0, 2.0), ADESSO);
    Documento sb = messaggio("sb1", 2.1, 2.05);
    sb["commence_time"] = iso_utc(ADESSO + hours(3));
    archivio_->aggiornamento_bloccato([&](Documento& d) {
        segna_giocata(
            d,
            {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 10});
    });
    o.invalida();
    o.osserva_messaggio(messaggio("sb1", 2.02, 2.0), ADESSO);
    EXPECT_EQ((*gamba(archivio_->carica(), 0, "snai"))[CHIAVE_QUOTA_CHIUSURA], 2.02);
}
