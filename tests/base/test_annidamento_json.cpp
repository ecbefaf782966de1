/*
 * Checks annidamento_entro, which tells whether the brackets of a JSON text nest no deeper than a
 * given limit.
 */
#include "base/annidamento_json.h"

#include <gtest/gtest.h>
#include <string>

using quillmere::base::annidamento_entro;

namespace {

struct Caso {
    std::string testo;
    int massimo;
    bool entro;
};

TEST(AnnidamentoJson, CountsOnlyBracketsOutsideStrings) {
    // Three hundred open brackets followed by as many closed ones nest 300 deep: too deep for 256
    // and accepted at 300, so the limit itself is allowed.
    const std::string profondo = std::string(300, '[') + std::string(300, ']');
    // In the row before the empty text, the two backslashes are one escaped backslash, so the next
    // quote closes the string; the brackets after it count, and depth 3 exceeds 2.
    const Caso casi[] = {
        {"{}", 1, true},
        {"{\"a\":[1]}", 1, false},
        {"{\"a\":[1]}", 2, true},
        {profondo, 256, false},
        {profondo, 300, true},
        // Brackets inside strings, escaped quotes included, do not count.
        {"[\"[[[[\"]", 1, true},
        {"[\"\\\"[[[[\"]", 1, true},
        {"[\"\\\\\",[[1]]]", 2, false},
        {"", 0, true},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(annidamento_entro(c.testo, c.massimo), c.entro) << c.testo << " / " << c.massimo;
    }
}

} // namespace
