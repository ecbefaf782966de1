// A bookmaker's address and odds from the feed, turned into the page to open.
#include "board/notifiche/url_evidenziazione.h"
#include "cartella_fuzz.h"

using namespace quillmere::board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    // The address up to the first line end, the odds (any JSON value) after it.
    const auto testo = quillmere::fuzz::come_testo(dati, n);
    const auto a_capo = testo.find('\n');
    const auto url = testo.substr(0, a_capo);
    nlohmann::ordered_json quota;
    if (a_capo != std::string_view::npos) {
        quota = nlohmann::ordered_json::parse(testo.substr(a_capo + 1), nullptr, false);
    }
    (void)testo_quota_evidenziazione(quota);
    (void)_url_con_evidenziazione(url, quota);
    return 0;
}
