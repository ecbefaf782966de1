/*
 * Checks the functions that read numbers, integers, text, flags, lists and objects out of parsed
 * JSON, with one table of cases per test. The number readers have two modes, numbers alone or text
 * as well, and the tables give one expected result for each. What cannot be read comes back as an
 * empty optional, a null pointer or a default, depending on the reader, so the rows mix good
 * values with wrong types and missing keys.
 */
#include "base/campi_json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quillmere;

namespace {

// A malformed literal makes parse throw, so a mistake in a table fails its test instead of passing
// as an absent value.
json j(const char* testo) {
    return json::parse(testo);
}

} // namespace

// Message odds, configuration values and the detail panel read JSON numbers only; stream
// timestamps, `trovata_il`, the service's `scade_il` and every number of a portfolio file
// may also be text, read whole once trimmed.
TEST(CampiJson, NumeroSoloNumeriOAncheTesto) {
    const auto nulla = std::optional<double>();
    struct Caso {
        json valore;
        std::optional<double> solo_numeri;
        std::optional<double> anche_testo;
    };
    // The first expected column is for numbers alone, the second for text as well. The no-break
    // space row is split into two literals because a 7 right after \xA0 would be taken into the
    // hexadecimal escape. Infinity and NaN cannot be written in JSON, so the last rows build them
    // directly; they count as no number, like the text "1e999", which overflows a double.
    const Caso casi[] = {
        {j("2.05"), 2.05, 2.05},
        {j("2"), 2.0, 2.0},
        {j("-3.5"), -3.5, -3.5},
        {j("1700000000.5"), 1700000000.5, 1700000000.5},
        {j(R"("1700000000")"), nulla, 1700000000.0},
        {j(R"("1700000000.5")"), nulla, 1700000000.5},
        {j(R"(" 12.25 ")"), nulla, 12.25},
        {j(R"("12.5")"), nulla, 12.5},
        {j(R"("+4")"), nulla, 4.0},
        {j(R"("1e3")"), nulla, 1000.0},
        {json("\xC2\xA0"
              "7\t"),
         nulla, 7.0}, // the one white space set
        {j(R"("2.05")"), nulla, 2.05},
        {j(R"("ieri")"), nulla, nulla},
        {j(R"("abc")"), nulla, nulla},
        {j(R"("")"), nulla, nulla},
        {j(R"("  ")"), nulla, nulla},
        {j(R"("12x")"), nulla, nulla},
        {j(R"("12,5")"), nulla, nulla}, // a stored comma is not a decimal point
        {j(R"("0x10")"), nulla, nulla}, // no hexadecimal
        {j(R"("nan")"), nulla, nulla},
        {j(R"("inf")"), nulla, nulla},
        {j(R"("1e999")"), nulla, nulla},
        {j(R"("mai")"), nulla, nulla},
        {j("null"), nulla, nulla},
        {j("true"), nulla, nulla},
        {j("[1]"), nulla, nulla},
        {j(R"({"v": 1})"), nulla, nulla},
        {json(std::numeric_limits<double>::infinity()), nulla, nulla},
        {json(std::nan("")), nulla, nulla},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(numero(c.valore), c.solo_numeri) << c.valore.dump();
        EXPECT_EQ(numero(c.valore, Lettura::anche_testo), c.anche_testo) << c.valore.dump();
        // The same value is read again as a field of an object, so the field readers must agree
        // with the plain ones.
        const json record = {{"k", c.valore}};
        EXPECT_EQ(numero_campo(record, "k"), c.solo_numeri) << c.valore.dump();
        // The default -1.0 is not the value of a row, so it cannot be mistaken for a number that
        // was read: "12x" gives -1.0 and "12.5" gives 12.5.
        EXPECT_EQ(numero_o(record, "k", -1.0, Lettura::anche_testo), c.anche_testo.value_or(-1.0))
            << c.valore.dump();
    }
}

TEST(CampiJson, InteroDaInteriEDaNumeriConDecimali) {
    const auto nulla = std::optional<std::int64_t>();
    struct Caso {
        json valore;
        std::optional<std::int64_t> solo_numeri;
        std::optional<std::int64_t> anche_testo;
    };
    // Decimals are cut towards zero, so -7.9 gives -7 and not -8. The long integer is 2^53 + 1,
    // which a double would round to 9007199254740992, so it must not pass through one. The value
    // 1e19 is above the 64-bit maximum of about 9.22e18 and gives nothing instead of wrapping.
    const Caso casi[] = {
        {j("90"), 90, 90},
        {j("120.0"), 120, 120},
        {j("-7.9"), -7, -7},
        {j("9007199254740993"), 9007199254740993, 9007199254740993}, // exact beyond 2^53
        {j("1e19"), nulla, nulla},                                   // out of range
        {j(R"("90")"), nulla, 90},
        {j(R"("cento")"), nulla, nulla},
        {j("false"), nulla, nulla},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(intero(c.valore), c.solo_numeri) << c.valore.dump();
        EXPECT_EQ(intero(c.valore, Lettura::anche_testo), c.anche_testo) << c.valore.dump();
    }
}

// A record that is not an object, a missing key and a value of another type all read as
// absent or as the default; no reader throws.
TEST(CampiJson, CampiMancantiODiAltroTipo) {
    // The record holds the different JSON types, one per key, so that each reader also meets the
    // types it must refuse.
    const json record = j(R"({"testo": "snai", "vuoto": "", "vero": true, "falso": false,
        "numero": 3, "lista": ["a", 2, "b"], "oggetto": {"x": 1}, "nullo": null})");
    struct Caso {
        json oggetto;
        const char* chiave;
        const char* testo; // nullptr: absent
        std::optional<bool> vero;
        bool lista;
        bool oggetto_pieno;
    };
    // The "vuoto" row separates empty from absent: the pointer is not null, and testo_campo with
    // the default "?" must return the empty text, not "?".
    const Caso casi[] = {
        {record, "testo", "snai", std::nullopt, false, false},
        {record, "vuoto", "", std::nullopt, false, false},
        {record, "vero", nullptr, true, false, false},
        {record, "falso", nullptr, false, false, false},
        {record, "numero", nullptr, std::nullopt, false, false},
        {record, "lista", nullptr, std::nullopt, true, false},
        {record, "oggetto", nullptr, std::nullopt, false, true},
        {record, "nullo", nullptr, std::nullopt, false, false},
        {record, "manca", nullptr, std::nullopt, false, false},
        {j("[1, 2]"), "testo", nullptr, std::nullopt, false, false},
        {j(R"("testo")"), "testo", nullptr, std::nullopt, false, false},
        {j("null"), "testo", nullptr, std::nullopt, false, false},
    };
    for (const auto& c : casi) {
        const std::string nome = c.oggetto.dump() + " " + c.chiave;
        // A key holding null still counts as present: campo gives a null pointer just when the key
        // is missing or the value is not an object.
        EXPECT_EQ(campo(c.oggetto, c.chiave) != nullptr,
                  c.oggetto.is_object() && c.oggetto.contains(c.chiave))
            << nome;
        const std::string* t = campo_testo(c.oggetto, c.chiave);
        EXPECT_EQ(t != nullptr, c.testo != nullptr) << nome;
        EXPECT_EQ(testo_campo(c.oggetto, c.chiave), c.testo ? c.testo : "") << nome;
        EXPECT_EQ(testo_campo(c.oggetto, c.chiave, "?"), c.testo ? c.testo : "?") << nome;
        // Both defaults are tried. A stored false must survive the default true, and the number 3
        // is not taken as true but gives the default.
        EXPECT_EQ(vero_campo(c.oggetto, c.chiave), c.vero.value_or(false)) << nome;
        EXPECT_EQ(vero_campo(c.oggetto, c.chiave, true), c.vero.value_or(true)) << nome;
        // The result is an array even when the field is missing or of another type, merely empty,
        // so a caller can loop over it without checking; oggetto_campo does the same with objects.
        EXPECT_EQ(array_campo(c.oggetto, c.chiave).is_array(), true) << nome;
        EXPECT_EQ(!array_campo(c.oggetto, c.chiave).empty(), c.lista) << nome;
        EXPECT_EQ(oggetto_campo(c.oggetto, c.chiave).is_object(), true) << nome;
        EXPECT_EQ(!oggetto_campo(c.oggetto, c.chiave).empty(), c.oggetto_pieno) << nome;
        const json* v = campo(c.oggetto, c.chiave);
        // The fallback is for absent fields: "nullo" gives the stored null, while "manca" gives
        // "d".
        EXPECT_EQ(campo_o(c.oggetto, c.chiave, "d"), v ? *v : json("d")) << nome;
    }
    EXPECT_TRUE(campo_o(record, "manca").is_null());
}

TEST(CampiJson, ContieneTestoSoloTraITestiDiUnaLista) {
    struct Caso {
        json lista;
        const char* valore;
        bool atteso;
    };
    // Only text elements of a list can match: the number 2 is not "2", and an object does not
    // match through its key or its value. A value that is not a list gives false instead of an
    // error.
    const Caso casi[] = {
        {j(R"(["snai", "sisal"])"), "sisal", true},
        {j(R"(["snai", "sisal"])"), "bet365", false},
        {j(R"(["Snai"])"), "snai", false}, // exact, no case folding
        {j(R"([2, "2"])"), "2", true},
        {j("[2]"), "2", false},
        {j(R"({"snai": "snai"})"), "snai", false},
        {j(R"("snai")"), "snai", false},
        {j("null"), "", false},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(contiene_testo(c.lista, c.valore), c.atteso) << c.lista.dump() << c.valore;
    }
}
