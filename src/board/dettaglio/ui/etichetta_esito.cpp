/*
 * Shortens outcome names for the detail table and decides whether a sport calls for the retirement
 * warning. Both functions trim their input and keep no state beyond constant patterns and names.
 */
#include "board/dettaglio/ui/etichetta_esito.h"

#include "base/testo.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QRegularExpression>

namespace quillmere::board {

namespace {

// The texts come with the feed: PCRE, not std::regex, whose matcher recurses on long input.
std::optional<QRegularExpressionMatch> corrisponde(const QRegularExpression& schema,
                                                   const std::string& testo) {
    QRegularExpressionMatch m = schema.match(QString::fromStdString(testo));
    return m.hasMatch() ? std::optional(m) : std::nullopt;
}

// Puts both decimal styles of the feed into one form: "5,5" becomes "5.5".
std::string con_punto(std::string numero) {
    std::replace(numero.begin(), numero.end(), ',', '.');
    return numero;
}

} // namespace

std::string _etichetta_esito_mercato(std::string_view esito, std::string_view mercato) {
    const std::string e(rifila(esito));
    if (e.empty()) {
        return "?";
    }
    // Anchored, so the whole outcome must match: "UNDER 3" gives "U 3", while "Over 2.5 gol" falls
    // through and comes back unchanged.
    static const QRegularExpression linea(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((under|over)\s+(\d+(?:[.,]\d+)?))")),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = corrisponde(linea, e)) {
        const char lettera = m->captured(1).at(0).toLower() == QLatin1Char('u') ? 'U' : 'O';
        return std::string(1, lettera) + " " + con_punto(m->captured(2).toStdString());
    }
    // A bare letter takes its line from the market. A market without a number, such as
    // "U/O_ALTRI_SPORT", leaves the letter alone.
    if (e == "U" || e == "O") {
        static const QRegularExpression mercato_uo(
            QRegularExpression::anchoredPattern(QStringLiteral(R"(U/O\s+(\d+(?:[.,]\d+)?))")));
        if (const auto m = corrisponde(mercato_uo, std::string(rifila(mercato)))) {
            return e + " " + con_punto(m->captured(1).toStdString());
        }
    }
    return e;
}

bool sport_con_rischio_ritiro(std::string_view sport) {
    static constexpr std::array<std::string_view, 6> A_RISCHIO{
        "padel", "tennis", "snooker", "badminton", "freccette", "tennis tavolo"};
    const std::string s = minuscolo_ascii(rifila(sport));
    if (s.empty()) {
        return false;
    }
    auto a_rischio = [](std::string_view v) {
        return std::find(A_RISCHIO.begin(), A_RISCHIO.end(), v) != A_RISCHIO.end();
    };
    if (a_rischio(s)) {
        return true;
    }
    // With a "Sport - Campionato" label the part before the first separator decides: "Tennis -
    // Roma" is tested as "tennis". The en dash is tried only when no " - " is found.
    std::string_view testo(s);
    auto taglio = testo.find(" - ");
    if (taglio == std::string_view::npos) {
        taglio = testo.find(" \xE2\x80\x93 "); // en dash
    }
    if (taglio == std::string_view::npos) {
        return false;
    }
    return a_rischio(rifila(testo.substr(0, taglio)));
}

} // namespace quillmere::board
