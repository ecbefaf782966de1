#pragma once

#include <string_view>

namespace quillmere::settlement {

// Ratcliff/Obershelp gestalt ratio 2*M/T of two sequences of code points: M counts the items
// of the matching blocks found by the longest-match recursion, T is the total length. Items
// of the second sequence that occur more than len/100+1 times are left out of the match
// search when it has 200 items or more; two empty sequences give 1.0.
double rapporto_gestalt(std::u32string_view a, std::u32string_view b);

// Same ratio with bytes as items; equal to the code point ratio for ASCII text.
double rapporto_gestalt_byte(std::string_view a, std::string_view b);

} // namespace quillmere::settlement
