/*
 * Checks the reading and writing of ISO 8601 dates and times. The same text is read in three ways,
 * as microseconds since 1970, as a system clock instant and as a QDateTime, and the three must
 * agree on what they accept and on the value. The SenzaOffset argument matters only when the text
 * carries no offset of its own. Expected local values are computed through Qt, so the tests do not
 * depend on the time zone of the machine.
 */
#include "base/tempo_iso.h"

#include <gtest/gtest.h>
#include <regex>

using namespace quillmere::base;

namespace {

// 2026-08-09T19:05:33Z in microseconds.
constexpr std::int64_t RIF = 1786302333LL * 1000000;
constexpr std::int64_t ORA = 3600LL * 1000000;

// Gives the expected microseconds for a wall clock time in the machine's zone. Qt counts
// milliseconds, hence the factor of 1000.
std::int64_t locale(int a, int m, int g, int o, int mi, int s) {
    return QDateTime(QDate(a, m, g), QTime(o, mi, s), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

} // namespace

TEST(TempoIso, FormeAccettate) {
    struct Caso {
        const char* testo;
        SenzaOffset senza;
        std::int64_t atteso;
    };
    const SenzaOffset U = SenzaOffset::utc, L = SenzaOffset::locale;
    // Written offsets are subtracted: 22:35:33 at +0330 is 19:05:33 UTC. Parts left out count as
    // zero, so "T19" lies 5 minutes and 33 seconds, or 333 seconds, before RIF. Digits past the
    // sixth are cut, not rounded: .1234567 gives 123456. An offset in the text wins over the local
    // setting.
    const Caso casi[] = {
        {"2026-08-09T19:05:33Z", U, RIF},
        {"2026-08-09T19:05:33z", U, RIF},
        {"2026-08-09T21:05:33+02:00", U, RIF},
        {"2026-08-09T21:05:33+02:00", L, RIF},
        {"2026-08-09 21:05:33+02:00", U, RIF},
        {"2026-08-09T21:05:33+0200", U, RIF},
        {"2026-08-09T21:05:33+02", U, RIF},
        {"2026-08-09T22:35:33+0330", U, RIF},
        {"2026-08-09T14:35:33-04:30", U, RIF},
        {"2026-08-09T19:05:33+00:00", L, RIF},
        {"2026-08-09T19:05:33", U, RIF},
        {"2026-08-09 19:05:33.250+00:00", U, RIF + 250000},
        {"2026-08-09T19:05:33,5Z", U, RIF + 500000},
        {"2026-08-09T19:05:33.1234567Z", U, RIF + 123456},
        {"2026-08-09T19:05", U, RIF - 33 * 1000000},
        {"2026-08-09T21:05+0200", U, RIF - 33 * 1000000},
        {"2026-08-09T19", U, RIF - 333 * 1000000},
        {"2026-08-09", U, RIF - 19 * ORA - 333 * 1000000},
        {"20260809T190533Z", U, RIF},
        {"20260809", U, RIF - 19 * ORA - 333 * 1000000},
        {"2024-02-29T00:00:00Z", U, 1709164800LL * 1000000},
        {"1969-12-31T23:59:59.5Z", U, -500000},
        {"2026-08-09T19:05:33", L, locale(2026, 8, 9, 19, 5, 33)},
        {"2026-12-20T18:30:00", L, locale(2026, 12, 20, 18, 30, 0)},
        {"2026-12-20", L, locale(2026, 12, 20, 0, 0, 0)},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(microsecondi_da_iso(c.testo, c.senza), c.atteso) << c.testo;
        const auto istante = istante_da_iso(c.testo, c.senza);
        ASSERT_TRUE(istante) << c.testo;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(istante->time_since_epoch())
                      .count(),
                  c.atteso)
            << c.testo;
        const QDateTime d = data_ora_da_iso(c.testo, c.senza);
        ASSERT_TRUE(d.isValid()) << c.testo;
        // Integer division cuts towards zero, so the last term turns it into a floor for times
        // before 1970: -1 microsecond gives 0 - 1 = -1 millisecond, not 0.
        EXPECT_EQ(d.toMSecsSinceEpoch(), c.atteso / 1000 - (c.atteso % 1000 < 0 ? 1 : 0))
            << c.testo;
    }
}

TEST(TempoIso, FormeRifiutate) {
    // Besides impossible dates, the list fixes strict choices: 2100 is not a leap year, hour 24
    // and second 60 are refused, blanks are not trimmed, a fraction needs seconds before it, and
    // dashed and compact dates cannot be mixed.
    for (const char* testo : {"",
                              "ieri",
                              "domani",
                              "22/07/2026",
                              "2026-02-30",
                              "2026-02-30T10:00:00",
                              "2100-02-29",
                              "0000-01-01",
                              "2026-13-01",
                              "2026-08-09T25:00",
                              "2026-08-09T24:00:00",
                              "2026-08-09T10:60",
                              "2026-08-09T10:00:60",
                              "2026-08-09T10:00+",
                              "2026-08-09T18:00:00+",
                              "2026-08-09T10:00+02:",
                              "2026-08-09T10:00+24:00",
                              "2026-08-09T10:00+02:60",
                              "2026-08-09T10:00:00 ",
                              " 2026-08-09T10:00:00",
                              "2026-08-09X10:00",
                              "2026-08-09T10:00:00Zx",
                              "2026-08-09T10:0",
                              "2026-08-09T10:00:00.",
                              "2026-08-09T10:00.5",
                              "2026-0809",
                              "2026-08-09T"}) {
        // Tries both settings, since the meaning given to a missing offset must not let a
        // malformed text through.
        for (const auto senza : {SenzaOffset::utc, SenzaOffset::locale}) {
            EXPECT_FALSE(microsecondi_da_iso(testo, senza)) << testo;
            EXPECT_FALSE(istante_da_iso(testo, senza)) << testo;
            EXPECT_FALSE(data_ora_da_iso(testo, senza).isValid()) << testo;
        }
    }
}

TEST(TempoIso, CampiEOffsetComeScritti) {
    const auto t = leggi_tempo_iso("2026-08-09T21:05:33.25+02:00");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->anno, 2026);
    EXPECT_EQ(t->giorno, 9);
    EXPECT_EQ(t->secondo, 33);
    EXPECT_EQ(t->microsecondi, 250000);
    EXPECT_EQ(t->offset_secondi, 7200);
    // A missing offset stays empty while Z gives 0. Keeping the two apart is what lets the caller
    // decide how to read a text without an offset.
    EXPECT_FALSE(leggi_tempo_iso("2026-08-09T21:05:33")->offset_secondi);
    EXPECT_EQ(leggi_tempo_iso("2026-08-09T21:05:33Z")->offset_secondi, 0);

    // The QDateTime keeps the offset as written, 2 hours or 7200 seconds, instead of being
    // converted to UTC.
    EXPECT_EQ(data_ora_da_iso("2026-07-22T20:00:00+02:00", SenzaOffset::utc).offsetFromUtc(), 7200);
    EXPECT_EQ(data_ora_da_iso("2026-07-22T20:00:00Z", SenzaOffset::utc).timeSpec(), Qt::UTC);
    EXPECT_EQ(data_ora_da_iso("2026-07-22T20:00:00", SenzaOffset::utc).timeSpec(), Qt::UTC);
    EXPECT_EQ(data_ora_da_iso("2026-07-22T20:00:00", SenzaOffset::locale).timeSpec(),
              Qt::LocalTime);
}

TEST(TempoIso, FuoriDallOrologioSoloInMicrosecondi) {
    // Years the clock cannot hold are still read as microseconds, never wrapped around.
    EXPECT_EQ(microsecondi_da_iso("0001-01-01T00:00:00Z", SenzaOffset::utc),
              -62135596800LL * 1000000);
    EXPECT_TRUE(microsecondi_da_iso("9999-12-31T23:59:59Z", SenzaOffset::utc));
    // A clock that counts nanoseconds in 64 bits reaches only from about 1677 to 2262, so both
    // ends must come back empty.
    EXPECT_FALSE(istante_da_iso("0001-01-01T00:00:00Z", SenzaOffset::utc));
    EXPECT_FALSE(istante_da_iso("9999-12-31T23:59:59Z", SenzaOffset::utc));
}

TEST(TempoIso, OraLocaleConOffsetERitorno) {
    const std::string adesso = ora_iso_locale();
    // The offset is written in figures, with a colon, even when it is zero.
    EXPECT_TRUE(
        std::regex_match(adesso, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")));
    const auto letto = istante_da_iso(adesso, SenzaOffset::utc);
    ASSERT_TRUE(letto);
    // The text holds whole seconds, so up to one second is lost before any running time; the
    // margin covers both.
    EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *letto), std::chrono::seconds(5));

    // One summer and one winter date, so a zone with daylight saving is tested with both of its
    // offsets.
    for (const char* testo : {"2026-08-09T19:05:33Z", "2026-01-15T06:00:00Z"}) {
        const auto istante = istante_da_iso(testo, SenzaOffset::utc);
        const std::string scritto = testo_iso_locale(*istante);
        EXPECT_EQ(istante_da_iso(scritto, SenzaOffset::utc), istante) << scritto;
        const QDateTime qt = QDateTime::fromString(QString::fromStdString(scritto), Qt::ISODate);
        // The offset written in the text must equal the one Qt works out for that same instant,
        // not merely the one in force today.
        EXPECT_EQ(qt.offsetFromUtc(), qt.toLocalTime().offsetFromUtc()) << scritto;
    }
}

TEST(TempoIso, LimitiDelGiornoLocale) {
    const auto inizio = inizio_giorno_locale(2026, 8, 9);
    const auto fine = fine_giorno_locale(2026, 8, 9);
    ASSERT_TRUE(inizio && fine);
    using std::chrono::microseconds;
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(inizio->time_since_epoch()).count(),
              locale(2026, 8, 9, 0, 0, 0));
    // The end of the day is its last microsecond, 23:59:59.999999, and not the following midnight,
    // so a range up to it includes both ends.
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(fine->time_since_epoch()).count(),
              locale(2026, 8, 9, 23, 59, 59) + 999999);
    // A day that does not exist gives nothing instead of rolling over into March.
    EXPECT_FALSE(inizio_giorno_locale(2026, 2, 30));
}
