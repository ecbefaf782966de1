#pragma once

#include "settlement/fixture.h"

#include <string_view>
#include <vector>

#include <QDate>

namespace quillmere::settlement {

// The finished results of a Futbol24 team page: the rendered rows of `giorno` and the embedded
// data rows (which carry no date). Repeated rows are dropped. Linear in the page's length.
std::vector<RigaFixture> _parse_futbol24_team_html(std::string_view pagina, const QDate& giorno);

} // namespace quillmere::settlement
