/*
 * Turns a team page into finished results in two passes that feed one shared collector. The first
 * walks the home-team cells and looks in turn for a home link, a score link of the wanted day and
 * an away link, giving a row up when one is absent. The second runs a regular expression over the
 * embedded data. Positions found in the lower-cased copy cut text out of the page itself, so both
 * must keep the same length.
 */
#include "settlement/pagina_futbol24.h"

#include "base/testo.h"
#include "settlement/pagine_risultati.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QRegularExpression>

namespace quillmere::settlement {

namespace {

constexpr std::string_view CELLA_SINISTRA = "f-single-result__cell--team left";
constexpr std::string_view CELLA_DESTRA = "f-single-result__cell--team right";
constexpr std::size_t FINESTRA = 800;
constexpr std::size_t LINK_MASSIMO = 400; // from a cell to its link, and a link's text

struct Link {
    std::string_view href; // the address, without quotes
    std::string_view testo;
    std::size_t fine; // just past "</a>"
};

// `cosa` in [da, limite), or npos: every search stays inside its window, so a page without
// the closing pieces costs no rescans to its end.
std::size_t trova(std::string_view testo, std::string_view cosa, std::size_t da,
                  std::size_t limite) {
    limite = std::min(limite, testo.size());
    if (da >= limite) {
        return std::string_view::npos;
    }
    // A match has to end before `limite`, not just start there, so callers that limit the start
    // widen the window by the length of `cosa`.
    const std::size_t p = testo.substr(0, limite).find(cosa, da);
    return p;
}

// The first link from `da` (starting before `limite`) whose address starts with `prefisso`.
// `basso` is the page in ASCII lower case (same offsets), `pagina` the page as it came.
std::optional<Link> link_dopo(std::string_view pagina, std::string_view basso, std::size_t da,
                              std::size_t limite, std::string_view prefisso) {
    // `prefisso` has to be in lower case, since it is sought in `basso`.
    const std::string cercato = "href=\"" + std::string(prefisso);
    while (da < limite) {
        // With "/team/" the needle is 12 characters: for a limit of 400, a link starting at 399
        // ends at 411 and is still found. One starting at 400 fits the widened window too, so the
        // start is checked again.
        const std::size_t h = trova(basso, cercato, da, limite + cercato.size());
        if (h == std::string_view::npos || h >= limite) {
            return std::nullopt;
        }
        const std::size_t inizio_href = h + 6;
        const std::size_t chiusa_href = trova(basso, "\"", inizio_href, h + LINK_MASSIMO);
        const std::size_t apri_testo = chiusa_href == std::string_view::npos
                                           ? chiusa_href
                                           : trova(basso, ">", chiusa_href, h + LINK_MASSIMO);
        if (apri_testo == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t fine_testo = trova(basso, "</a", apri_testo, apri_testo + LINK_MASSIMO);
        if (fine_testo != std::string_view::npos) {
            const auto testo = pagina.substr(apri_testo + 1, fine_testo - apri_testo - 1);
            // Text with a tag inside is no plain name or score, so the search resumes just after
            // this address began.
            if (testo.find('<') == std::string_view::npos) {
                return Link{pagina.substr(inizio_href, chiusa_href - inizio_href), testo,
                            fine_testo + 3};
            }
        }
        da = h + 1;
    }
    return std::nullopt;
}

// A clock time such as "20:45" has no hyphen and gives nothing; "2-1" gives 2 and 1.
std::optional<std::pair<long long, long long>> punteggio_trattino(std::string_view testo) {
    return punteggio_pagina(testo, '-');
}

void righe_rese(std::string_view pagina, std::string_view basso, const QDate& giorno,
                RigheUniche& righe) {
    // The day is part of the address sought, so a score link of another day never becomes a row.
    const std::string percorso_partita =
        "/match/" + giorno.toString(QStringLiteral("yyyy/MM/dd")).toStdString() + "/";
    std::size_t cella = basso.find(CELLA_SINISTRA);
    while (cella != std::string_view::npos) {
        const std::size_t prossima = basso.find(CELLA_SINISTRA, cella + 1);
        // The next home cell bounds the row, so a row lacking a piece can't borrow it from the one
        // below.
        const std::size_t limite_riga =
            prossima == std::string_view::npos ? basso.size() : prossima;
        const auto casa =
            link_dopo(pagina, basso, cella, std::min(limite_riga, cella + LINK_MASSIMO), "/team/");
        std::optional<Link> risultato;
        std::optional<Link> ospiti;
        if (casa) {
            // A score link within 800 characters that start no other home cell.
            std::size_t da = casa->fine;
            const std::size_t limite = std::min(limite_riga, casa->fine + FINESTRA);
            // Links of that day whose text is no score are passed over, and `da` moves past each
            // one so the loop ends.
            while (!risultato && da < limite) {
                auto l = link_dopo(pagina, basso, da, limite, percorso_partita);
                if (!l) {
                    break;
                }
                if (punteggio_trattino(l->testo)) {
                    risultato = l;
                }
                da = l->fine;
            }
        }
        if (risultato) {
            const std::size_t limite = std::min(limite_riga, risultato->fine + FINESTRA);
            const std::size_t destra =
                trova(basso, CELLA_DESTRA, risultato->fine, limite + CELLA_DESTRA.size());
            if (destra != std::string_view::npos && destra < limite) {
                ospiti = link_dopo(pagina, basso, destra,
                                   std::min(limite_riga, destra + LINK_MASSIMO), "/team/");
            }
        }
        if (ospiti) {
            // The same text was parsed when the link was accepted, so `gol` holds a value.
            const auto gol = punteggio_trattino(risultato->testo);
            righe.aggiungi(riga_pagina(casa->testo, ospiti->testo, gol->first, gol->second,
                                       std::string(risultato->href), "futbol24"));
        }
        cella = prossima;
    }
}

void righe_dati(std::string_view pagina, RigheUniche& righe) {
    // Each repetition has an upper bound, so a failed attempt gives up after a short stretch. The
    // pattern is built once and reused.
    static const QRegularExpression schema(
        QStringLiteral(
            R"RX("([^"]{2,60})",\s{0,3}\{[^}]{0,80}\},\s{0,3}"([^"]{2,60})",\s{0,3})RX"
            R"RX("(\d{1,2})-(\d{1,2})",\s{0,3}"[wl]",\s{0,3}"(\d{1,2})",\s{0,3}"(\d{1,2})")RX"),
        QRegularExpression::CaseInsensitiveOption);
    const QString testo = QString::fromUtf8(pagina.data(), static_cast<qsizetype>(pagina.size()));
    auto it = schema.globalMatch(testo);
    while (it.hasNext()) {
        const auto m = it.next();
        const std::string casa = m.captured(1).toStdString();
        if (casa.find('/') != std::string::npos && casa.find(' ') == std::string::npos) {
            continue; // a path, not a name
        }
        // Groups 5 and 6 supply the goals; 3 and 4 must match but aren't read. No address is
        // captured, so the id is JSON null.
        righe.aggiungi(riga_pagina(casa, m.captured(2).toStdString(), m.captured(5).toLongLong(),
                                   m.captured(6).toLongLong(), nullptr, "futbol24"));
    }
}

} // namespace

std::vector<RigaFixture> _parse_futbol24_team_html(std::string_view pagina, const QDate& giorno) {
    const std::string basso = minuscolo_ascii(pagina);
    RigheUniche righe;
    // Rendered rows go in first: when both passes yield the same names and score, the collector
    // keeps the earlier row, which has the match address as its id.
    righe_rese(pagina, basso, giorno, righe);
    righe_dati(pagina, righe);
    return righe.prendi();
}

} // namespace quillmere::settlement
