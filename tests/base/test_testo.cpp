#include "base/testo.h"

#include <gtest/gtest.h>

using namespace quillmere;

// One white space set for every reader: the blanks the board, feed, configuration and
// account copies trimmed (" \t\r\n\f\v"), the ASCII separators and the Unicode blanks of
// the portfolio and the name rules, typed or pasted anywhere.
TEST(Testo, RifilaTogliLoStessoInsiemeDiSpaziAiDueCapi) {
    struct Caso {
        const char* testo;
        const char* atteso;
    };
    const Caso casi[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n\f\v", ""},
        {"  snai  ", "snai"},
        {"\tTennis - Serbia\r\n", "Tennis - Serbia"},
        {"a  b", "a  b"},               // inner blanks stay
        {"\x1C\x1D\x1E\x1Fx\x1F", "x"}, // ASCII separators
        {"\xC2\xA0"
         "1-0\xC2\xA0",
         "1-0"}, // no-break space
        {"\xC2\x85"
         "x",
         "x"}, // next line
        {"\xE3\x80\x80"
         "Roma\xE2\x80\x83",
         "Roma"},                                       // ideographic, em space
        {"\xE2\x80\xA8x\xE2\x80\xA9", "x"},             // line and paragraph separators
        {"\xE2\x80\xAFx\xE2\x81\x9F\xE1\x9A\x80", "x"}, // narrow, math, ogham spaces
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},             // zero-width space is not a blank
        {"Città ", "Città"},                            // a letter before the blank is kept
        {" \xC3", "\xC3"},                              // invalid byte kept as it is
        {"\xA0x", "\xA0x"},                             // a lone continuation byte too
        {"\x01x", "\x01x"},                             // control characters are not blanks
    };
    for (const auto& c : casi) {
        EXPECT_EQ(rifila(std::string_view(c.testo)), c.atteso) << c.testo;
        const QString q = QString::fromUtf8(c.testo);
        if (q.toUtf8() == QByteArray(c.testo)) {
            EXPECT_EQ(rifila(q), QString::fromUtf8(c.atteso)) << c.testo;
        }
    }
}

TEST(Testo, MinuscoloAsciiToccaSoloLeLettereAscii) {
    struct Caso {
        const char* testo;
        const char* atteso;
    };
    const Caso casi[] = {
        {"", ""},
        {"SNAI", "snai"},
        {"Bet365 Sport", "bet365 sport"},
        {"WRONGPASS invalid", "wrongpass invalid"},
        {"ABCDEF0123", "abcdef0123"},
        {"ÉCOLE", "École"}, // non-ASCII bytes untouched
        {"[@]^_`{", "[@]^_`{"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(minuscolo_ascii(c.testo), c.atteso) << c.testo;
    }
}

TEST(Testo, ValoreHexDelleCifreNeiDueCasi) {
    const std::pair<char, int> casi[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                                         {'F', 15}, {'g', -1}, {'G', -1}, {' ', -1}, {'%', -1},
                                         {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}};
    for (const auto& [c, atteso] : casi) {
        EXPECT_EQ(valore_hex(c), atteso) << static_cast<int>(c);
    }
}

TEST(Testo, MinuscoloEMaiuscoloUnicode) {
    struct Caso {
        const char* testo;
        const char* minuscolo;
        const char* maiuscolo;
    };
    const Caso casi[] = {
        {"", "", ""},
        {"Tennis Tavolo", "tennis tavolo", "TENNIS TAVOLO"},
        {"ÉCOLE", "école", "ÉCOLE"},
        {"Malmö FF", "malmö ff", "MALMÖ FF"},
        {"İstanbul", "i\xCC\x87stanbul", "İSTANBUL"}, // the dot stays as a combining mark
        {"straße", "straße", "STRASSE"},
        {"ΑΘΗΝΑ", "αθηνα", "ΑΘΗΝΑ"},
        {"Mario.Rossi@Example.COM", "mario.rossi@example.com", "MARIO.ROSSI@EXAMPLE.COM"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(minuscolo(std::string_view(c.testo)), c.minuscolo) << c.testo;
        EXPECT_EQ(minuscolo(QString::fromUtf8(c.testo)), QString::fromUtf8(c.minuscolo)) << c.testo;
        EXPECT_EQ(maiuscolo(c.testo), c.maiuscolo) << c.testo;
    }
}

TEST(Testo, LeggiCodiceDecodificaUtf8ESostituisceIByteNonValidi) {
    struct Caso {
        const char* testo;
        std::vector<char32_t> codici;
    };
    const Caso casi[] = {
        {"a", {U'a'}},
        {"é€𝄞", {0xE9, 0x20AC, 0x1D11E}},
        {"\xC3", {0xFFFD}},                                     // cut sequence
        {"\xC3(", {0xFFFD, U'('}},                              // bad continuation
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"\xFF", {0xFFFD}},
    };
    for (const auto& c : casi) {
        const std::string_view t(c.testo);
        std::vector<char32_t> letti;
        size_t pos = 0;
        while (pos < t.size()) {
            letti.push_back(leggi_codice(t, pos));
        }
        EXPECT_EQ(letti, c.codici) << c.testo;
    }
    const std::string_view t = "aé€";
    EXPECT_EQ(codice_precedente(t, 0), 0u);
    EXPECT_EQ(codice_precedente(t, 1), U'a');
    EXPECT_EQ(codice_precedente(t, 3), 0xE9u);
    EXPECT_EQ(codice_precedente(t, 6), 0x20ACu);
    EXPECT_EQ(codice_precedente(t, 2), 0xFFFDu); // inside a sequence
}

TEST(Testo, PiegaPerRicercaTogliAccentiEMaiuscole) {
    const struct {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"Città", "citta"},        {"ATLÉTICO", "atletico"},
        {"Müller", "muller"},      {"Ñandú", "nandu"},
        {"Ⅻ ﬁnale", "xii finale"}, // compatibility forms as their letters
        {"Straße", "straße"},      {"", ""},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(piega_per_ricerca(std::string_view(c.testo)), c.atteso) << c.testo;
    }
}
