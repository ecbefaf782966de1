// The listener and the board in a process of their own, killed with SIGKILL during a burst.
#include "cicli_uccisione.h"
#include "support/server_redis_test.h"

#include <gtest/gtest.h>
#include <iostream>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace quillmere;

// The board's thread is kept busy, so that entries wait in its queue when the kill comes.
TEST(TabelloneUcciso, NessunaVocePersaEDoppieSoloComeRecupero) {
    test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    QTemporaryDir dir;
    const QString cursore = dir.path() + "/ultimo_id_redis_lab.txt";
    {
        QFile f(cursore);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0-0");
    }
    const auto esito = feed::test::esegui_cicli_uccisione(
        server, QStringLiteral(OSPITE_TABELLONE),
        {QString::fromStdString(server.url()), cursore, QStringLiteral("3")},
        feed::test::cicli_richiesti(10), 300);
    std::cout << "[cicli] " << esito.cicli << " uccisioni, " << esito.pubblicate << " pubblicate, "
              << esito.perse << " perse, " << esito.doppie << " doppie\n";
    EXPECT_GT(esito.pubblicate, 300u);
    EXPECT_EQ(esito.perse, 0u);
    EXPECT_EQ(esito.doppie_non_recupero, 0u);
}

} // namespace
