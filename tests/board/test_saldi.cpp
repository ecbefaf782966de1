#include "board/saldi.h"

#include <gtest/gtest.h>

using namespace quillmere;
using namespace quillmere::board;

TEST(Saldi, MappaStileEChip) {
    const json doc = json::parse(R"({"conti": {"snai": {"disponibile": 50.004}, "sisal": {}}})");
    const MappaSaldi m = mappa_disponibili_da_documento(doc);
    EXPECT_EQ(m, (MappaSaldi{{"snai", 50.0}, {"sisal", 0.0}}));

    using E = StileSaldoStake::Esito;
    EXPECT_EQ(stile_saldo_stake("goldbet", 10.0, 0, m).esito, E::base);
    EXPECT_EQ(stile_saldo_stake("snai", "x", 0, m).esito, E::invariato);
    const auto ok = stile_saldo_stake("snai", 50.0, 2, m);
    EXPECT_EQ(ok.esito, E::coperto);
    EXPECT_EQ(ok.tooltip, "Disponibile su SNAI: 50.00 \xE2\x82\xAC");
    const auto ko = stile_saldo_stake("snai", 50.01, 2, m);
    EXPECT_EQ(ko.esito, E::insufficiente);
    EXPECT_EQ(ko.tooltip,
              "Saldo insufficiente su SNAI: stake 50.01 \xE2\x82\xAC > disponibile 50.00 "
              "\xE2\x82\xAC.\nApri la pagina \"Conti\" per depositare.");

    const auto guasto = testi_chip_conti(std::nullopt);
    EXPECT_EQ(guasto.disponibile, " Disponibile: \xE2\x80\x94 ");
    EXPECT_FALSE(guasto.tooltip);
    const auto vuoto = testi_chip_conti(json{{"n_conti", 0}});
    EXPECT_EQ(vuoto.in_gioco, " In gioco: 0,00 \xE2\x82\xAC ");
    EXPECT_EQ(vuoto.tooltip.value_or("").substr(0, 23), "Nessun conto impostato.");
    const auto pieno = testi_chip_conti(json{
        {"n_conti", 2}, {"disponibile", 1234.5}, {"impegnato", 20}, {"saldo_contabile", 1254.5}});
    EXPECT_EQ(pieno.disponibile, " Disponibile: 1234,50 \xE2\x82\xAC ");
    EXPECT_EQ(
        pieno.tooltip.value_or(""),
        "Disponibile totale su 2 conti: 1234.50 \xE2\x82\xAC\nIn gioco (stake su gambe aperte): "
        "20.00 \xE2\x82\xAC\nSaldo contabile: 1254.50 \xE2\x82\xAC\n\nLa puntata da distribuire "
        "(campo a sinistra) e' indipendente.");
    const auto uno = testi_chip_conti(json{{"n_conti", 1}, {"disponibile", 50}});
    EXPECT_EQ(uno.tooltip.value_or("").substr(0, 35), "Disponibile totale su 1 conto: 50.0");
}
