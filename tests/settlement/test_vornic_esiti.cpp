/*
 * Checks the steps that lead from free text and a score to a settled bet. Team names are
 * normalised, split and compared; market text is reduced to a category and a line; the score then
 * gives winning or refunded labels. Session tests build on those mappings and add the automatic
 * path, which declines markets that the final score cannot decide. Most tests walk a table of
 * cases, and the last one compares the text simplifier with a straightforward Unicode reference on
 * seeded random input. No test depends on another having run.
 */
#include "settlement/testo_utf8.h"
#include "settlement/vornic_esiti.h"

#include <gtest/gtest.h>
#include <random>
#include <tuple>

#include <QList>
#include <QString>

using namespace quillmere::settlement;
using S = InsiemeEtichette;

TEST(NomiSquadre, Normalizzazione) {
    // Club words such as FC and AS are dropped, while FF stays. A closing II or B becomes 2, so
    // the spellings of a reserve team meet, but 2nd is left as it is. Some clubs also map to one
    // short form, as Internazionale and Inter Milano both do to inter.
    const std::pair<const char*, const char*> casi[] = {
        {"FC Vaajakoski/2", "vaajakoski 2"},
        {"Vaajakoski II", "vaajakoski 2"},
        {"Vaajakoski B  ", "vaajakoski 2"},
        {"AS Roma", "roma"},
        {"Internazionale", "inter"},
        {"Inter Milano", "inter"},
        {"Paris Saint-Germain", "psg"},
        {"Stade Rennais", "stade rennais"},
        {"Malmö FF", "malmo ff"},
        {"FC United", ""},
        {"", ""},
        {"Bologna FC 1909", "bologna 1909"},
        {"Ｊｕｖｅｎｔｕｓ\tFC", "juventus"},       // full-width letters, tab
        {"Ħamrun\u00a0Spartans", "amrun spartans"}, // no decomposition: a blank
        {"Bé\u0301b\u20dd", "beb"},                 // every mark category is dropped
        {"Cliftonville 2nd", "cliftonville 2nd"},
        {"ii", "2"},
    };
    for (const auto& [testo, atteso] : casi) {
        EXPECT_EQ(normalizza_nome(testo), atteso) << testo;
    }
}

TEST(NomiSquadre, SpezzaMatch) {
    using Coppia = std::pair<std::string, std::string>;
    // An absent value means that no separator leaves text on both sides; it is not a pair of empty
    // strings.
    struct Caso {
        const char* testo;
        std::optional<Coppia> atteso;
    };
    // The cut is made at the first occurrence of a separator, so "A - B - C" keeps "B - C"
    // together as the away side. Both sides are trimmed, and the case of "vs" does not matter.
    const Caso casi[] = {
        {"Stara Lubovna vs Sabinov", Coppia{"Stara Lubovna", "Sabinov"}},
        {"A - B - C", Coppia{"A", "B - C"}},
        {" - B", std::nullopt},
        {"", std::nullopt},
        {"Roma", std::nullopt},
        {"Roma VS Lazio", Coppia{"Roma", "Lazio"}},
        {"Roma v Lazio", Coppia{"Roma", "Lazio"}},
        {"Roma \u2013 Lazio", Coppia{"Roma", "Lazio"}},
        {"Roma \u2014 Lazio", Coppia{"Roma", "Lazio"}},
        {"A vs  - B", Coppia{"A", "- B"}},  // " vs " is tried before " - "
        {" vs X - Y", Coppia{"vs X", "Y"}}, // an empty side passes to the next separator
    };
    for (const auto& c : casi) {
        EXPECT_EQ(spezza_match(c.testo), c.atteso) << c.testo;
    }
}

TEST(NomiSquadre, RegoleDiSimilarita) {
    struct Caso {
        const char* a;
        const char* b;
        double atteso;
    };
    // Names are compared after normalisation. Winterthur contains inter and gets a fixed 0.92, and
    // a shared word such as real gives 0.9. Otherwise the score is twice the matching characters
    // over both lengths: abcd and bcde share bcd, so 6/8 = 0.75. For "vaajakoski 2" and "kuopio 2"
    // the matches are k, o, i, the blank and 2, so 10/20 = 0.5.
    const Caso casi[] = {
        {"Paris Saint-Germain", "PSG", 1.0},
        {"FC United", "FC United", 0.0}, // only stop-words: empty, so 0 even against itself
        {"FC United", "Manchester", 0.0},
        {"Inter", "Winterthur", 0.92},
        {"Real Madrid", "Real Sociedad", 0.9},
        {"Vaajakoski II", "Kuopio 2", 0.5}, // the word "2" alone is not a shared word
        {"abcd", "bcde", 0.75},
    };
    for (const auto& c : casi) {
        // The comparison is exact, so a change to one of the fixed scores or to the ratio shows up
        // here.
        EXPECT_EQ(similarita(c.a, c.b), c.atteso) << c.a << " | " << c.b;
    }
}

TEST(Mercati, LineaECategoria) {
    // Point and comma are both decimal separators and must give the same line.
    EXPECT_EQ(parse_linea_uo("U/O 2.5"), 2.5);
    EXPECT_EQ(parse_linea_uo("U/O 2,5"), 2.5);
    // A period token is not the line: the first number after it is.
    EXPECT_EQ(parse_linea_uo("1T U/O 1.5"), 1.5);
    EXPECT_EQ(parse_linea_uo("U/O 2T 0,5"), 0.5);
    EXPECT_EQ(parse_linea_uo("1st Half Over/Under 1.5"), 1.5);
    EXPECT_EQ(parse_linea_uo("2nd U/O 2"), 2.0);
    // The period token is set aside and no number follows it, so there is no line, rather than a
    // line of 1.
    EXPECT_EQ(parse_linea_uo("1H"), std::nullopt);
    EXPECT_EQ(parse_linea_uo("U/O 1.5 1T"), 1.5);
    EXPECT_EQ(parse_linea_uo("21T U/O 3"), 21.0); // not a token of its own
    // A point with no digit after it does not spoil the number before it.
    EXPECT_EQ(parse_linea_uo("Over 3."), 3.0);
    EXPECT_EQ(parse_linea_uo("Under/Over"), std::nullopt);
    EXPECT_EQ(parse_linea_uo(""), std::nullopt);

    // The market and its label are both searched, so "Totale" becomes uo through its label.
    // Crossed markets also contain "U/O" and must still get their own category. "1X" counts as
    // double chance just when it is the whole trimmed text, or "1X2" would match as well. Whatever
    // fits nothing, empty text included, falls back to 1x2; "Aggiunta" lands there because its
    // "gg" sits inside a word.
    const std::tuple<const char*, const char*, const char*> casi[] = {
        {"Doppia Chance", "", "dc"},
        {"1X", "", "dc"},
        {" dc ", "", "dc"},
        {"1x", "", "dc"},
        {"", " x2", "dc"},
        {"GG/NG", "", "ggng"},
        {"Goal/No Goal", "", "ggng"},
        {"Entrambe segnano", "", "ggng"},
        {"Aggiunta", "", "1x2"},
        {"U/O Incrociato 2.5/1.5", "", "uo_incrociato"},
        {"U/O 2.5", "", "uo"},
        {"Totale", "Under/Over 2.5", "uo"},
        {"1X2", "", "1x2"},
        {"", "", "1x2"},
        {"GGé", "", "1x2"}, // "gg" must be a whole word, letters beyond ASCII included
    };
    for (const auto& [mercato, etichetta, atteso] : casi) {
        EXPECT_EQ(categoria_mercato(mercato, etichetta), atteso) << mercato << " " << etichetta;
    }
}

TEST(Mercati, VincentiDaPunteggio) {
    // gambe holds the labels of the session's legs. When it is empty, an Over/Under answer lists
    // the generic spellings instead.
    struct Caso {
        int h, a;
        const char* mercato;
        const char* etichetta;
        S gambe;
        S atteso;
    };
    // Leg labels that carry their own line win over the market's line. At 2-3 there are five
    // goals, so "Over 1.5" wins and "Under 2.5" loses although the market says 4.5. In a crossed
    // market the first number belongs to Under and the second to Over: two goals on 2.5/1.5 win
    // both, and one goal on 0.5/3.5 wins neither. Winning labels keep the decimal sign of their
    // source and lose outer blanks.
    const Caso casi[] = {
        {1, 1, "U/O 2.5", "", {}, {"U", "Under", "under"}},
        {2, 1, "U/O 2.5", "", {}, {"O", "Over", "over"}},
        {1, 1, "U/O 2", "", {}, {}},
        {2, 0, "U/O 0", "Over 1.5", {}, {"O", "Over", "over"}}, // zero line: the label's
        {3, 0, "U/O", "", {}, {}},
        {2, 3, "U/O 4.5", "", {"Under 2.5", "Over 1.5"}, {"Over 1.5"}},
        {1, 1, "U/O 2.5", "", {"Under 2.5", "Over 2.5"}, {"Under 2.5"}},
        {3, 0, "Totale", "", {" over 2,5 ", "Under 2,5"}, {"over 2,5"}},
        {1, 1, "U/O 2", "", {"Under 2", "Over 2"}, {}}, // seen: the descriptive answer holds
        {0, 0, "Doppia Chance", "", {}, {"X", "1X", "X2"}},
        {2, 1, "Doppia Chance", "", {}, {"1", "12", "1X"}},
        {0, 1, "Doppia Chance", "", {}, {"2", "12", "X2"}},
        {2, 0, "GG/NG", "", {}, {"NG", "No", "No Goal"}},
        {1, 2, "GG/NG", "", {}, {"GG", "Si", "Yes", "Goal", "S\u00ec"}},
        {3, 1, "1X2", "", {"1", "X", "2"}, {"1"}},
        {1, 1, "1X2", "", {}, {"X"}},
        {0, 2, "", "", {}, {"2"}},
        {1, 1, "U/O Incrociato 2.5/1.5", "", {}, {"Under 2.5", "Over 1.5"}},
        {1, 1, "U/O Incrociato 2,5/1,5", "", {}, {"Under 2,5", "Over 1,5"}},
        {3, 1, "u/o incrociato 2.5 / 1.5", "", {}, {"Over 1.5"}},
        {1, 0, "Incrociato", "U/O Incrociato 0.5/3.5", {}, {}},
        {1, 0, "U/O Incrociato", "", {}, {}},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(esiti_vincenti_da_punteggio(c.h, c.a, c.mercato, c.etichetta, c.gambe), c.atteso)
            << c.mercato << " " << c.h << "-" << c.a;
    }
    // Absent and empty mean different things. Absent says that no label could be read as Over or
    // Under with a line, which leaves the descriptive answer to the caller; empty says that labels
    // were read and none wins.
    EXPECT_EQ(esiti_vincenti_uo_da_etichette(1, 0, {}), std::nullopt);
    // The word and the number must match in full, so a plural or a trailing letter makes the label
    // unreadable.
    EXPECT_EQ(esiti_vincenti_uo_da_etichette(1, 0, {"1", "Overs 2.5", "Under 2.5x"}), std::nullopt);
    // Three goals beat the 2.5 line, so this label is understood but loses.
    EXPECT_EQ(esiti_vincenti_uo_da_etichette(3, 0, {"Under 2.5"}), S{});
}

TEST(Mercati, PushSoloSullaLineaEsatta) {
    EXPECT_TRUE(push_over_under(1, 1, "U/O 2"));
    // The market text has no number here; category and line both come from the label.
    EXPECT_TRUE(push_over_under(2, 1, "Totale", "Over/Under 3"));
    EXPECT_FALSE(push_over_under(1, 1, "U/O 2.5"));
    // Three goals on a line of 2 is a win for Over, not a refund.
    EXPECT_FALSE(push_over_under(2, 1, "U/O 2"));
    // The total equals both numbers, yet a crossed market is never a push in this function's
    // terms.
    EXPECT_FALSE(push_over_under(1, 1, "U/O Incrociato 2/2"));
    // The total of 2 matches the closing number, but the category is 1x2 and has no line to land
    // on.
    EXPECT_FALSE(push_over_under(1, 1, "1X2 2"));
}

TEST(Mercati, CoperturaDellaGamba) {
    // These sets repeat what esiti_vincenti_da_punteggio returns without leg labels, so the test
    // covers the pairing of the two functions.
    const S gg = {"GG", "Si", "Yes", "Goal", "S\u00ec"};
    const S ng = {"NG", "No", "No Goal"};
    const S u = {"U", "Under", "under"};
    EXPECT_TRUE(esito_gamba_coperta("no goal", ng));
    EXPECT_TRUE(esito_gamba_coperta("s\u00ec", gg)); // upper-case comparison
    // Goal is accepted although the set holds just GG, so the synonyms are known to the function
    // and need not be listed by the caller.
    EXPECT_TRUE(esito_gamba_coperta(" goal ", S{"GG"}));
    EXPECT_TRUE(esito_gamba_coperta("x2", S{"X2"}));
    EXPECT_TRUE(esito_gamba_coperta("UNDER", u));
    // A label with a line is not covered by the bare word, because the set does not say which line
    // won.
    EXPECT_FALSE(esito_gamba_coperta("Under 2.5", u));
    // An empty label must stay uncovered, or a leg without an outcome would count as won.
    EXPECT_FALSE(esito_gamba_coperta("", u));
    EXPECT_FALSE(esito_gamba_coperta("1", S{"X"}));
}

TEST(Mercati, EsitoDiUnaSessione) {
    // vincenti and rimborsati are drawn from the session's own labels and keep their spelling.
    struct Caso {
        int h, a;
        const char* mercato;
        S etichette;
        S vincenti;
        S rimborsati;
    };
    // At 1-1 on a line of 2 both sides are refunded and none wins, while at 2-1 the same labels
    // give one winner and no refund. "no goal" comes back as the session writes it, not as "No
    // Goal". For 1X2 at 1-1 the winner X is not among the labels, so both sets stay empty.
    const Caso casi[] = {
        {1, 1, "U/O 2", {"Over", "Under"}, {}, {"Over", "Under"}},
        {2, 1, "U/O 2", {"Over", "Under"}, {"Over"}, {}},
        {1, 1, "U/O 2.5", {"Under 2.5", "Over 2.5"}, {"Under 2.5"}, {}},
        {2, 3, "U/O 2.5", {"Under 2.5", "Over 1.5"}, {"Over 1.5"}, {}},
        {2, 0, "GG/NG", {"Goal", "no goal"}, {"no goal"}, {}},
        {1, 1, "1X2", {"1", "2"}, {}, {}}, // the score decides nothing
        {0, 0, "Doppia Chance", {"1X", "2"}, {"1X"}, {}},
    };
    for (const auto& c : casi) {
        const auto r = esito_sessione_da_punteggio(c.h, c.a, c.mercato, "", c.etichette);
        EXPECT_EQ(r.esiti_vincenti, c.vincenti) << c.mercato << " " << c.h << "-" << c.a;
        EXPECT_EQ(r.esiti_rimborsati, c.rimborsati) << c.mercato << " " << c.h << "-" << c.a;
    }

    // Labels come from every leg whatever its state; empty and missing ones are left out.
    const auto sessione = nlohmann::ordered_json::parse(R"({
        "mercato": "U/O 2", "mercato_etichetta": "",
        "gambe": [{"esito": "Over", "stato": "piazzata"}, {"esito": "Under", "stato": "in_attesa"},
                  {"esito": ""}, {"stato": "non_fatta"}, {"esito": null}]})");
    // Five legs give two labels: the third is empty, the fourth lacks the key and the fifth holds
    // null.
    EXPECT_EQ(etichette_sessione(sessione), (S{"Over", "Under"}));
    // This overload takes market and labels from the session itself; two goals on a line of 2
    // refund both.
    EXPECT_EQ(esito_sessione_da_punteggio(0, 2, sessione).esiti_rimborsati, (S{"Over", "Under"}));
}

// A typed half-time score settles a first-half Over/Under on its own line.
TEST(Mercati, LineaDelPrimoTempoConPunteggioDigitato) {
    // One goal is under 1.5. Had the 1 of "1T" been taken as the line, the same score would be a
    // push, which the next check rules out.
    EXPECT_EQ(esiti_vincenti_da_punteggio(1, 0, "1T U/O 1.5"), (S{"U", "Under", "under"}));
    EXPECT_FALSE(push_over_under(1, 0, "1T U/O 1.5"));
    EXPECT_EQ(esiti_vincenti_da_punteggio(1, 1, "1T U/O 1.5"), (S{"O", "Over", "over"}));
}

// Markets that a full-time score cannot settle: automatic settlement decides nothing for
// them, while the score mapping keeps working for a score the user types.
TEST(Mercati, MercatiCheIlFinaleNonDecide) {
    // solo_manuale is true when the final score must not settle the market by itself.
    struct Caso {
        const char* mercato;
        const char* etichetta;
        S etichette;
        bool solo_manuale;
    };
    // Any of the three texts can make a market manual: "1X2" turns manual through the label "Hcp"
    // or through legs such as "1 (-1)", and "Totale" through legs on 3.25. The words tempo and set
    // need a period number beside them, so "tempo regolamentare" and "U/O set 3.5" remain
    // automatic. Whole and half lines remain automatic too, since a total can only win, lose or be
    // refunded there, whereas a quarter line can split the stake.
    const Caso casi[] = {
        {"1T 1X2", "", {"1", "X", "2"}, true},
        {"2T U/O 0.5", "", {"Over", "Under"}, true},
        {"HT", "Esito primo tempo", {"1", "X", "2"}, true},
        {"1X2 1° Tempo", "", {"1", "X", "2"}, true},
        {"Esito 2 tempo", "", {"1", "X", "2"}, true},
        {"1st Half Result", "", {"1", "X", "2"}, true},
        {"Vincente 1° set", "", {"1", "2"}, true},
        {"Set 2 Vincente", "", {"1", "2"}, true},
        {"1X2 3° periodo", "", {"1", "X", "2"}, true},
        {"Parziale/Finale", "", {"1/1", "X/2"}, true},
        {"AH1(-1)", "", {"AH1(-1)", "AH2(+1)"}, true},
        {"Handicap Asiatico", "", {"1", "2"}, true},
        {"1X2", "Hcp", {"1", "X", "2"}, true},
        {"1X2", "", {"1 (-1)", "X (-1)", "2 (+1)"}, true},
        {"EH 1X2", "", {"1", "X", "2"}, true},
        {"U/O 2.25", "", {"Over", "Under"}, true},
        {"U/O 2,75", "", {"Over", "Under"}, true},
        {"Totale", "", {"Under 3.25", "Over 3.25"}, true},
        {"1X2", "", {"1", "X", "2"}, false},
        {"U/O 2.5", "", {"Over", "Under"}, false},
        {"U/O 2", "", {"Over", "Under"}, false},
        {"Testa a testa", "Vincente incontro (set)", {"1", "2"}, false},
        {"U/O set 3.5", "", {"Over", "Under"}, false},
        {"Doppia Chance", "tempo regolamentare", {"1X", "X2", "12"}, false},
        {"U/O Incrociato 2.5/1.5", "", {"Under 2.5", "Over 1.5"}, false},
        {"GG/NG", "", {"GG", "NG"}, false},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(mercato_solo_manuale(c.mercato, c.etichetta, c.etichette), c.solo_manuale)
            << c.mercato << " | " << c.etichetta;
    }

    // `1T 1X2` at 2-1, `AH1(-1)` at 2-1 and `U/O 2.25` at 1-1 decide nothing automatically.
    const auto sessione = [](const char* mercato, std::vector<const char*> etichette) {
        nlohmann::ordered_json s = {{"mercato", mercato}, {"mercato_etichetta", ""}};
        for (const char* e : etichette) {
            // The first access creates gambe as null and push_back turns it into an array, so a
            // session built without labels has no such key at all.
            s["gambe"].push_back({{"esito", e}, {"stato", "piazzata"}});
        }
        return s;
    };
    for (const auto& [s, h, a] : {std::tuple{sessione("1T 1X2", {"1", "X", "2"}), 2, 1},
                                  std::tuple{sessione("AH1(-1)", {"1", "2"}), 2, 1},
                                  std::tuple{sessione("Asian Handicap", {"1", "2"}), 2, 1},
                                  std::tuple{sessione("U/O 2.25", {"Over", "Under"}), 1, 1},
                                  std::tuple{sessione("1T U/O 1.5", {"Over", "Under"}), 1, 0}}) {
        const auto r = esito_sessione_automatico(h, a, s);
        EXPECT_TRUE(r.esiti_vincenti.empty()) << s.dump();
        EXPECT_TRUE(r.esiti_rimborsati.empty()) << s.dump();
        // The same session and score do give a winner when settled by hand. The empty sets above
        // therefore come from the automatic path declining, not from a market that could not be
        // read.
        EXPECT_FALSE(esito_sessione_da_punteggio(h, a, s).esiti_vincenti.empty()) << s.dump();
    }
    const auto intera = sessione("1X2", {"1", "X", "2"});
    // A full-time market passes through, so the automatic path does not simply decline everything.
    EXPECT_EQ(esito_sessione_automatico(2, 1, intera).esiti_vincenti, S{"1"});
}

// The fast paths for ASCII and Latin letters must give what a decomposition of the whole
// text gives.
TEST(NomiSquadre, TestoSempliceComeLaScomposizioneIntera) {
    // The fixed seed makes each run test the same texts, so a failure can be repeated.
    std::mt19937 g(11);
    // The ranges mix plain ASCII, accented Latin with combining marks, Greek, full-width forms,
    // punctuation and emoji. The emoji lie above 0xFFFF and take two UTF-16 units in a QString.
    // None of the ranges touches the surrogates, so every drawn code is valid.
    const std::vector<std::pair<char32_t, char32_t>> intervalli = {
        {0x20, 0x7E},     {0x80, 0x36F},    {0x370, 0x3FF},    {0x1E00, 0x1EFF},
        {0xFF01, 0xFF5E}, {0x2000, 0x206F}, {0x1F600, 0x1F64F}};
    for (int prova = 0; prova < 3000; ++prova) {
        std::u32string codici;
        // Lengths run from 0 to 11, so empty text is tested too.
        const int n = static_cast<int>(g() % 12);
        for (int k = 0; k < n; ++k) {
            const auto [da, a] = intervalli[g() % intervalli.size()];
            // The + 1 makes the upper bound reachable: 0x20 to 0x7E offers 95 codes.
            codici.push_back(da + static_cast<char32_t>(g() % (a - da + 1)));
        }
        const QString testo =
            QString::fromUcs4(codici.data(), static_cast<qsizetype>(codici.size()));
        std::string atteso;
        // Compatibility decomposition turns full-width letters into ASCII and splits an accented
        // letter into its base and a mark.
        for (const char32_t c : testo.normalized(QString::NormalizationForm_KD).toUcs4()) {
            const auto cat = QChar::category(c);
            // Marks are dropped before the blank rule below. If they became blanks, "é" followed
            // by "a" would give "e a" instead of "ea".
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
                cat == QChar::Mark_Enclosing) {
                continue;
            }
            char s = ' ';
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                s = static_cast<char>(c);
            } else if (c >= 'A' && c <= 'Z') {
                s = static_cast<char>(c - 'A' + 'a');
            }
            // A blank is added only after a non-blank, so leading blanks vanish and runs shrink to
            // one: "a--b" gives "a b".
            if (s != ' ' || (!atteso.empty() && atteso.back() != ' ')) {
                atteso.push_back(s);
            }
        }
        // Runs are already collapsed, so at most one blank can be left at the end.
        if (!atteso.empty() && atteso.back() == ' ') {
            atteso.pop_back();
        }
        EXPECT_EQ(testo_semplice(testo.toStdString()), atteso) << testo.toStdString();
    }
}
