/*
 * Checks that id_surebet returns the "id" member of a JSON object as text, with strings kept blank
 * for blank and numbers printed, and nothing for other types.
 */
#include "base/id_surebet.h"

#include <gtest/gtest.h>

using quillmere::base::id_surebet;

TEST(IdSurebet, TestoNumeroOAltrimentiNiente) {
    // 18446744073709551615 is the largest unsigned 64-bit value; reading it as signed would give
    // -1.
    const std::pair<const char*, std::optional<std::string>> casi[] = {
        {R"({"id":"sb-1"})", "sb-1"},
        {R"({"id":" sb 1 "})", " sb 1 "},
        {R"({"id":"7"})", "7"},
        {R"({"id":7})", "7"},
        {R"({"id":-3})", "-3"},
        {R"({"id":18446744073709551615})", "18446744073709551615"},
        {R"({"id":1.5})", "1.5"},
        {R"({"id":""})", std::nullopt},
        {R"({"id":null})", std::nullopt},
        {R"({"id":true})", std::nullopt},
        {R"({"id":["sb-1"]})", std::nullopt},
        {R"({"id":{"v":"sb-1"}})", std::nullopt},
        {R"({"tipo":"rimozione"})", std::nullopt},
        {R"(["id","sb-1"])", std::nullopt},
        {R"("sb-1")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [testo, atteso] : casi) {
        EXPECT_EQ(id_surebet(nlohmann::ordered_json::parse(testo)), atteso) << testo;
    }
}
