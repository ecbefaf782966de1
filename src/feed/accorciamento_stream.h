#pragma once

#include "feed/risposta_redis.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere::feed {

// What XINFO STREAM tells about the entries the stream has lost.
struct InfoStream {
    std::optional<std::string> prima_voce;
    std::string ultimo_generato = "0-0";
    std::uint64_t voci_aggiunte = 0; // ever, trimmed ones included
    std::uint64_t lunghezza = 0;
};

// Nothing when the reply lacks a field (servers before 7.0 do not count the entries added).
std::optional<InfoStream> leggi_info_stream(const RispostaRedis& risposta);

// How many entries after `cursore` the stream dropped before they were read: exact when the
// count of entries up to the cursor is known, otherwise at most every entry dropped.
struct VociPerse {
    std::uint64_t almeno = 0;
    std::uint64_t al_piu = 0;
};

// Nothing when none were lost. `voci_fino_al_cursore`: entries ever added up to the cursor.
std::optional<VociPerse> voci_perse(const std::string& cursore, const InfoStream& info,
                                    std::optional<std::uint64_t> voci_fino_al_cursore);

} // namespace quillmere::feed
