/*
 * Turns stored ISO 8601 text into instants and back. Reading goes in two steps: the text is first
 * split into checked fields, then the fields become an instant, either by calendar arithmetic with
 * the offset subtracted or through Qt's local time zone when no offset was written and the caller
 * asks for local. The day-boundary functions skip the text step and feed their own fields to the
 * same local conversion. Failures come back as an empty optional, and no state is kept between
 * calls.
 */
#include "portfolio/tempo_iso.h"

#include <cstdio>

#include <QDateTime>

namespace quillmere::portfolio {

namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// Days since 1970-01-01 in the Gregorian calendar. Counting the year from March puts the leap day
// last, so month lengths follow one formula. 1970-01-01 becomes year 1969, era 4, yoe 369, doy
// 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
std::int64_t _giorni_da_civile(int a, int m, int g) {
    a -= m <= 2 ? 1 : 0;
    const int era = (a >= 0 ? a : a - 399) / 400;
    const int yoe = a - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + g - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// Reads exactly `n` digits, with no sign or space accepted; `out` is written only on success, so a
// failed field keeps its default.
bool _cifre(std::string_view t, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > t.size()) {
        return false;
    }
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (t[i] < '0' || t[i] > '9') {
            return false;
        }
        v = v * 10 + (t[i] - '0');
    }
    out = v;
    return true;
}

// `mese` must already be 1 to 12, since it indexes the table.
int _giorni_nel_mese(int anno, int mese) {
    static constexpr int GIORNI[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    return mese == 2 && bisestile ? 29 : GIORNI[mese - 1];
}

// Reads the fields as local time and ignores `offset_secondi`. Microseconds are added afterwards
// because the Qt value is taken in whole seconds.
std::optional<Istante> _istante_locale(const TempoIso& t) {
    const QDate data(t.anno, t.mese, t.giorno);
    const QTime ora(t.ora, t.minuto, t.secondo);
    if (!data.isValid() || !ora.isValid()) {
        return std::nullopt;
    }
    const QDateTime dt(data, ora, Qt::LocalTime);
    if (!dt.isValid()) {
        return std::nullopt;
    }
    return Istante(seconds(dt.toSecsSinceEpoch())) + microseconds(t.microsecondi);
}

} // namespace

std::string testo_iso_locale(Istante istante) {
    const auto secondi = std::chrono::duration_cast<seconds>(istante.time_since_epoch()).count();
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secondi, Qt::LocalTime);
    const int offset = dt.offsetFromUtc();
    const QDate d = dt.date();
    const QTime o = dt.time();
    // The sign is printed apart from the magnitude, so -12600 gives "-03:30"; dividing -1800 by
    // 3600 would give 0 and lose the minus.
    const int assoluto = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year(), d.month(),
                  d.day(), o.hour(), o.minute(), o.second(), offset < 0 ? '-' : '+',
                  assoluto / 3600, (assoluto % 3600) / 60);
    return buf;
}

std::string _ora_iso() {
    return testo_iso_locale(std::chrono::system_clock::now());
}

std::optional<TempoIso> leggi_tempo_iso(std::string_view t) {
    TempoIso r;
    std::size_t p = 0;
    // Date: YYYY-MM-DD or YYYYMMDD.
    if (!_cifre(t, 0, 4, r.anno)) {
        return std::nullopt;
    }
    p = 4;
    if (p < t.size() && t[p] == '-') {
        if (!_cifre(t, 5, 2, r.mese) || t.size() < 8 || t[7] != '-' || !_cifre(t, 8, 2, r.giorno)) {
            return std::nullopt;
        }
        p = 10;
    } else {
        if (!_cifre(t, 4, 2, r.mese) || !_cifre(t, 6, 2, r.giorno)) {
            return std::nullopt;
        }
        p = 8;
    }
    // The month range is tested before the day so that the table lookup never sees a month outside
    // 1 to 12.
    if (r.anno < 1 || r.mese < 1 || r.mese > 12 || r.giorno < 1 ||
        r.giorno > _giorni_nel_mese(r.anno, r.mese)) {
        return std::nullopt;
    }
    // A bare date is complete: the time stays at midnight and the offset stays empty.
    if (p == t.size()) {
        return r;
    }
    if (t[p] != 'T' && t[p] != ' ') {
        return std::nullopt;
    }
    ++p;
    // Time: HH[:MM[:SS[.fff...]]] or HH[MM[SS]].
    if (!_cifre(t, p, 2, r.ora)) {
        return std::nullopt;
    }
    p += 2;
    // The character after the hour fixes the style for the remaining fields, so "10:0530" is
    // refused. `campo` moves `p` only when it succeeds.
    const bool con_due_punti = p < t.size() && t[p] == ':';
    auto campo = [&](int& out) {
        if (con_due_punti) {
            if (p < t.size() && t[p] == ':' && _cifre(t, p + 1, 2, out)) {
                p += 3;
                return true;
            }
            return false;
        }
        if (_cifre(t, p, 2, out)) {
            p += 2;
            return true;
        }
        return false;
    };
    // Stops at the first absent field, leaving `p` there for the offset parsing; a fraction is
    // accepted only after seconds.
    if (campo(r.minuto) && campo(r.secondo) && p < t.size() && (t[p] == '.' || t[p] == ',')) {
        ++p;
        int cifre = 0;
        int micro = 0;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            // Digits past the sixth are consumed but dropped, which truncates to microseconds and
            // keeps `micro` from overflowing.
            if (cifre < 6) {
                micro = micro * 10 + (t[p] - '0');
            }
            ++cifre;
            ++p;
        }
        if (cifre == 0) {
            return std::nullopt;
        }
        // Scales short fractions up: ".5" reads as 5 and becomes 500000.
        for (int i = cifre; i < 6; ++i) {
            micro *= 10;
        }
        r.microsecondi = micro;
    }
    if (r.ora > 23 || r.minuto > 59 || r.secondo > 59) {
        return std::nullopt;
    }
    // No offset leaves the optional empty, which callers can tell apart from an explicit zero.
    if (p == t.size()) {
        return r;
    }
    // Offset: Z, +HH, +HH:MM, +HHMM.
    if (t[p] == 'Z' && p + 1 == t.size()) {
        r.offset_secondi = 0;
        return r;
    }
    if (t[p] != '+' && t[p] != '-') {
        return std::nullopt;
    }
    const int segno = t[p] == '-' ? -1 : 1;
    ++p;
    int oh = 0;
    int om = 0;
    if (!_cifre(t, p, 2, oh)) {
        return std::nullopt;
    }
    p += 2;
    if (p < t.size() && t[p] == ':') {
        ++p;
    }
    if (p < t.size()) {
        if (!_cifre(t, p, 2, om)) {
            return std::nullopt;
        }
        p += 2;
    }
    if (p != t.size() || oh > 23 || om > 59) {
        return std::nullopt;
    }
    r.offset_secondi = segno * (oh * 3600 + om * 60);
    return r;
}

std::optional<Istante> istante_da_iso(std::string_view testo, SenzaOffset senza_offset) {
    const auto t = leggi_tempo_iso(testo);
    if (!t) {
        return std::nullopt;
    }
    if (!t->offset_secondi && senza_offset == SenzaOffset::locale) {
        return _istante_locale(*t);
    }
    const std::int64_t giorni = _giorni_da_civile(t->anno, t->mese, t->giorno);
    // Local time minus its offset is UTC: 21:05:33+02:00 gives 19:05:33. A missing offset counts
    // as zero here.
    const std::int64_t secondi = giorni * 86400 + t->ora * 3600 + t->minuto * 60 + t->secondo -
                                 t->offset_secondi.value_or(0);
    return Istante(seconds(secondi)) + microseconds(t->microsecondi);
}

// A date that does not exist, such as 30 February, gives an empty result through the check in
// `_istante_locale`.
std::optional<Istante> inizio_giorno_locale(int anno, int mese, int giorno) {
    TempoIso t;
    t.anno = anno;
    t.mese = mese;
    t.giorno = giorno;
    return _istante_locale(t);
}

std::optional<Istante> fine_giorno_locale(int anno, int mese, int giorno) {
    TempoIso t;
    t.anno = anno;
    t.mese = mese;
    t.giorno = giorno;
    t.ora = 23;
    t.minuto = 59;
    t.secondo = 59;
    t.microsecondi = 999999;
    return _istante_locale(t);
}

} // namespace quillmere::portfolio
