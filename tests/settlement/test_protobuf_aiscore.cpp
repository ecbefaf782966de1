// The schema-less protobuf walker and the AiScore day message scanner over hand-built bytes.
#include "settlement/fonte_aiscore.h"
#include "settlement/protobuf_grezzo.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace quillmere::settlement;

// Writes the lowest seven bits first and sets the high bit on each byte except the last. For 300
// the low group is 0x2C, sent as 0xAC, and the remaining 2 is sent as 0x02. Zero skips the loop
// and still takes one byte.
std::string varint(std::uint64_t v) {
    std::string s;
    while (v >= 0x80) {
        s.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    s.push_back(static_cast<char>(v));
    return s;
}

// The low three bits of the tag hold the wire type, here 0 for a varint. Field 16 makes the tag
// 128, which itself takes two bytes.
std::string intero(int campo, std::uint64_t v) {
    return varint(static_cast<std::uint64_t>(campo) << 3) + varint(v);
}

// Wire type 2 puts the length in front of the bytes. Nested messages are built by passing the
// result of one call as the value of another.
std::string bytes(int campo, const std::string& v) {
    return varint((static_cast<std::uint64_t>(campo) << 3) | 2) + varint(v.size()) + v;
}

// These ids appear both in the matches and in the team records; the scanner can name a side only
// by joining the two.
const std::string ID_CASA = "aaaaaaaaaaaaaa1";
const std::string ID_OSPITI = "bbbbbbbbbbbbbb2";

// Field 7 with 40 bytes starts with tag 58 and length 40, which are the characters ':' and '('.
// The hand-written strings in NomiDelleSquadre end with the same two characters after the name.
std::string squadra(const std::string& id, const std::string& nome) {
    return bytes(1, id) + bytes(2, nome) + bytes(7, std::string(40, 'x'));
}

// g1 and g2 are the raw bytes of the two score fields, so a case can pass an empty or an odd one.
// The default state is one that the scanner accepts.
std::string partita(const std::string& id, const std::string& g1, const std::string& g2,
                    std::uint64_t stato = 8) {
    // Wrapped as the day message holds it: the walk of one match skips the next whole.
    return bytes(1, bytes(1, id) + intero(2, 1) + bytes(6, bytes(1, ID_CASA)) +
                        bytes(7, bytes(1, ID_OSPITI)) + bytes(12, g1) + bytes(13, g2) +
                        intero(15, 1'700'000'000) + intero(16, stato));
}

// The matches come first and the two team records after them, so names are found only further on
// in the buffer. With an empty argument the message holds the teams alone.
std::string messaggio(const std::string& partite) {
    return bytes(2, partite + bytes(2, squadra(ID_CASA, "FC Vaajakoski/2")) +
                        bytes(2, squadra(ID_OSPITI, "JPS")));
}

TEST(Varint, GruppiDaSetteBitTroncatiETroppoLunghi) {
    // dopo is the position just past the last byte consumed, which is where the next read would
    // start.
    struct Caso {
        std::string byte;
        std::uint64_t valore;
        std::size_t dopo;
    };
    // In the last case every byte says that another follows, yet reading stops after ten of the
    // twelve. Ten groups of seven bits more than fill 64 bits, so the value has every bit set.
    const Caso casi[] = {
        {"\x05", 5, 1},
        {"\xAC\x02", 300, 2},
        {"\xAC", 0x2C, 1}, // the buffer ends: what was gathered
        {std::string(12, '\xFF'), 0x7FFFFFFFFFFFFFFFULL | (1ULL << 63), 10},
    };
    for (const auto& c : casi) {
        const auto [v, pos] = _read_varint(c.byte, 0);
        EXPECT_EQ(v, c.valore) << c.byte.size();
        EXPECT_EQ(pos, c.dopo) << c.byte.size();
    }
}

TEST(WalkerProtobuf, UltimoValoreETipiSaltati) {
    // Field 1 is written twice and the later 9 must replace the 7. Fields 3 and 4 have the fixed
    // eight-byte and four-byte types: their bytes are stepped over and leave no entry, so two
    // fields remain.
    const std::string m = intero(1, 7) + bytes(2, "ab") + varint((3 << 3) | 1) +
                          std::string(8, '\x01') + varint((4 << 3) | 5) + "wxyz" + intero(1, 9);
    const auto campi = _walk_protobuf_fields(m, 0);
    ASSERT_EQ(campi.size(), 2u);
    EXPECT_EQ(std::get<std::uint64_t>(campi.at(1)), 9u);
    EXPECT_EQ(std::get<std::string>(campi.at(2)), "ab");
}

// Where a tail goes on with a readable field 4, a walker that skipped the bad field instead of
// stopping would return three entries. The size check catches that.
TEST(WalkerProtobuf, SiFermaETieneQuelloCheHaLetto) {
    const std::string prima = intero(1, 3) + bytes(2, "ok");
    const struct {
        const char* nome;
        std::string coda;
    } casi[] = {
        {"campo 0", intero(0, 1) + intero(4, 1)},
        {"campo oltre 500", intero(501, 1) + intero(4, 1)},
        {"lunghezza oltre 8000", bytes(3, std::string(8001, 'z')) + intero(4, 1)},
        {"lunghezza oltre il buffer", varint((3 << 3) | 2) + varint(50) + "corto"},
        {"tipo 3", varint((3 << 3) | 3) + intero(4, 1)},
    };
    for (const auto& c : casi) {
        const auto campi = _walk_protobuf_fields(prima + c.coda, 0);
        ASSERT_EQ(campi.size(), 2u) << c.nome;
        EXPECT_EQ(std::get<std::uint64_t>(campi.at(1)), 3u) << c.nome;
        EXPECT_EQ(std::get<std::string>(campi.at(2)), "ok") << c.nome;
    }
    // Exactly 8 000 bytes is still read.
    EXPECT_EQ(_walk_protobuf_fields(bytes(3, std::string(8000, 'z')), 0).size(), 1u);
}

TEST(WalkerProtobuf, UnValoreLungoPuoPassareLaFineMaNonIlBuffer) {
    // Field 1 takes offsets 0 and 1, and field 2 has its tag at 2, its length at 3 and its value
    // from 4 to 9. With the end at 4, field 2 has already begun and is read whole, while field 3
    // at offset 10 is not started.
    const std::string m = intero(1, 1) + bytes(2, "abcdef") + intero(3, 1);
    const auto campi = _walk_protobuf_fields(m, 0, 4);
    ASSERT_EQ(campi.size(), 2u);
    EXPECT_EQ(std::get<std::string>(campi.at(2)), "abcdef");
}

TEST(ScannerAiscore, NomiDelleSquadre) {
    const auto nomi = nomi_squadre_aiscore(messaggio(""));
    ASSERT_EQ(nomi.size(), 2u);
    EXPECT_EQ(nomi.at(ID_CASA), "FC Vaajakoski/2");
    EXPECT_EQ(nomi.at(ID_OSPITI), "JPS");
    // A line feed between id and name, or a name in lower case, is no name.
    EXPECT_TRUE(nomi_squadre_aiscore("ccccccccccccccc\n Ilves:(").empty());
    EXPECT_TRUE(nomi_squadre_aiscore("ccccccccccccccc  ilves:(").empty());
    EXPECT_EQ(nomi_squadre_aiscore("ccccccccccccccc--Ilves:(").at("ccccccccccccccc"), "Ilves");
}

TEST(ScannerAiscore, RegoleDellePartite) {
    const std::string quattro_due = partita("mmmmmmmmmmmmmm1", "\x04\x04", "\x02\x02");
    const std::string dispari = partita("mmmmmmmmmmmmmm2", "\x03", "\x02");
    const std::string in_corso = partita("mmmmmmmmmmmmmm3", "\x02", "\x02", 2);
    const std::string vuoto = partita("mmmmmmmmmmmmmm4", "", "\x02");
    const auto righe = parse_aiscore(messaggio(quattro_due + dispari + in_corso + vuoto));
    ASSERT_EQ(righe.size(), 1u);
    const auto& r = righe[0];
    EXPECT_EQ(r.home, "FC Vaajakoski/2");
    EXPECT_EQ(r.away, "JPS");
    EXPECT_EQ(r.home_goals, 2);
    EXPECT_EQ(r.away_goals, 1);
    EXPECT_EQ(r.fixture_id, "mmmmmmmmmmmmmm1");
    EXPECT_EQ(r.fonte, "aiscore");
    EXPECT_EQ(r.sport_id, 1);
    ASSERT_TRUE(r.kickoff);
}

TEST(ScannerAiscore, SquadraSenzaNomeESenzaKickoff) {
    std::string p = bytes(1, "mmmmmmmmmmmmmm5") + intero(2, 1) + bytes(6, bytes(1, ID_CASA)) +
                    bytes(7, bytes(1, "zzzzzzzzzzzzzz9")) + bytes(12, "\x02") + bytes(13, "\x02") +
                    intero(16, 8);
    EXPECT_TRUE(parse_aiscore(messaggio(bytes(1, p))).empty());
    // A kick-off too early, or later than the clock can count, is none; the row stays.
    for (const std::uint64_t inizio : {12345ULL, 10'826'805'504ULL, ~0ULL}) {
        p = bytes(1, "mmmmmmmmmmmmmm6") + intero(2, 1) + bytes(6, bytes(1, ID_CASA)) +
            bytes(7, bytes(1, ID_OSPITI)) + bytes(12, std::string(1, '\0')) + bytes(13, "\x02") +
            intero(15, inizio) + intero(16, 8);
        const auto righe = parse_aiscore(messaggio(bytes(1, p)));
        ASSERT_EQ(righe.size(), 1u) << inizio;
        EXPECT_EQ(righe[0].home_goals, 0);
        EXPECT_FALSE(righe[0].kickoff) << inizio;
    }
}

TEST(ScannerAiscore, FusoOrario) {
    const std::string f = fuso_aiscore();
    // Stops the test before size() - 3 can wrap around on a string that is too short.
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[f.size() - 3], ':');
    EXPECT_NE(f.front(), '+');
}

} // namespace
