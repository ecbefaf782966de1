#include "feed/messaggio_surebet.h"

#include <gtest/gtest.h>
#include <string>

namespace quillmere::feed {
namespace {

Surebet j(const char* testo) {
    return Surebet::parse(testo);
}

TEST(MessaggioSurebet, TipoDelMessaggio) {
    EXPECT_EQ(tipo_messaggio(j(R"({"id":"a"})")), TipoMessaggio::completa);
    EXPECT_EQ(tipo_messaggio(j(R"({"tipo":"nuova"})")), TipoMessaggio::completa);
    EXPECT_EQ(tipo_messaggio(j(R"({"tipo":7})")), TipoMessaggio::completa);
    EXPECT_EQ(tipo_messaggio(j(R"({"tipo":"rimozione"})")), TipoMessaggio::rimozione);
    EXPECT_EQ(tipo_messaggio(j(R"({"tipo":"a_rischio"})")), TipoMessaggio::a_rischio);
    EXPECT_EQ(tipo_messaggio(j(R"({"tipo":"rientro"})")), TipoMessaggio::rientro);
    EXPECT_FALSE(nome_tipo(TipoMessaggio::completa));
    EXPECT_EQ(*nome_tipo(TipoMessaggio::a_rischio), "a_rischio");
}

TEST(MessaggioSurebet, ChiaveRigaRicadeSullIdDellEntry) {
    EXPECT_EQ(chiave_riga(j(R"({"id":"sb-1"})"), "1-0"), "sb-1");
    EXPECT_EQ(chiave_riga(j(R"({"id":""})"), "1-0"), "1-0");
    EXPECT_EQ(chiave_riga(j(R"({"id":null})"), "1-0"), "1-0");
    EXPECT_EQ(chiave_riga(j(R"({"tipo":"rimozione"})"), "17-3"), "17-3");
    // A numeric id keys the row as the portfolio keys its session.
    EXPECT_EQ(chiave_riga(j(R"({"id":7})"), "1-0"), "7");
    EXPECT_EQ(chiave_riga(j(R"({"id":1.5})"), "1-0"), "1.5");
    EXPECT_EQ(chiave_riga(j(R"({"id":true})"), "1-0"), "1-0");
}

TEST(MessaggioSurebet, GambaTolta) {
    const Surebet snai = j(R"({"bookmaker":"snai","quota":2.1})");
    const Surebet senza = j(R"({"quota":2.1})");
    struct Caso {
        const char* tolte;
        bool snai;
        bool senza_bookmaker;
    };
    for (const Caso& c :
         {Caso{"false", false, false}, Caso{"null", true, true}, Caso{"[]", false, false},
          Caso{R"(["goldbet"])", false, false}, Caso{R"(["goldbet","snai"])", true, false},
          Caso{R"("snai")", false, false}}) {
        SCOPED_TRACE(c.tolte);
        EXPECT_EQ(gamba_tolta(snai, j(c.tolte)), c.snai);
        EXPECT_EQ(gamba_tolta(senza, j(c.tolte)), c.senza_bookmaker);
    }
}

TEST(MessaggioSurebet, QuotaEffettivaDellAlternativa) {
    const Surebet gamba = j(R"({"bookmaker":"snai","quota":2.1})");
    EXPECT_EQ(quota_effettiva(j(R"({"bookmaker":"sisal","quota":2.05})"), gamba), 2.05);
    EXPECT_EQ(quota_effettiva(j(R"({"bookmaker":"sisal","quota":null})"), gamba), 2.1);
    EXPECT_EQ(quota_effettiva(j(R"({"bookmaker":"sisal"})"), gamba), 2.1);
    EXPECT_FALSE(quota_effettiva(j(R"({"bookmaker":"sisal"})"), j(R"({"bookmaker":"snai"})")));
}

TEST(MessaggioSurebet, SnapshotARischioDiventaSurebetPiuMessaggio) {
    const Surebet valore = j(R"({"gambe":[{"bookmaker":"snai","quota":2.1}],"sport":"Tennis",
        "a_rischio_attivo":true,"gambe_tolte":["snai"],"quote_attuali_rischio":{"sisal":1.9},
        "stato_linee_rischio":{"1":[]},"timestamp":5})");
    const SnapshotDiviso d = dividi_snapshot(valore, "sb-9");
    EXPECT_EQ(
        d.surebet.dump(),
        R"({"gambe":[{"bookmaker":"snai","quota":2.1}],"sport":"Tennis","timestamp":5,"id":"sb-9"})");
    ASSERT_TRUE(d.a_rischio);
    EXPECT_EQ(
        d.a_rischio->dump(),
        R"({"id":"sb-9","tipo":"a_rischio","gambe_tolte":["snai"],"quote_attuali":{"sisal":1.9},"stato_linee":{"1":[]}})");

    // A null `gambe_tolte` is kept as null (every leg dropped); a missing one is false.
    const SnapshotDiviso nullo =
        dividi_snapshot(j(R"({"id":"x","gambe":[1],"a_rischio_attivo":true,"gambe_tolte":null})"));
    EXPECT_TRUE(nullo.a_rischio->at("gambe_tolte").is_null());
    const SnapshotDiviso assente =
        dividi_snapshot(j(R"({"id":"x","gambe":[1],"a_rischio_attivo":true})"));
    EXPECT_EQ(assente.a_rischio->at("gambe_tolte"), false);
    EXPECT_EQ(assente.a_rischio->at("quote_attuali"), Surebet::object());

    // Not at risk: the snapshot fields are dropped and ignored; an own `id` is kept.
    const SnapshotDiviso sano = dividi_snapshot(
        j(R"({"id":"proprio","gambe":[1],"a_rischio_attivo":false,"gambe_tolte":null})"), "campo");
    EXPECT_FALSE(sano.a_rischio);
    EXPECT_EQ(sano.surebet.dump(), R"({"id":"proprio","gambe":[1]})");
}

TEST(MessaggioSurebet, DecodificaPayload) {
    const PayloadDecodificato ok = decodifica_payload(R"({"id":"a","quota":2.0,"z":1,"b":2})");
    ASSERT_TRUE(ok);
    // Key order and the form of numbers travel unchanged.
    EXPECT_EQ(ok.messaggio->dump(), R"({"id":"a","quota":2.0,"z":1,"b":2})");

    const std::string profondo(PROFONDITA_MASSIMA_PAYLOAD + 1, '[');
    const std::string al_limite = "{\"a\":" + std::string(PROFONDITA_MASSIMA_PAYLOAD - 1, '[') +
                                  std::string(PROFONDITA_MASSIMA_PAYLOAD - 1, ']') + "}";
    EXPECT_TRUE(decodifica_payload(al_limite));
    for (const std::string& cattivo :
         {std::string(), std::string("non json"), std::string("[1,2]"), std::string("\"testo\""),
          std::string("42"), std::string("{\"a\":"), std::string("{\"a\":\"\xff\"}"),
          std::string("{} {}"), profondo,
          std::string("{\"a\":\"[[[[\"}") + std::string(300, '[')}) {
        const PayloadDecodificato d = decodifica_payload(cattivo);
        EXPECT_FALSE(d) << cattivo.substr(0, 20);
        EXPECT_FALSE(d.errore.empty());
    }
}

} // namespace
} // namespace quillmere::feed
