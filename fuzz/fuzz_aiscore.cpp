// The AiScore day message scanner over any bytes, its name table checked against a direct
// reading of the pattern (slow, obviously right, fine for fuzz-sized inputs).
#include "cartella_fuzz.h"
#include "settlement/fonte_aiscore.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

using namespace quillmere::settlement;

namespace {

bool carattere_id(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool maiuscola(char c) {
    return c >= 'A' && c <= 'Z';
}

// Where a name with no prefix, starting at `q`, ends at its ":(".
std::optional<std::size_t> nome_semplice(std::string_view m, std::size_t q) {
    if (q >= m.size() || !maiuscola(m[q])) {
        return std::nullopt;
    }
    std::size_t r = q + 1;
    // Reads up to 49 characters after the capital, one more than the 48 allowed, so that a name
    // that is too long can be told from one that just fits. A colon or a control character ends
    // the run earlier.
    while (r < m.size() && r - q - 1 < 49 && m[r] != ':' &&
           static_cast<unsigned char>(m[r]) >= 0x20) {
        ++r;
    }
    const std::size_t corsa = r - q - 1;
    // r is at most m.size(), so substr does not throw; at the end of the text it gives a shorter
    // piece, which simply differs from ":(".
    if (corsa < 1 || corsa > 48 || m.substr(r, 2) != ":(") {
        return std::nullopt;
    }
    return r;
}

// A prefix counts only if a full name follows it; otherwise the text is read as a plain name. "FC
// Roma:(" matches through the prefix, while "FC :(" matches as F followed by two characters. The
// result is the position of ":(" in both cases.
std::optional<std::size_t> nome_a(std::string_view m, std::size_t q) {
    static constexpr std::array<std::string_view, 6> prefissi = {"FC ",  "FK ", "SC ",
                                                                 "AFC ", "BK ", "IF "};
    for (const auto p : prefissi) {
        if (m.substr(q, p.size()) == p) {
            if (const auto r = nome_semplice(m, q + p.size())) {
                return r;
            }
        }
    }
    return nome_semplice(m, q);
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::map<std::string, std::string> nomi_attesi(std::string_view m) {
    std::map<std::string, std::string> nomi;
    std::size_t i = 0;
    while (i + 15 <= m.size()) {
        bool id = true;
        for (std::size_t k = 0; k < 15 && id; ++k) {
            id = carattere_id(m[i + k]);
        }
        std::optional<std::size_t> fine;
        std::size_t q = i + 15;
        // Between the id and the name there may be 0 to 48 bytes, none of them a newline. The
        // earliest position where a name fits wins.
        for (; id && q <= i + 15 + 48 && q < m.size(); ++q) {
            if ((fine = nome_a(m, q))) {
                break;
            }
            if (m[q] == '\n') {
                break;
            }
        }
        // No match here: move on by a single byte, since an id may start inside the run just
        // tried.
        if (!fine) {
            ++i;
            continue;
        }
        // An id seen twice keeps its last name. The scan then resumes after the ":(", so matches
        // never overlap.
        nomi[std::string(m.substr(i, 15))] = std::string(m.substr(q, *fine - q));
        i = *fine + 2;
    }
    return nomi;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    const auto m = quillmere::fuzz::come_testo(dati, n);
    const auto nomi = nomi_squadre_aiscore(m);
    const auto attesi = nomi_attesi(m);
    if (nomi.size() != attesi.size()) {
        __builtin_trap();
    }
    for (const auto& [id, nome] : attesi) {
        const auto it = nomi.find(id);
        // ASCII names come out as they are; others are decoded with replacements.
        if (it == nomi.end() || (ascii(nome) && it->second != nome)) {
            __builtin_trap();
        }
    }
    for (const auto& r : parse_aiscore(m)) {
        const auto id = r.fixture_id.get<std::string>();
        if (id.size() != 15 || r.home_goals < 0 || r.home_goals > 127 || r.away_goals < 0 ||
            r.away_goals > 127 || r.home.empty() || r.away.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
