// A close while a source is answering: the request in flight is cancelled, the run ends at
// once and saves nothing.
#include "portfolio/liquidazione/liquidazione_silenziosa.h"
#include "settlement/fonti_http.h"
#include "support/attese.h"
#include "support/cartella_portafoglio_test.h"
#include "support/server_ostile.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using namespace quillmere;
using namespace quillmere::settlement;
using Modo = quillmere::test::ServerOstile::Modo;
using quillmere::test::ServerOstile;

class ChiusuraInVolo : public CartellaPortafoglioTest {};

TEST_F(ChiusuraInVolo, LaChiusuraAnnullaLaRichiestaInCorsoENonAttende) {
    const auto inizio = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    const portfolio::Documento sb{
        {"id", "sa"},
        {"match", "Ilves vs KuPS"},
        {"sport", "Calcio - Veikkausliiga"},
        {"mercato", "1X2"},
        {"mercato_etichetta", "1X2"},
        {"commence_time", inizio.toString(Qt::ISODate).toStdString()},
        {"gambe", portfolio::Documento::array({{{"esito", "1"}, {"bookmaker", "snai"}}})}};
    archivio_->aggiornamento_bloccato([&](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 100, "deposito di prova", "deposito");
        portfolio::segna_giocata(
            d, {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2, .stake = 10});
    });
    const std::string prima = leggi(percorso_);
    ServerOstile server(Modo::lento, 100000);
    // The main window's own pair: the HTTP sources of its settings, stopped by its close.
    LiquidazioneSilenziosa l(archivio_, crea_accesso_http_fonti());
    l._prova_liquidazione_portafoglio_silenziosa(quillmere::test::config_fonti_verso(server.url()));
    ASSERT_TRUE(quillmere::test::attendi_con_eventi([&] { return server.connessioni() > 0; }));
    QElapsedTimer t;
    t.start();
    // A wait far beyond the bound tells a cancelled run from one waited for, however busy the
    // machine.
    l.ferma(20000);
    EXPECT_LT(t.elapsed(), 5000) << "the run was cancelled, not waited for";
    EXPECT_TRUE(quillmere::test::attendi_senza_eventi([&] { return server.interrotte() > 0; },
                                                      std::chrono::seconds(5)))
        << "the client hung up";
    EXPECT_EQ(server.connessioni(), 1) << "nothing more was asked after the cancel";
    EXPECT_EQ(leggi(percorso_), prima) << "a cancelled run saves nothing";
}

} // namespace
