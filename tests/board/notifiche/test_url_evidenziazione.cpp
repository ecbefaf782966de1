#include "board/notifiche/url_evidenziazione.h"

#include <gtest/gtest.h>

using quillmere::board::_url_con_evidenziazione;
using quillmere::board::testo_quota_evidenziazione;
using Json = nlohmann::ordered_json;

TEST(UrlEvidenziazione, ParametroPrimaDelFrammentoOInCoda) {
    struct Caso {
        const char* url;
        Json quota;
        const char* atteso;
    };
    const Caso casi[] = {
        // No fragment: appended at the end, with or without a query.
        {"https://www.snai.it/sport/calcio", 2.05,
         "https://www.snai.it/sport/calcio#sb-evidenzia=2.05"},
        {"https://b.it/e?id=7&x=", 2.0, "https://b.it/e?id=7&x=#sb-evidenzia=2.0"},
        // Fragment without a query: the query is created before the "#".
        {"https://b.it/#/evento/123", 1.85, "https://b.it/?sb-evidenzia=1.85#/evento/123"},
        // Fragment and a stale value: exactly one parameter, the new one, before the "#".
        {"https://b.it/p?sb-evidenzia=1.5&a=1&vuoto=#/r?x=1", 3,
         "https://b.it/p?a=1&vuoto=&sb-evidenzia=3#/r?x=1"},
        // Form encoding of the rebuilt query.
        {"https://b.it/p?q=a+b%2Fc&k#/r", 2.5, "https://b.it/p?q=a+b%2Fc&k=&sb-evidenzia=2.5#/r"},
        // No fragment and a stale value in the query: never two values.
        {"https://b.it/p?sb-evidenzia=1.5", 1.75, "https://b.it/p#sb-evidenzia=1.75"},
        // A highlight already in the fragment goes: one parameter, the new one.
        {"https://b.it/p#sb-evidenzia=1.5", 1.75, "https://b.it/p#sb-evidenzia=1.75"},
        {"https://b.it/#/r?sb-evidenzia=1.5", 2.0, "https://b.it/?sb-evidenzia=2.0#/r"},
        {"https://b.it/#/r?sb-evidenzia=1.5&x=1", 2.0, "https://b.it/?sb-evidenzia=2.0#/r?x=1"},
        {"https://b.it/?a=1#/r?x=1&sb-evidenzia&y=2", 2.0,
         "https://b.it/?a=1&sb-evidenzia=2.0#/r?x=1&y=2"},
        {"https://b.it/?sb-evidenzia=1.1#sb-evidenzia=1.5&/r", 2.0,
         "https://b.it/?sb-evidenzia=2.0#/r"},
        // Nothing to highlight or nowhere to go: unchanged.
        {"https://b.it/p", nullptr, "https://b.it/p"},
        {"https://b.it/p", 0.0, "https://b.it/p"},
        {"https://b.it/p", "2.0", "https://b.it/p"},
        {"", 2.0, ""},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(_url_con_evidenziazione(c.url, c.quota), c.atteso) << c.url;
    }
}

TEST(UrlEvidenziazione, QuotaNellaFormaPiuBreveCheSiRilegge) {
    EXPECT_EQ(testo_quota_evidenziazione(Json(2.05)), "2.05");
    EXPECT_EQ(testo_quota_evidenziazione(Json(2.0)), "2.0");
    EXPECT_EQ(testo_quota_evidenziazione(Json(2)), "2");
    EXPECT_EQ(testo_quota_evidenziazione(Json(1.1 + 2.2)), "3.3000000000000003");
    EXPECT_EQ(testo_quota_evidenziazione(Json()), "");
}
