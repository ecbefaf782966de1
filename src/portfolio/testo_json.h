#pragma once

#include "portfolio/documento.h"

#include <string>

namespace quillmere::portfolio {

// The JSON text of a document as every device of the account writes it: 2-space indent,
// ", " never used between items, ": " after keys, non-ASCII as it is, control characters
// escaped, integers as integers and floating-point numbers in shortest round-trip form with
// ".0" on whole values and an exponent only below 1e-4 or from 1e16 on ("1e-05", "1e+16").
// Invalid UTF-8 in a text becomes U+FFFD; a non-finite number is written as null. `fedele`, when
// given, tells whether reading the text back gives the same values (false after such a change).
std::string testo_json(const Documento& documento, bool* fedele = nullptr);

// The same form for one number.
std::string testo_numero_json(double valore);

} // namespace quillmere::portfolio
