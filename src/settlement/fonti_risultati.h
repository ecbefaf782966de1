#pragma once

#include "settlement/fixture.h"

#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>

namespace quillmere::settlement {

// What one result source is asked for.
struct RichiestaFonte {
    QDateTime giorno;            // the day; the source turns it into the date it queries
    std::vector<int> sport_ids;  // never empty
    std::string api_key;         // only for the API-Football sources
    std::string hint_match;      // the session's match, for the page sources
    std::string hint_campionato; // the league from the session's sport, for the page sources
};

// One result source (a feed, an API, a site): the finished matches of a day. It may throw;
// the dispatcher turns any failure into an empty list and a log line.
class FonteRisultati {
public:
    virtual ~FonteRisultati() = default;
    virtual std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) = 0;
};

// The rows of a named source for one day, as the settlement cascade asks for them.
// Never throws: a failing source gives an empty list.
class FontiRisultati {
public:
    virtual ~FontiRisultati() = default;
    virtual std::vector<RigaFixture>
    fetch_fixtures_fonte(std::string_view fonte, const QDateTime& giorno,
                         const std::vector<int>& sport_ids, const std::string& api_key,
                         const std::string& hint_match, const std::string& hint_campionato) = 0;
};

} // namespace quillmere::settlement
