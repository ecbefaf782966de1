/*
 * Builds the HTML bodies for the Futbol24 and Scoremer routes of the results service, plus the
 * not-found and blocked pages. A page is one string: a head, a navigation block of filler, then a
 * row for each match passed in, in the order given. The functions keep no state and only read the
 * matches through the pointers, none of which may be null. The day format comes from one helper,
 * so it is the same in both kinds of page.
 */
#include "pagine_sim.h"

#include <QDateTime>

namespace quillmere::sim {

namespace {

// Real pages carry menus and scripts around the results; the client counts a short page
// as a miss.
std::string riempitivo(std::size_t caratteri) {
    // The opening tag counts towards the length and links are added whole, so the text reaches the
    // wanted size and may pass it: 2200 gives 5 + 40 * 56 = 2245 characters before the closing
    // tag.
    std::string s = "<nav>";
    while (s.size() < caratteri) {
        s += "<a href=\"/leagues\">Leagues</a> <a href=\"/live\">Live</a>\n";
    }
    return s + "</nav>\n";
}

std::string data_partita(const PartitaSim& p) {
    // The day is taken in the machine's local time zone, so one kick-off can print as different
    // days on two machines.
    return QDateTime::fromSecsSinceEpoch(p.kickoff).toString("yyyy/MM/dd").toStdString();
}

std::string punteggio(const PartitaSim& p, const char* separatore) {
    return std::to_string(p.home_goals) + separatore + std::to_string(p.away_goals);
}

} // namespace

std::string pagina_futbol24(const std::string& squadra,
                            const std::vector<const PartitaSim*>& partite) {
    std::string html = "<!DOCTYPE html><html><head><title>" + squadra +
                       " - results</title></head><body>\n" + riempitivo(2200) +
                       "<div class=\"f-single-results\">\n";
    std::string dati = "<script>var results = [\n";
    for (const auto* p : partite) {
        html += "<div class=\"f-single-result\">\n"
                "  <div class=\"f-single-result__cell f-single-result__cell--team left\">"
                "<a href=\"/team/x/" +
                p->id + "h\">" + p->home +
                "</a></div>\n"
                "  <div class=\"f-single-result__cell f-single-result__cell--score\">"
                "<a href=\"/match/" +
                data_partita(*p) + "/" + p->id + "\">" + punteggio(*p, "-") +
                "</a></div>\n"
                "  <div class=\"f-single-result__cell f-single-result__cell--team right\">"
                "<a href=\"/team/x/" +
                p->id + "a\">" + p->away + "</a></div>\n</div>\n";
        const bool vinta = p->home_goals > p->away_goals;
        // Each row ends in a comma, the last one too. A JavaScript array literal accepts that, a
        // strict JSON parser does not.
        dati += "  [\"" + p->home + "\",{\"id\":\"" + p->id + "\"},\"" + p->away + "\",\"" +
                punteggio(*p, "-") + "\",\"" + (vinta ? "w" : "l") + "\",\"" +
                std::to_string(p->home_goals) + "\",\"" + std::to_string(p->away_goals) + "\"],\n";
    }
    return html + "</div>\n" + dati + "];</script>\n</body></html>\n";
}

std::string pagina_non_trovata() {
    return "<!DOCTYPE html><html><head><title>Page Not Found</title></head><body>\n" +
           riempitivo(2200) + "<h1>Page Not Found</h1>\n</body></html>\n";
}

std::string pagina_scoremer(const std::string& titolo,
                            const std::vector<const PartitaSim*>& partite) {
    std::string html = "<!DOCTYPE html><html><head><title>" + titolo + "</title></head><body>\n" +
                       riempitivo(600) + "<table class=\"matches\">\n";
    for (const auto* p : partite) {
        html += "<tr><td class=\"date\">" + data_partita(*p) +
                "</td><td class=\"home\"><a href=\"/en/football/team/" + slug_scoremer(p->home) +
                "\">" + p->home + "</a></td><td class=\"score\"><b>" + punteggio(*p, " : ") +
                "</b></td><td class=\"away\"><a href=\"/en/football/team/" +
                slug_scoremer(p->away) + "\">" + p->away + "</a></td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

std::string pagina_ip_bloccato() {
    return "<!DOCTYPE html><html><head><title>Access denied</title></head><body>\n" +
           riempitivo(600) + "<p>Your IP address has been blocked.</p>\n</body></html>\n";
}

std::string slug_scoremer(const std::string& nome) {
    std::string slug;
    // Works byte by byte: ASCII letters are lowered, digits kept, and a run of other bytes becomes
    // one hyphen, or nothing at the start. "HJS/2 (A)" gives "hjs-2-a". A name without ASCII
    // letters or digits gives an empty slug.
    for (const char c : nome) {
        const char b = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            slug.push_back(b);
        } else if (!slug.empty() && slug.back() != '-') {
            slug.push_back('-');
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    return slug;
}

} // namespace quillmere::sim
