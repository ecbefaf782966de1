#include "settlement/fonte_scoremer.h"

#include "base/log.h"
#include "base/testo.h"
#include "settlement/pagine_risultati.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>

#include <QRegularExpression>

namespace quillmere::settlement {

namespace {

constexpr auto TIMEOUT_BACKUP_HTTP_S = std::chrono::seconds(8);
constexpr std::size_t PAGINA_MINIMA = 500;
constexpr std::string_view LEGA_KOLMONEN = "finland-kolmonen-1271";

struct LegaNota {
    std::string_view parola;
    std::string_view slug;
};

constexpr std::array<LegaNota, 1> SCOREMER_LEAGUE_KNOWN = {{{"kolmonen", LEGA_KOLMONEN}}};
// Team words that lead to the Kolmonen page even when the league hint does not name it.
constexpr std::array<std::string_view, 5> SQUADRE_KOLMONEN = {"vaaja", "metso", "jps", "keupa",
                                                              "gnistan"};

std::string percorso_lega(std::string_view slug) {
    return "/en/football/league/" + std::string(slug);
}

void aggiungi_unico(std::vector<std::string>& elenco, std::string v) {
    if (!v.empty() && std::find(elenco.begin(), elenco.end(), v) == elenco.end()) {
        elenco.push_back(std::move(v));
    }
}

// Removes leading and trailing hyphens and reduces runs to one: "--a--b-" becomes "a-b".
std::string trattini_puliti(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (!(c == '-' && (out.empty() || out.back() == '-'))) {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == '-') {
        out.pop_back();
    }
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop forever.
std::string sostituisci_tutti(std::string s, std::string_view da, std::string_view a) {
    for (auto p = s.find(da); p != std::string::npos; p = s.find(da, p + a.size())) {
        s.replace(p, da.size(), a);
    }
    return s;
}

// "IP" must be in capitals while "blocked" may be in either case; the two can stand anywhere in
// the page, not necessarily together.
bool ip_bloccato(const std::string& pagina) {
    return pagina.find("IP") != std::string::npos &&
           minuscolo_ascii(pagina).find("blocked") != std::string::npos;
}

} // namespace

std::vector<std::string> scoremer_league_urls_da_hint(std::string_view hint_campionato,
                                                      std::string_view hint_match) {
    const std::string testo =
        minuscolo(std::string(hint_campionato) + " " + std::string(hint_match));
    std::vector<std::string> percorsi;
    for (const auto& lega : SCOREMER_LEAGUE_KNOWN) {
        if (testo.find(lega.parola) != std::string::npos) {
            aggiungi_unico(percorsi, percorso_lega(lega.slug));
        }
    }
    const bool squadra = std::any_of(SQUADRE_KOLMONEN.begin(), SQUADRE_KOLMONEN.end(),
                                     [&](auto p) { return testo.find(p) != std::string::npos; });
    if (squadra) {
        aggiungi_unico(percorsi, percorso_lega(LEGA_KOLMONEN));
    }
    return percorsi;
}

// Order matters, since the caller uses the first two entries: "KeuPa II" gives "keupa-ii",
// "keupa-2" and "fc-keupa-ii", and the last is not requested. For a name without a reserve suffix
// the "fc-" form comes second and is tried.
std::vector<std::string> _scoremer_team_slugs(std::string_view nome) {
    if (normalizza_nome(nome).empty()) {
        return {};
    }
    std::string grezzo;
    for (const char c : minuscolo(nome)) {
        const bool tenuto = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (tenuto) {
            // A run of other characters becomes a single space, and so later a hyphen. The bytes
            // of an accented letter count as such a run: "JÄPS 2" gives "j-ps-2".
            grezzo.push_back(c);
        } else if (!grezzo.empty() && grezzo.back() != ' ') {
            grezzo.push_back(' ');
        }
    }
    const std::string raw(rifila(grezzo));
    std::string base = raw;
    std::replace(base.begin(), base.end(), ' ', '-');
    std::vector<std::string> slug;
    aggiungi_unico(slug, trattini_puliti(base));
    aggiungi_unico(slug, trattini_puliti(sostituisci_tutti(base, "/2", "-2")));
    if (base.size() >= 3 && base.ends_with("-ii")) {
        aggiungi_unico(slug, trattini_puliti(base.substr(0, base.size() - 3) + "-2"));
    }
    aggiungi_unico(slug, trattini_puliti("fc-" + base));
    return slug;
}

// Matches a home team link, a cell with the score and an away team link, in that order. Names are
// 2 to 50 characters without tags and scores have one or two digits, so the number conversions
// cannot overflow. The repeat limits bound how much markup may lie between the parts and keep the
// matching work in check on long pages.
std::vector<RigaFixture> _parse_scoremer_score_rows(std::string_view pagina) {
    static const QRegularExpression schema(
        QStringLiteral(
            R"RX(>([^<>]{2,50})</a>\s{0,40}</td>\s{0,40}<td[^<>]{0,200}>\s{0,40})RX"
            R"RX((?:<[^<>]{1,200}>\s{0,40}){0,3}(\d{1,2})\s{0,5}:\s{0,5}(\d{1,2})\s{0,40})RX"
            R"RX((?:</[^<>]{1,20}>\s{0,40}){0,3}</td>\s{0,40}<td[^<>]{0,200}>\s{0,40})RX"
            R"RX(<a\b[^<>]{0,400}>([^<>]{2,50})</a>)RX"),
        QRegularExpression::CaseInsensitiveOption);
    const QString testo = QString::fromUtf8(pagina.data(), static_cast<qsizetype>(pagina.size()));
    RigheUniche righe;
    auto it = schema.globalMatch(testo);
    while (it.hasNext()) {
        const auto m = it.next();
        // Captures 1 and 4 are the names, 2 and 3 the goals. No time is captured, so none is
        // passed.
        righe.aggiungi(riga_pagina(m.captured(1).toStdString(), m.captured(4).toStdString(),
                                   m.captured(2).toLongLong(), m.captured(3).toLongLong(), nullptr,
                                   "scoremer"));
    }
    return righe.prendi();
}

FonteScoremer::FonteScoremer(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteScoremer::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_scoremer(richiesta.giorno, richiesta.hint_match,
                                   richiesta.hint_campionato);
}

std::vector<RigaFixture>
FonteScoremer::fetch_fixtures_scoremer(const QDateTime& giorno, const std::string& hint_match,
                                       const std::string& hint_campionato) {
    (void)giorno; // the pages list results of any date
    auto& tabelle = http_->tabelle();
    if (indirizzi_.base.empty() || tabelle.bloccata("scoremer")) {
        return {};
    }
    const auto match = spezza_match(hint_match);
    if (!match) {
        return {};
    }
    auto percorsi = scoremer_league_urls_da_hint(hint_campionato, hint_match);
    for (const auto& nome : {match->first, match->second}) {
        const auto slug = _scoremer_team_slugs(nome);
        for (std::size_t i = 0; i < std::min<std::size_t>(2, slug.size()); ++i) {
            percorsi.push_back("/en/football/team/" + slug[i]);
        }
    }
    const IntestazioniHttp intestazioni{{"Referer", indirizzi_.referer}, {"Accept", "text/html"}};
    RigheUniche raccolte;
    std::vector<RigaFixture> finora;
    for (std::size_t i = 0; i < std::min(percorsi.size(), MAX_URL_SCOREMER); ++i) {
        if (tabelle.bloccata("scoremer")) {
            return {};
        }
        const auto pagina = http_->_http_get_text(indirizzi_.base + percorsi[i], intestazioni,
                                                  TIMEOUT_BACKUP_HTTP_S, "Scoremer");
        if (!pagina || caratteri_utf8(*pagina) < PAGINA_MINIMA) {
            continue;
        }
        if (ip_bloccato(*pagina)) {
            if (tabelle.blocca("scoremer")) {
                log_riga(
                    "[vornic_esiti] Scoremer: IP bloccato, fonte disabilitata per questo avvio");
            }
            return {};
        }
        for (auto& r : _parse_scoremer_score_rows(*pagina)) {
            raccolte.aggiungi(std::move(r));
        }
        finora = raccolte.copia();
        const bool trovata = std::any_of(finora.begin(), finora.end(), [&](const auto& r) {
            return riga_della_partita(r, *match, true);
        });
        if (trovata) {
            break;
        }
    }
    return finora;
}

} // namespace quillmere::settlement
