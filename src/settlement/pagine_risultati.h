#pragma once

#include "settlement/fixture.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::settlement {

// Rows read from result pages, each (names in lower case, scores) once, in page order; a row
// with a name left empty by trimming is not kept.
class RigheUniche final {
public:
    void aggiungi(RigaFixture riga);
    std::vector<RigaFixture> prendi() { return std::move(righe_); }
    const std::vector<RigaFixture>& copia() const { return righe_; }

private:
    std::set<std::string> viste_;
    std::vector<RigaFixture> righe_;
};

// "2-1", "2 : 1": one or two digits each side of `separatore`, blanks around allowed.
std::optional<std::pair<long long, long long>> punteggio_pagina(std::string_view testo,
                                                                char separatore);

// A football row from a page: names trimmed, no kick-off.
RigaFixture riga_pagina(std::string_view casa, std::string_view ospiti, long long g1, long long g2,
                        nlohmann::ordered_json fixture_id, std::string fonte);

// Characters (not bytes) of UTF-8 text.
std::size_t caratteri_utf8(std::string_view testo);

// True when a row has both names at similarity `soglia` or more with the match's, in either
// orientation or (when `solo_diritto`) home with home and away with away only.
bool riga_della_partita(const RigaFixture& riga, const std::pair<std::string, std::string>& match,
                        bool solo_diritto, double soglia = 0.7);

} // namespace quillmere::settlement
