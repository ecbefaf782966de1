/*
 * Encodes a day of simulated matches as a protobuf message by hand, without a schema or library.
 * Small writers append tags, varints and length-prefixed fields to a string; nested messages are
 * built as strings first and then added as bytes. Matches refer to teams by an id computed from
 * the team name, and the same computation produces the team list, so the references always
 * resolve.
 */
#include "corpo_aiscore.h"

#include <cstdint>
#include <map>

namespace quillmere::sim {

namespace {

constexpr int STATO_FINITA = 8;
constexpr std::size_t LUNGHEZZA_LOGO = 40; // its length byte is "(": the name ends in ":("

// Seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes AC 02.
void varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// The field number sits above the three bits of the wire type: 0 for a varint, 2 for
// length-prefixed bytes.
void tag(std::string& out, int campo, int tipo) {
    varint(out, (static_cast<std::uint64_t>(campo) << 3) | static_cast<std::uint64_t>(tipo));
}

void intero(std::string& out, int campo, std::uint64_t v) {
    tag(out, campo, 0);
    varint(out, v);
}

void bytes(std::string& out, int campo, const std::string& v) {
    tag(out, campo, 2);
    // The line feed stands for the number 10, its byte value. A ten-byte name gets the length 8A
    // 00 instead of 0A, which decodes to the same 10.
    if (v.size() == '\n') {
        // Written in two bytes (still valid), so no line feed sits between an id and its name.
        out.push_back(static_cast<char>(0x80 | v.size()));
        out.push_back('\0');
    } else {
        varint(out, v.size());
    }
    out += v;
}

std::string squadra(const std::string& id, const std::string& nome) {
    std::string s;
    bytes(s, 1, id);
    bytes(s, 2, nome);
    // Field 7 with wire type 2 gives tag byte 58, which is ":". The prefix and a 15-character id
    // make 21 characters, filled with zeros and cut to the fixed 40.
    bytes(s, 7, ("/logo/" + id + std::string(LUNGHEZZA_LOGO, '0')).substr(0, LUNGHEZZA_LOGO));
    return s;
}

std::string riferimento(const std::string& id) {
    std::string s;
    bytes(s, 1, id);
    return s;
}

// Packed sint32 (zig-zag): the score, then the same at full time.
std::string punteggio(long long gol) {
    // Zig-zag maps a value of zero or more to its double, so 3 goals are written as 06 06. The
    // formula does not cover negative numbers.
    std::string s;
    const auto z = static_cast<std::uint64_t>(gol) * 2;
    varint(s, z);
    varint(s, z);
    return s;
}

std::string partita(const PartitaSim& p) {
    std::string s;
    bytes(s, 1, id_aiscore("partita:" + p.id));
    intero(s, 2, 1);
    bytes(s, 6, riferimento(id_aiscore("squadra:" + p.home)));
    bytes(s, 7, riferimento(id_aiscore("squadra:" + p.away)));
    bytes(s, 12, punteggio(p.home_goals));
    bytes(s, 13, punteggio(p.away_goals));
    intero(s, 15, static_cast<std::uint64_t>(p.kickoff));
    intero(s, 16, STATO_FINITA);
    return s;
}

} // namespace

std::string id_aiscore(const std::string& chiave) {
    std::uint64_t h = 14695981039346656037ULL;
    // Read as unsigned char, so accented letters give the same id whether or not plain char is
    // signed. The 64-bit product wraps by design.
    for (const unsigned char c : chiave) {
        h = (h ^ c) * 1099511628211ULL;
    }
    static constexpr char CIFRE[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string id;
    for (int i = 0; i < 15; ++i) {
        id.push_back(CIFRE[h % 36]);
        // Division alone would use up a 64-bit value after 13 digits, since 36^13 exceeds 2^64,
        // and leave the last ones at "0"; the added term keeps the value going.
        h = h / 36 + (h % 7919) * 2654435761ULL;
    }
    return id;
}

std::string corpo_aiscore(const std::vector<const PartitaSim*>& partite) {
    std::map<std::string, std::string> squadre;
    std::string dati;
    for (const auto* p : partite) {
        // A team that plays more than once is stored a single time, because the id depends on its
        // name alone. The prefix keeps team keys apart from match keys.
        squadre.emplace(id_aiscore("squadra:" + p->home), p->home);
        squadre.emplace(id_aiscore("squadra:" + p->away), p->away);
        bytes(dati, 1, partita(*p));
    }
    for (const auto& [id, nome] : squadre) {
        bytes(dati, 2, squadra(id, nome));
    }
    std::string corpo;
    intero(corpo, 1, 0);
    bytes(corpo, 2, dati);
    return corpo;
}

} // namespace quillmere::sim
