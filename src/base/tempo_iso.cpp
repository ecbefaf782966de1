/*
 * Turns ISO 8601 texts into date fields, microseconds since the epoch, clock instants or Qt
 * date-times, and writes an instant back as local time with its offset. leggi_tempo_iso first
 * tries a reader with fixed positions for the common layout, then a cursor that also takes shorter
 * and compact forms. The conversions work on its fields and go through a count of microseconds,
 * and SenzaOffset decides whether a text without an offset is local time or UTC. A text that
 * cannot be read gives an empty optional or a null QDateTime.
 */
#include "base/tempo_iso.h"

#include <cstdio>

namespace quillmere::base {

namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

constexpr std::int64_t MICRO = 1000000;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t giorni_da_civile(std::int64_t a, int m, int g) {
    // Years are counted from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    a -= m <= 2 ? 1 : 0;
    // An era is 400 years, always 146097 days. Taking off 399 makes the division round down for
    // negative years.
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const std::int64_t yoe = a - era * 400;
    // Day within the year that starts in March: 1 March gives 0, and 1 January gives (153 * 10 +
    // 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + g - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to the epoch. For 1970-01-01 the year is 1969, so era
    // is 4, yoe 369 and doe 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// `mese` must already be known to lie in 1 to 12, since it indexes the table.
int giorni_nel_mese(int anno, int mese) {
    static constexpr int GIORNI[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    return mese == 2 && bisestile ? 29 : GIORNI[mese - 1];
}

// A cursor over text it does not own, so the text must outlive it. attuale and avanza do not check
// for the end: call them only after segue or segue_cifra has answered true.
class Lettore final {
public:
    explicit Lettore(std::string_view t)
        : t_(t) {}

    bool fine() const { return p_ >= t_.size(); }
    bool segue(char c) const { return p_ < t_.size() && t_[p_] == c; }
    bool segue_cifra() const { return p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9'; }
    bool prendi(char c) {
        if (!segue(c)) {
            return false;
        }
        ++p_;
        return true;
    }
    char attuale() const { return t_[p_]; }
    void avanza() { ++p_; }

    // Exactly `n` digits, or nothing and the cursor left where it was.
    std::optional<int> cifre(std::size_t n) {
        if (p_ + n > t_.size()) {
            return std::nullopt;
        }
        int v = 0;
        for (std::size_t k = p_; k < p_ + n; ++k) {
            if (t_[k] < '0' || t_[k] > '9') {
                return std::nullopt;
            }
            v = v * 10 + (t_[k] - '0');
        }
        p_ += n;
        return v;
    }

private:
    std::string_view t_;
    std::size_t p_ = 0;
};

bool leggi_data(Lettore& l, TempoIso& r) {
    const auto anno = l.cifre(4);
    if (!anno) {
        return false;
    }
    // The first dash fixes the form: "2024-05-01" and "20240501" are read, while "2024-0501" and
    // "202405-01" are refused.
    const bool esteso = l.prendi('-');
    const auto mese = l.cifre(2);
    if (!mese || (esteso && !l.prendi('-'))) {
        return false;
    }
    const auto giorno = l.cifre(2);
    // The month is tested before giorni_nel_mese uses it as an index, so the order of these
    // conditions matters.
    if (!giorno || *anno < 1 || *mese < 1 || *mese > 12 || *giorno < 1 ||
        *giorno > giorni_nel_mese(*anno, *mese)) {
        return false;
    }
    r.anno = *anno;
    r.mese = *mese;
    r.giorno = *giorno;
    return true;
}

// Up to six digits of a second's fraction are kept; at least one is needed.
bool leggi_frazione(Lettore& l, TempoIso& r) {
    int cifre = 0;
    int micro = 0;
    // Digits after the sixth are consumed but dropped, without rounding: "1234567" gives 123456.
    // Shorter fractions are padded below, so "5" gives 500000.
    while (l.segue_cifra()) {
        if (cifre < 6) {
            micro = micro * 10 + (l.attuale() - '0');
        }
        ++cifre;
        l.avanza();
    }
    for (int i = cifre; i < 6; ++i) {
        micro *= 10;
    }
    r.microsecondi = micro;
    return cifre > 0;
}

bool leggi_ora(Lettore& l, TempoIso& r) {
    const auto ora = l.cifre(2);
    if (!ora || *ora > 23) {
        return false;
    }
    r.ora = *ora;
    // The character after the hour fixes the form for the minutes and seconds too, so "12:3045" is
    // not accepted.
    const bool esteso = l.segue(':');
    // A field follows only with its separator in the extended form, or as two digits.
    const auto campo = [&](int& out, int massimo) -> std::optional<bool> {
        if (esteso ? !l.prendi(':') : !l.segue_cifra()) {
            return false;
        }
        const auto v = l.cifre(2);
        if (!v || *v > massimo) {
            return std::nullopt;
        }
        out = *v;
        return true;
    };
    const auto minuto = campo(r.minuto, 59);
    if (!minuto || !*minuto) {
        return minuto.has_value();
    }
    const auto secondo = campo(r.secondo, 59);
    if (!secondo || !*secondo) {
        return secondo.has_value();
    }
    // A fraction is tried only after the seconds. In "12:30.5" the ".5" is left unread, and
    // leggi_offset then refuses it.
    if (l.prendi('.') || l.prendi(',')) {
        return leggi_frazione(l, r);
    }
    return true;
}

// The offset is the last part of the text, so success also requires that nothing follows it.
bool leggi_offset(Lettore& l, TempoIso& r) {
    if (l.prendi('Z') || l.prendi('z')) {
        r.offset_secondi = 0;
        return l.fine();
    }
    if (!l.segue('+') && !l.segue('-')) {
        return false;
    }
    const int segno = l.attuale() == '-' ? -1 : 1;
    l.avanza();
    const auto oh = l.cifre(2);
    if (!oh || *oh > 23) {
        return false;
    }
    int om = 0;
    // A colon makes the minutes compulsory, and so does any text left after the hours: "+02",
    // "+0230" and "+02:30" are read, "+02:" is not.
    if (l.prendi(':') || !l.fine()) {
        const auto m = l.cifre(2);
        if (!m || *m > 59) {
            return false;
        }
        om = *m;
    }
    // The sign covers hours and minutes together: "-02:30" gives -(7200 + 1800) = -9000.
    r.offset_secondi = segno * (*oh * 3600 + om * 60);
    return l.fine();
}

// Requires digits at `p` and `p + 1`; the caller establishes this with cifre_in.
int due(std::string_view t, std::size_t p) {
    return (t[p] - '0') * 10 + (t[p + 1] - '0');
}

bool cifre_in(std::string_view t, std::initializer_list<std::size_t> posizioni) {
    for (const std::size_t p : posizioni) {
        if (t[p] < '0' || t[p] > '9') {
            return false;
        }
    }
    return true;
}

// The form every source writes, "YYYY-MM-DDTHH:MM:SS+HH:MM" or with "Z", read directly:
// matching thousands of fixtures reads it over and over.
std::optional<TempoIso> leggi_forma_comune(std::string_view t) {
    // The exact length is settled first, which makes the fixed positions below valid: up to 19
    // with "Z" and up to 24 with a numeric offset.
    const bool zulu = t.size() == 20 && t[19] == 'Z';
    if (!zulu && t.size() != 25) {
        return std::nullopt;
    }
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        !cifre_in(t, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})) {
        return std::nullopt;
    }
    TempoIso r;
    r.offset_secondi = 0;
    if (!zulu) {
        if ((t[19] != '+' && t[19] != '-') || t[22] != ':' || !cifre_in(t, {20, 21, 23, 24})) {
            return std::nullopt;
        }
        const int oh = due(t, 20), om = due(t, 23);
        if (oh > 23 || om > 59) {
            return std::nullopt;
        }
        r.offset_secondi = (t[19] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    r.anno = due(t, 0) * 100 + due(t, 2);
    r.mese = due(t, 5);
    r.giorno = due(t, 8);
    r.ora = due(t, 11);
    r.minuto = due(t, 14);
    r.secondo = due(t, 17);
    // These are the same limits as in the cursor reader, so a date refused here is refused there
    // too.
    if (r.anno < 1 || r.mese < 1 || r.mese > 12 || r.giorno < 1 ||
        r.giorno > giorni_nel_mese(r.anno, r.mese) || r.ora > 23 || r.minuto > 59 ||
        r.secondo > 59) {
        return std::nullopt;
    }
    return r;
}

std::int64_t microsecondi_utc(const TempoIso& t) {
    // Taking off the offset leads to UTC: 12:00:00+02:00 counts as 10:00:00. A missing offset
    // counts as 0.
    const std::int64_t secondi = giorni_da_civile(t.anno, t.mese, t.giorno) * 86400 + t.ora * 3600 +
                                 t.minuto * 60 + t.secondo - t.offset_secondi.value_or(0);
    return secondi * MICRO + t.microsecondi;
}

std::optional<std::int64_t> microsecondi_locali(const TempoIso& t) {
    const QDate data(t.anno, t.mese, t.giorno);
    const QTime ora(t.ora, t.minuto, t.secondo);
    if (!data.isValid() || !ora.isValid()) {
        return std::nullopt;
    }
    // Qt applies the zone rules in force on that date, so summer time is taken into account. The
    // microseconds are added afterwards because QTime stops at milliseconds.
    const QDateTime dt(data, ora, Qt::LocalTime);
    if (!dt.isValid()) {
        return std::nullopt;
    }
    return dt.toSecsSinceEpoch() * MICRO + t.microsecondi;
}

std::optional<std::int64_t> microsecondi(const TempoIso& t, SenzaOffset senza_offset) {
    // The caller's choice matters only when the text has no offset; one that is written takes
    // precedence.
    if (!t.offset_secondi && senza_offset == SenzaOffset::locale) {
        return microsecondi_locali(t);
    }
    return microsecondi_utc(t);
}

std::optional<Istante> istante_da_microsecondi(std::optional<std::int64_t> micro) {
    using std::chrono::duration_cast;
    static const std::int64_t massimo =
        duration_cast<microseconds>(Istante::duration::max()).count();
    static const std::int64_t minimo =
        duration_cast<microseconds>(Istante::duration::min()).count();
    // The clock may tick finer than a microsecond, and the conversion below would then overflow
    // for distant dates. With 64-bit nanoseconds the range is roughly the years 1677 to 2262.
    if (!micro || *micro >= massimo || *micro <= minimo) {
        return std::nullopt;
    }
    return Istante(duration_cast<Istante::duration>(microseconds(*micro)));
}

std::optional<Istante> istante_locale_giorno(int anno, int mese, int giorno, bool fine) {
    TempoIso t;
    t.anno = anno;
    t.mese = mese;
    t.giorno = giorno;
    // The end is the last microsecond of the day, not the next midnight, so it still belongs to
    // the same date.
    if (fine) {
        t.ora = 23;
        t.minuto = 59;
        t.secondo = 59;
        t.microsecondi = 999999;
    }
    return istante_da_microsecondi(microsecondi_locali(t));
}

} // namespace

std::optional<TempoIso> leggi_tempo_iso(std::string_view testo) {
    // An empty answer is not yet a refusal: other layouts go on to the general reader.
    if (auto comune = leggi_forma_comune(testo)) {
        return comune;
    }
    TempoIso r;
    Lettore l(testo);
    if (!leggi_data(l, r)) {
        return std::nullopt;
    }
    // The text may stop after the date, or further down after the time. leggi_offset is then not
    // reached, and the conversions fall back on SenzaOffset.
    if (l.fine()) {
        return r;
    }
    if (!(l.prendi('T') || l.prendi(' ')) || !leggi_ora(l, r)) {
        return std::nullopt;
    }
    if (l.fine()) {
        return r;
    }
    if (!leggi_offset(l, r)) {
        return std::nullopt;
    }
    return r;
}

std::optional<std::int64_t> microsecondi_da_iso(std::string_view testo, SenzaOffset senza_offset) {
    const auto t = leggi_tempo_iso(testo);
    if (!t) {
        return std::nullopt;
    }
    return microsecondi(*t, senza_offset);
}

std::optional<Istante> istante_da_iso(std::string_view testo, SenzaOffset senza_offset) {
    return istante_da_microsecondi(microsecondi_da_iso(testo, senza_offset));
}

QDateTime data_ora_da_iso(std::string_view testo, SenzaOffset senza_offset) {
    const auto t = leggi_tempo_iso(testo);
    if (!t) {
        return {};
    }
    const auto micro = microsecondi(*t, senza_offset);
    if (!micro) {
        return {};
    }
    // Floor division: an instant before the epoch keeps its millisecond.
    const std::int64_t ms = *micro / 1000 - (*micro % 1000 < 0 ? 1 : 0);
    if (!t->offset_secondi) {
        return QDateTime::fromMSecsSinceEpoch(
            ms, senza_offset == SenzaOffset::locale ? Qt::LocalTime : Qt::UTC);
    }
    // "Z" and "+00:00" both end up as plain UTC instead of a fixed offset of zero. Other offsets
    // are kept, so the result shows the clock time that was written.
    if (*t->offset_secondi == 0) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, *t->offset_secondi);
}

std::string testo_iso_locale(Istante istante) {
    // Floor, not truncation: half a second before the epoch belongs to second -1.
    const auto secondi = std::chrono::floor<seconds>(istante.time_since_epoch()).count();
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secondi, Qt::LocalTime);
    const int offset = dt.offsetFromUtc();
    const QDate d = dt.date();
    const QTime o = dt.time();
    // The sign is printed on its own, because dividing a negative offset would put a minus in both
    // fields: -12600 seconds is written "-03:30".
    const int assoluto = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year(), d.month(),
                  d.day(), o.hour(), o.minute(), o.second(), offset < 0 ? '-' : '+',
                  assoluto / 3600, (assoluto % 3600) / 60);
    return buf;
}

std::string ora_iso_locale() {
    return testo_iso_locale(std::chrono::system_clock::now());
}

// Empty when the date does not exist, such as 30 February, or when the instant is outside the
// clock's range; the same goes for fine_giorno_locale.
std::optional<Istante> inizio_giorno_locale(int anno, int mese, int giorno) {
    return istante_locale_giorno(anno, mese, giorno, false);
}

std::optional<Istante> fine_giorno_locale(int anno, int mese, int giorno) {
    return istante_locale_giorno(anno, mese, giorno, true);
}

} // namespace quillmere::base
