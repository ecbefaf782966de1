/*
 * Parses stream IDs into pairs of numbers, and builds both the validity check and the ordering on
 * that one parser. "$" is valid as a cursor but has no pair, so a comparison with it is false
 * either way round.
 */
#include "feed/id_stream.h"

#include <charconv>

namespace quillmere::feed {

namespace {

bool solo_cifre(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

bool id_cursore_valido(std::string_view testo) {
    if (testo == "$") {
        return true;
    }
    // Both halves must fit 64 bits: the server refuses anything longer, for ever.
    return coppia_id(testo).has_value();
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> coppia_id(std::string_view id) {
    const auto trattino = id.find('-');
    if (trattino == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view ms = id.substr(0, trattino);
    const std::string_view seq = id.substr(trattino + 1);
    // Rejects signs, blanks and empty halves; "1-2-3" fails too, as its second half is "2-3".
    if (!solo_cifre(ms) || !solo_cifre(seq)) {
        return std::nullopt;
    }
    std::pair<std::uint64_t, std::uint64_t> coppia;
    const auto a = std::from_chars(ms.data(), ms.data() + ms.size(), coppia.first);
    const auto b = std::from_chars(seq.data(), seq.data() + seq.size(), coppia.second);
    // A half above 64 bits gives an out-of-range error here.
    if (a.ec != std::errc() || b.ec != std::errc() || a.ptr != ms.data() + ms.size() ||
        b.ptr != seq.data() + seq.size()) {
        return std::nullopt;
    }
    return coppia;
}

bool id_maggiore(std::string_view a, std::string_view b) {
    const auto ca = coppia_id(a);
    const auto cb = coppia_id(b);
    // Compared as numbers: 10-0 comes after 9-0, though as text it would sort before it.
    return ca && cb && *ca > *cb;
}

} // namespace quillmere::feed
