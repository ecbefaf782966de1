#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace quillmere {

// Small text helpers over UTF-8 (and Qt text where a widget hands one over). White space is
// one set everywhere: tabs, line breaks, the ASCII separators 0x1C-0x1F and the Unicode blanks.

bool e_spazio(char32_t c);

// Decodes the code point at `pos` and moves `pos` past it; invalid bytes give U+FFFD.
char32_t leggi_codice(std::string_view testo, size_t& pos);

// Code point that ends just before `pos` (U+FFFD when invalid, 0 at the start).
char32_t codice_precedente(std::string_view testo, size_t pos);

// Text without the white space at both ends.
std::string_view rifila(std::string_view testo);
QString rifila(const QString& testo);

// ASCII letters lower-cased, every other byte as it is: for keys, schemes and error texts.
std::string minuscolo_ascii(std::string_view testo);

// Full Unicode lower case (what a user reads as the same word in another case).
std::string minuscolo(std::string_view testo);
QString minuscolo(const QString& testo);

// Text as a search compares it: letters without their accents (compatibility decomposition
// with the combining marks left out) and case-folded, so "Città" and "CITTA" are the same.
std::string piega_per_ricerca(std::string_view testo);
QString piega_per_ricerca(const QString& testo);

// Full Unicode upper case.
std::string maiuscolo(std::string_view testo);

// The value of a hexadecimal digit in either case, or -1 for any other character.
int valore_hex(char c);

} // namespace quillmere
