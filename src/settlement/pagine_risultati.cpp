/*
 * Helpers for readers of result pages: they parse a score, build a row, collect rows without
 * repeats and compare a row with a wanted match. `riga_pagina` trims the names, and `aggiungi`
 * relies on that when it tests for empty names and builds its key.
 */
#include "settlement/pagine_risultati.h"

#include "base/testo.h"
#include "settlement/vornic_esiti.h"

namespace quillmere::settlement {

namespace {

bool cifra(char c) {
    return c >= '0' && c <= '9';
}

std::optional<long long> numero(std::string_view t) {
    // Accepts 0 to 99: "07" gives 7, while "100", "+1" and empty text are refused.
    if (t.empty() || t.size() > 2 || !cifra(t[0]) || (t.size() == 2 && !cifra(t[1]))) {
        return std::nullopt;
    }
    return t.size() == 1 ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0');
}

} // namespace

void RigheUniche::aggiungi(RigaFixture riga) {
    if (riga.home.empty() || riga.away.empty()) {
        return; // blanks where a name goes are no result
    }
    // Id and source stay out of the key, so a result found twice in different ways is kept once,
    // as first seen.
    const std::string chiave = minuscolo(riga.home) + "\n" + minuscolo(riga.away) + "\n" +
                               std::to_string(riga.home_goals) + ":" +
                               std::to_string(riga.away_goals);
    if (viste_.insert(chiave).second) {
        righe_.push_back(std::move(riga));
    }
}

std::optional<std::pair<long long, long long>> punteggio_pagina(std::string_view testo,
                                                                char separatore) {
    testo = rifila(testo);
    // Splits at the first separator: in "2-1-0" the rest is "1-0", which is no number, so the
    // whole text is refused.
    const std::size_t s = testo.find(separatore);
    if (s == std::string_view::npos) {
        return std::nullopt;
    }
    const auto g1 = numero(rifila(testo.substr(0, s)));
    const auto g2 = numero(rifila(testo.substr(s + 1)));
    if (!g1 || !g2) {
        return std::nullopt;
    }
    return std::pair{*g1, *g2};
}

RigaFixture riga_pagina(std::string_view casa, std::string_view ospiti, long long g1, long long g2,
                        nlohmann::ordered_json fixture_id, std::string fonte) {
    RigaFixture r;
    r.home = std::string(rifila(casa));
    r.away = std::string(rifila(ospiti));
    r.home_goals = g1;
    r.away_goals = g2;
    r.fixture_id = std::move(fixture_id);
    r.sport_id = 1;
    r.fonte = std::move(fonte);
    return r;
}

std::size_t caratteri_utf8(std::string_view testo) {
    std::size_t n = 0;
    for (const char c : testo) {
        // Bytes of the form 10xxxxxx continue a character and add nothing: "é" is two bytes but
        // counts as one.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

bool riga_della_partita(const RigaFixture& riga, const std::pair<std::string, std::string>& match,
                        bool solo_diritto, double soglia) {
    const bool diritto = similarita(riga.home, match.first) >= soglia &&
                         similarita(riga.away, match.second) >= soglia;
    if (diritto || solo_diritto) {
        return diritto;
    }
    // The names are compared crosswise here, and the result doesn't say so: the goals keep the
    // row's own order.
    return similarita(riga.home, match.second) >= soglia &&
           similarita(riga.away, match.first) >= soglia;
}

} // namespace quillmere::settlement
