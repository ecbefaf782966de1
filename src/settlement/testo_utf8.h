#pragma once

#include <string>
#include <string_view>

namespace quillmere::settlement {

// Small text helpers over UTF-8, shared by the outcome rules and the matching.

// White space as the name rules understand it (tabs, line breaks, Unicode blanks).
bool e_spazio(char32_t c);

// Decodes the code point at `pos` and moves `pos` past it; invalid bytes give U+FFFD.
char32_t leggi_codice(std::string_view testo, size_t& pos);

// Code point that ends just before `pos` (U+FFFD when invalid, 0 at the start).
char32_t codice_precedente(std::string_view testo, size_t pos);

// Text without the white space at both ends.
std::string_view rifila(std::string_view testo);

// ASCII letters lower-cased, every other byte as it is.
std::string minuscolo_ascii(std::string_view testo);

// Full Unicode upper case.
std::string maiuscolo(std::string_view testo);

// The text after NFKD without combining marks as symbols: a-z (lower-cased), 0-9, and a
// blank for every other code point. Replaces the contents of `out`.
void simboli_semplici(std::string_view testo, std::string& out);

// NFKD without combining marks, lower case, only a-z, 0-9 and single blanks, trimmed.
std::string testo_semplice(std::string_view testo);

} // namespace quillmere::settlement
