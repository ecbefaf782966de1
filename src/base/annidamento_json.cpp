/*
 * Bounds bracket nesting in one pass over the raw text, with no recursion.
 */
#include "base/annidamento_json.h"

namespace quillmere::base {

bool annidamento_entro(std::string_view testo, int massimo) {
    int profondita = 0;
    bool in_stringa = false;
    bool escape = false;
    for (const char c : testo) {
        if (in_stringa) {
            if (escape) {
                // Uses up the escaped character, so that `\"` does not close the string.
                escape = false;
            } else if (c == '\\') {
                escape = true;
            } else if (c == '"') {
                in_stringa = false;
            }
            continue;
        }
        if (c == '"') {
            in_stringa = true;
        } else if (c == '[' || c == '{') {
            // With `massimo` 2, "[[[" stops at the third bracket, while "[[]]" passes.
            if (++profondita > massimo) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --profondita;
        }
    }
    return true;
}

} // namespace quillmere::base
