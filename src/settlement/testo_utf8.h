#pragma once

#include <string>
#include <string_view>

namespace quillmere::settlement {

// The plain forms of names the outcome rules and the matching compare.

// The text after NFKD without combining marks as symbols: a-z (lower-cased), 0-9, and a
// blank for every other code point. Replaces the contents of `out`.
void simboli_semplici(std::string_view testo, std::string& out);

// NFKD without combining marks, lower case, only a-z, 0-9 and single blanks, trimmed.
std::string testo_semplice(std::string_view testo);

} // namespace quillmere::settlement
