/*
 * Reads an ISO date or date and time into microseconds since 1970 in UTC plus the offset that was
 * written. leggi_istante_iso first tries a fixed-position reader for the common form, then falls
 * back to the Lettore cursor for the looser ones. Both check the ranges, count the days with
 * giorni_da_civile and subtract the offset. in_qdatetime turns the result into a Qt value that
 * keeps the offset.
 */
#include "settlement/istante_iso.h"

namespace quillmere::settlement {

namespace {

// A cursor over the text. attuale does not check for the end, so callers must test fine or segue
// first.
class Lettore final {
public:
    explicit Lettore(std::string_view t)
        : t_(t) {}

    bool fine() const { return p_ >= t_.size(); }
    bool segue(char c) const { return p_ < t_.size() && t_[p_] == c; }
    bool prendi(char c) {
        if (!segue(c)) {
            return false;
        }
        ++p_;
        return true;
    }
    char attuale() const { return t_[p_]; }
    void avanza() { ++p_; }

    // Exactly `n` digits.
    std::optional<int> cifre(int n) {
        // The cursor moves only when all n digits were read; a failure leaves it where it was.
        if (p_ + static_cast<size_t>(n) > t_.size()) {
            return std::nullopt;
        }
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char c = t_[p_ + static_cast<size_t>(k)];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            v = v * 10 + (c - '0');
        }
        p_ += static_cast<size_t>(n);
        return v;
    }

private:
    std::string_view t_;
    size_t p_ = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t giorni_da_civile(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe between 0 and 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March, which gives 0. The -3 wraps in unsigned arithmetic and still
    // yields the right month number.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves the origin to 1970. For 1970-01-01,
    // era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// mese must already be between 1 and 12, as it indexes the table. February has 28 days in 1900 and
// 29 in 2000.
int giorni_nel_mese(int anno, int mese) {
    static constexpr int GIORNI[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
    return mese == 2 && bisestile ? 29 : GIORNI[mese - 1];
}

} // namespace

QDateTime IstanteIso::in_qdatetime() const {
    // Division truncates towards zero, so a negative remainder takes one off to round down: -1
    // microsecond becomes -1 millisecond, not 0.
    const auto ms = microsecondi_utc / 1000 - (microsecondi_utc % 1000 < 0 ? 1 : 0);
    if (scarto_secondi == 0) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, scarto_secondi);
}

namespace {

// Does no checking: both characters must already be known to be digits.
int due(const char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

bool cifre_in(std::string_view t, std::initializer_list<int> posizioni) {
    for (int p : posizioni) {
        const char c = t[static_cast<size_t>(p)];
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The form every source writes, "YYYY-MM-DDTHH:MM:SS+HH:MM" or with "Z", read directly.
std::optional<IstanteIso> leggi_forma_comune(std::string_view t) {
    // Only lengths 20 and 25 get past this test, which keeps the fixed indexes below inside the
    // text.
    const bool zulu = t.size() == 20 && t[19] == 'Z';
    if (!zulu && t.size() != 25) {
        return std::nullopt;
    }
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        !cifre_in(t, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})) {
        return std::nullopt;
    }
    int scarto = 0;
    if (!zulu) {
        if ((t[19] != '+' && t[19] != '-') || t[22] != ':' || !cifre_in(t, {20, 21, 23, 24})) {
            return std::nullopt;
        }
        const int oh = due(t.data() + 20), om = due(t.data() + 23);
        if (oh > 23 || om > 59) {
            return std::nullopt;
        }
        scarto = (t[19] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    const int anno = due(t.data()) * 100 + due(t.data() + 2);
    const int mese = due(t.data() + 5), giorno = due(t.data() + 8);
    const int ora = due(t.data() + 11), minuto = due(t.data() + 14), secondo = due(t.data() + 17);
    // The month is tested before giorni_nel_mese uses it. A second of 60 is refused.
    if (anno < 1 || mese < 1 || mese > 12 || giorno < 1 || giorno > giorni_nel_mese(anno, mese) ||
        ora > 23 || minuto > 59 || secondo > 59) {
        return std::nullopt;
    }
    const std::int64_t giorni =
        giorni_da_civile(anno, static_cast<unsigned>(mese), static_cast<unsigned>(giorno));
    // A positive offset is ahead of UTC and so is subtracted: 1970-01-01T02:00:00+02:00 gives 7200
    // - 7200 = 0.
    const std::int64_t secondi = giorni * 86400 + ora * 3600 + minuto * 60 + secondo - scarto;
    return IstanteIso{secondi * 1000000, scarto};
}

} // namespace

// Beyond the common form this accepts a date alone, a space instead of "T", missing minutes or
// seconds, a fraction and a shorter offset. Without an offset the time counts as UTC.
std::optional<IstanteIso> leggi_istante_iso(std::string_view testo) {
    if (auto comune = leggi_forma_comune(testo)) {
        return comune;
    }
    Lettore l(testo);
    const auto anno = l.cifre(4);
    if (!anno || !l.prendi('-')) {
        return std::nullopt;
    }
    const auto mese = l.cifre(2);
    if (!mese || *mese < 1 || *mese > 12 || !l.prendi('-')) {
        return std::nullopt;
    }
    const auto giorno = l.cifre(2);
    if (!giorno || *giorno < 1 || *giorno > giorni_nel_mese(*anno, *mese) || *anno < 1) {
        return std::nullopt;
    }
    int ora = 0, minuto = 0, secondo = 0;
    std::int64_t micro = 0;
    int scarto = 0;
    if (!l.fine()) {
        if (!l.prendi('T') && !l.prendi(' ')) {
            return std::nullopt;
        }
        const auto o = l.cifre(2);
        if (!o || *o > 23) {
            return std::nullopt;
        }
        ora = *o;
        if (l.prendi(':')) {
            const auto mi = l.cifre(2);
            if (!mi || *mi > 59) {
                return std::nullopt;
            }
            minuto = *mi;
            if (l.prendi(':')) {
                const auto s = l.cifre(2);
                if (!s || *s > 59) {
                    return std::nullopt;
                }
                secondo = *s;
                if (l.prendi('.') || l.prendi(',')) {
                    int n = 0;
                    // The first digit is worth 100000 microseconds, so ".25" gives 200000 + 50000
                    // = 250000. Digits after the sixth are read but dropped.
                    std::int64_t scala = 100000;
                    while (!l.fine() && l.attuale() >= '0' && l.attuale() <= '9') {
                        if (n < 6) {
                            micro += (l.attuale() - '0') * scala;
                            scala /= 10;
                        }
                        ++n;
                        l.avanza();
                    }
                    if (n == 0) {
                        return std::nullopt;
                    }
                }
            }
        }
        if (l.prendi('Z') || l.prendi('z')) {
            scarto = 0;
        } else if (l.segue('+') || l.segue('-')) {
            const int segno = l.attuale() == '-' ? -1 : 1;
            l.avanza();
            const auto oh = l.cifre(2);
            if (!oh || *oh > 23) {
                return std::nullopt;
            }
            int om = 0;
            // The offset may be "+02", "+0200" or "+02:00"; without a colon, whatever remains must
            // begin with two minute digits.
            if (l.prendi(':')) {
                const auto m = l.cifre(2);
                if (!m || *m > 59) {
                    return std::nullopt;
                }
                om = *m;
            } else if (!l.fine()) {
                const auto m = l.cifre(2);
                if (!m || *m > 59) {
                    return std::nullopt;
                }
                om = *m;
            }
            scarto = segno * (*oh * 3600 + om * 60);
        }
        // Text left over after the time refuses the whole value.
        if (!l.fine()) {
            return std::nullopt;
        }
    }
    const std::int64_t giorni =
        giorni_da_civile(*anno, static_cast<unsigned>(*mese), static_cast<unsigned>(*giorno));
    const std::int64_t secondi = giorni * 86400 + ora * 3600 + minuto * 60 + secondo - scarto;
    return IstanteIso{secondi * 1000000 + micro, scarto};
}

} // namespace quillmere::settlement
