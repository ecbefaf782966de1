// Bodies exchanged with the service are bounded both ways: nothing over the bound is sent, and
// an answer over it is cut off as a failure instead of filling the memory.
#include "account/richiesta_servizio.h"
#include "support/server_ostile.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmere::account;
using Modo = quillmere::test::ServerOstile::Modo;
using quillmere::test::ServerOstile;

constexpr std::size_t MIB = std::size_t{1} << 20;

TEST(CorpiServizio, UnaRispostaOltreIlLimiteVieneTroncataComeErrore) {
    for (const Modo modo : {Modo::enorme, Modo::enorme_senza_lunghezza}) {
        ServerOstile server(modo, 256 * MIB);
        const RispostaHttp r =
            richiesta_http("GET", server.url() + "/api/v1/portafoglio", std::nullopt, "t");
        EXPECT_EQ(r.esito, RispostaHttp::Esito::troppo_grande) << r.motivo;
        EXPECT_EQ(r.motivo, "risposta oltre 64 MiB, rifiutata");
        EXPECT_TRUE(r.corpo.empty());
        EXPECT_LT(server.byte_scritti(), 128 * MIB) << "the client hung up";
        const RispostaServizio s = _richiesta_json("GET", server.url() + "/api/v1/me");
        EXPECT_EQ(s.payload["errore"], "troppo_grande");
    }
}

TEST(CorpiServizio, UnaBombaGzipEUnServizioCheGocciolaFinisconoComeErroriDelServizio) {
    // The client asks for no compression: a service sending gzip anyway is read as it came,
    // bounded by its raw size, and is no JSON.
    ServerOstile bomba(Modo::gzip, 1024 * MIB);
    const RispostaServizio b = _richiesta_json("GET", bomba.url() + "/api/v1/me");
    EXPECT_EQ(b.payload["errore"], "risposta_non_valida");
    // One byte a second ends at the request's time-out.
    imposta_timeout_richieste(std::chrono::milliseconds(700));
    ServerOstile lento(Modo::lento, 100000);
    const RispostaServizio l = _richiesta_json("GET", lento.url() + "/api/v1/me");
    imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S));
    EXPECT_EQ(l.payload["errore"], "timeout");
    EXPECT_EQ(l.stato, 0);
}

TEST(CorpiServizio, UnCorpoOltreIlLimiteNonVieneInviato) {
    ServerOstile server(Modo::enorme, 16);
    const std::string corpo(quillmere::LIMITE_SCAMBIO_PORTAFOGLIO + 1, ' ');
    const RispostaHttp r = richiesta_http("POST", server.url() + "/api/v1/portafoglio", corpo, "t");
    EXPECT_EQ(r.esito, RispostaHttp::Esito::troppo_grande);
    EXPECT_EQ(r.motivo, "dati da inviare oltre 64 MiB, non inviati");
    EXPECT_EQ(server.connessioni(), 0);
}

} // namespace
