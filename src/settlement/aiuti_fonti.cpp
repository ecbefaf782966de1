/*
 * Converts between the forms that result sources use and those of the program: dates and kickoff
 * times to text, sport ids to site slugs and back, and JSON fields to plain values. The kickoff
 * functions all end in base::testo_iso_locale, so epochs, digit strings and ISO text come out in
 * one form. Both slug directions read the same table and fall back to football when nothing
 * matches.
 */
#include "settlement/aiuti_fonti.h"

#include "base/tempo_iso.h"
#include "base/testo.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillmere::settlement {

namespace {

struct SlugSport {
    int id;
    const char* sofascore;
    const char* livescore;
};

// Ids 19 and 22 share a slug, so the way back from "rugby" gives 19, the first of the two in the
// table.
constexpr std::array<SlugSport, 10> SLUG_SPORT = {{
    {1, "football", "soccer"},
    {2, "tennis", "tennis"},
    {3, "basketball", "basketball"},
    {4, "ice-hockey", "hockey"},
    {6, "baseball", "baseball"},
    {7, "handball", "handball"},
    {12, "volleyball", "volleyball"},
    {13, "cricket", "cricket"},
    {19, "rugby", "rugby"},
    {22, "rugby", "rugby"},
}};

// Follows the order of ids and lists each slug once: 22, 19, 1 gives "rugby", "football" for
// sofascore. Unknown ids are skipped, and the default keeps the result from being empty.
template <typename Scegli>
std::vector<std::string> slug_di(const std::vector<int>& ids, Scegli scegli, const char* predef) {
    std::vector<std::string> slug;
    for (int id : ids) {
        for (const auto& s : SLUG_SPORT) {
            const std::string nome = scegli(s);
            if (s.id == id && std::find(slug.begin(), slug.end(), nome) == slug.end()) {
                slug.push_back(nome);
            }
        }
    }
    if (slug.empty()) {
        slug.emplace_back(predef);
    }
    return slug;
}

template <typename Scegli> int sport_di(std::string_view slug, Scegli scegli) {
    for (const auto& s : SLUG_SPORT) {
        if (slug == scegli(s)) {
            return s.id;
        }
    }
    return 1;
}

const char* di_sofascore(const SlugSport& s) {
    return s.sofascore;
}
const char* di_livescore(const SlugSport& s) {
    return s.livescore;
}

} // namespace

QDate data_calendario(const QDateTime& giorno) {
    // The date depends on the machine's time zone: 23:30 UTC already belongs to the next day where
    // local time is two hours ahead.
    return giorno.toLocalTime().date();
}

std::string data_compatta(const QDate& data) {
    return data.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string data_trattini(const QDate& data) {
    return data.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::optional<std::string> kickoff_da_epoch(std::int64_t secondi) {
    // Outside data may hold any number; the clock's ticks overflow past a few centuries.
    constexpr std::int64_t MASSIMO =
        std::chrono::duration_cast<std::chrono::seconds>(base::Istante::duration::max()).count();
    if (secondi < -MASSIMO || secondi > MASSIMO) {
        return std::nullopt;
    }
    return base::testo_iso_locale(base::Istante(std::chrono::seconds(secondi)));
}

std::optional<std::string> kickoff_da_utc_compatto(std::string_view cifre) {
    // Fourteen digits run from year to seconds. Further ones, such as milliseconds, must be digits
    // too but are dropped.
    if (cifre.size() < 14 ||
        !std::all_of(cifre.begin(), cifre.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::string t(cifre.substr(0, 14));
    const std::string iso = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + "T" +
                            t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2) + "Z";
    return kickoff_da_iso(iso);
}

std::optional<std::string> kickoff_da_iso(std::string_view testo) {
    const auto us = base::microsecondi_da_iso(rifila(testo), base::SenzaOffset::utc);
    if (!us) {
        return std::nullopt;
    }
    // Rounds down before 1970 as well: -1,500,000 microseconds become -2 seconds, where
    // duration_cast would give -1.
    const auto secondi = std::chrono::floor<std::chrono::seconds>(std::chrono::microseconds(*us));
    return base::testo_iso_locale(base::Istante(secondi));
}

std::vector<std::string> slug_sofascore(const std::vector<int>& sport_ids) {
    return slug_di(sport_ids, di_sofascore, "football");
}

std::vector<std::string> slug_livescore(const std::vector<int>& sport_ids) {
    return slug_di(sport_ids, di_livescore, "soccer");
}

int sport_da_slug_sofascore(std::string_view slug) {
    return sport_di(slug, di_sofascore);
}

int sport_da_slug_livescore(std::string_view slug) {
    return sport_di(slug, di_livescore);
}

// Takes JSON integers and strings of one to nine digits, a length that cannot overflow stoll. The
// number 12.0 and the strings "-3" and "" give nothing.
std::optional<long long> intero_json(const nlohmann::ordered_json& v) {
    if (v.is_number_integer()) {
        return v.get<long long>();
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (!s.empty() && s.size() < 10 &&
            std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::stoll(s);
        }
    }
    return std::nullopt;
}

const nlohmann::ordered_json& campo_json(const nlohmann::ordered_json& o, const char* chiave) {
    // One shared null lets a missing field be returned by reference. A field that is found lives
    // inside o, so the reference must not outlast it.
    static const nlohmann::ordered_json nullo;
    if (!o.is_object()) {
        return nullo;
    }
    const auto it = o.find(chiave);
    return it == o.end() ? nullo : *it;
}

std::optional<std::string> testo_json(const nlohmann::ordered_json& o, const char* chiave) {
    const auto& v = campo_json(o, chiave);
    // An empty string counts as missing, just like a field of another type.
    if (v.is_string() && !v.get_ref<const std::string&>().empty()) {
        return v.get<std::string>();
    }
    return std::nullopt;
}

} // namespace quillmere::settlement
