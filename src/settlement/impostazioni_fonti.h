#pragma once

#include "base/vornic_config.h"

#include <string>

namespace quillmere::settlement {

// Where one source is asked: scheme and host, and the pages sent as Referer and Origin.
// An empty base address leaves the source out of every run.
struct IndirizziFonte {
    std::string base;
    std::string referer;
    std::string origin;
};

// The result sources' settings as the configuration holds them. The Diretta token and the
// API key are secrets: nothing here is ever written to the log.
struct ImpostazioniFonti {
    IndirizziFonte diretta;
    std::string token_diretta;
    IndirizziFonte livescore;
    IndirizziFonte fotmob;
    IndirizziFonte sofascore;
    IndirizziFonte aiscore;
    IndirizziFonte futbol24;
    IndirizziFonte scoremer;
    std::string url_apisports;
    std::string url_rapidapi;
    std::string host_rapidapi;

    // Missing keys take their defaults; base addresses lose a trailing "/".
    static ImpostazioniFonti da_config(const base::Config& config);
};

} // namespace quillmere::settlement
