/*
 * Reads the result sources' addresses, headers and token from the configuration into one
 * ImpostazioniFonti. Each value passes through testo, and base addresses also through
 * indirizzo_base; nothing is validated here, and an empty address is kept as it is.
 */
#include "settlement/impostazioni_fonti.h"

#include "base/lettura_config.h"
#include "base/testo.h"

namespace quillmere::settlement {

namespace {

// Returns a string of its own, so the result does not depend on how long the value read lives.
std::string testo(const base::Config& config, const char* chiave) {
    return std::string(rifila(base::leggi_testo(config, chiave)));
}

// Removes every slash at the end, so "host//" becomes "host" and a path starting with "/" can be
// appended. A value made only of slashes becomes empty, which leaves the source out.
std::string indirizzo_base(const base::Config& config, const char* chiave) {
    std::string url = testo(config, chiave);
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

} // namespace

ImpostazioniFonti ImpostazioniFonti::da_config(const base::Config& config) {
    ImpostazioniFonti f;
    // The braces follow the field order base, referer, origin; sources without an origin setting
    // leave the last one empty.
    f.diretta = {indirizzo_base(config, "risultati_url_diretta"),
                 testo(config, "risultati_referer_diretta"),
                 {}};
    f.token_diretta = testo(config, "risultati_token_diretta");
    f.livescore = {indirizzo_base(config, "risultati_url_livescore"),
                   testo(config, "risultati_referer_livescore"),
                   {}};
    f.fotmob = {indirizzo_base(config, "risultati_url_fotmob"),
                testo(config, "risultati_referer_fotmob"),
                {}};
    f.sofascore = {indirizzo_base(config, "risultati_url_sofascore"),
                   testo(config, "risultati_referer_sofascore"),
                   testo(config, "risultati_origin_sofascore")};
    f.aiscore = {indirizzo_base(config, "risultati_url_aiscore"),
                 testo(config, "risultati_referer_aiscore"),
                 testo(config, "risultati_origin_aiscore")};
    f.futbol24 = {indirizzo_base(config, "risultati_url_futbol24"),
                  testo(config, "risultati_referer_futbol24"),
                  {}};
    f.scoremer = {indirizzo_base(config, "risultati_url_scoremer"),
                  testo(config, "risultati_referer_scoremer"),
                  {}};
    f.url_apisports = indirizzo_base(config, "risultati_url_apisports");
    f.url_rapidapi = indirizzo_base(config, "risultati_url_rapidapi");
    f.host_rapidapi = testo(config, "risultati_host_rapidapi");
    return f;
}

} // namespace quillmere::settlement
