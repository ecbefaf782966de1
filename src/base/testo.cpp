#include "base/testo.h"

namespace quillmere {

// The 0x2000 range stops at U+200A, so the zero-width space U+200B counts as text.
bool e_spazio(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// `pos` must be below t.size(), because the first byte is read unchecked.
char32_t leggi_codice(std::string_view t, size_t& pos) {
    const auto c0 = static_cast<unsigned char>(t[pos]);
    if (c0 < 0x80) {
        ++pos;
        return c0;
    }
    int n = 0;
    char32_t cp = 0;
    char32_t minimo = 0;
    if ((c0 & 0xE0) == 0xC0) {
        n = 1;
        cp = c0 & 0x1F;
        minimo = 0x80;
    } else if ((c0 & 0xF0) == 0xE0) {
        n = 2;
        cp = c0 & 0x0F;
        minimo = 0x800;
    } else if ((c0 & 0xF8) == 0xF0) {
        n = 3;
        cp = c0 & 0x07;
        minimo = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // The last continuation byte sits at pos + n and must lie inside the text: a three-byte lead
    // at pos 0 of a two-byte text gives 0 + 2 >= 2 and is refused.
    if (pos + static_cast<size_t>(n) >= t.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int k = 1; k <= n; ++k) {
        const auto ck = static_cast<unsigned char>(t[pos + static_cast<size_t>(k)]);
        if ((ck & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (ck & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0, below the minimum of 0x80), values past
    // U+10FFFF and UTF-16 surrogates.
    if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += static_cast<size_t>(n) + 1;
    return cp;
}

char32_t codice_precedente(std::string_view t, size_t pos) {
    if (pos == 0) {
        return 0;
    }
    // Steps back over at most three continuation bytes, then decodes forwards; the result counts
    // only if the decoding ends exactly at `pos`.
    size_t inizio = pos - 1;
    while (inizio > 0 && pos - inizio < 4 &&
           (static_cast<unsigned char>(t[inizio]) & 0xC0) == 0x80) {
        --inizio;
    }
    size_t p = inizio;
    const char32_t c = leggi_codice(t, p);
    return p == pos ? c : 0xFFFD;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view rifila(std::string_view t) {
    size_t inizio = 0;
    while (inizio < t.size()) {
        size_t p = inizio;
        if (!e_spazio(leggi_codice(t, p))) {
            break;
        }
        inizio = p;
    }
    size_t fine = t.size();
    while (fine > inizio) {
        size_t p = fine - 1;
        while (p > inizio && (static_cast<unsigned char>(t[p]) & 0xC0) == 0x80) {
            --p;
        }
        size_t q = p;
        const char32_t c = leggi_codice(t, q);
        // Bytes that do not decode exactly up to `fine` are not white space, so trimming stops
        // there.
        if (q != fine || !e_spazio(c)) {
            break;
        }
        fine = p;
    }
    return t.substr(inizio, fine - inizio);
}

std::string minuscolo_ascii(std::string_view t) {
    std::string r(t);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return r;
}

QString rifila(const QString& t) {
    // Every blank of the set is in the BMP, so UTF-16 units can be tested one by one.
    qsizetype inizio = 0;
    qsizetype fine = t.size();
    while (inizio < fine && e_spazio(t.at(inizio).unicode())) {
        ++inizio;
    }
    while (fine > inizio && e_spazio(t.at(fine - 1).unicode())) {
        --fine;
    }
    return inizio == 0 && fine == t.size() ? t : t.mid(inizio, fine - inizio);
}

QString minuscolo(const QString& t) {
    // Qt maps a capital dotted I to a bare "i"; its full lower case keeps the dot as a mark.
    if (!t.contains(QChar(0x0130))) {
        return t.toLower();
    }
    QString r = t;
    r.replace(QChar(0x0130), QStringLiteral("i\u0307"));
    return r.toLower();
}

// Invalid UTF-8 becomes U+FFFD on the way through QString, and the byte length can change.
std::string minuscolo(std::string_view t) {
    return minuscolo(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))).toStdString();
}

QString piega_per_ricerca(const QString& t) {
    const QString scomposta = t.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(scomposta.size());
    for (const QChar c : scomposta) {
        const QChar::Category k = c.category();
        if (k != QChar::Mark_NonSpacing && k != QChar::Mark_SpacingCombining &&
            k != QChar::Mark_Enclosing) {
            r.append(c);
        }
    }
    return r.toCaseFolded();
}

std::string piega_per_ricerca(std::string_view t) {
    return piega_per_ricerca(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())))
        .toStdString();
}

std::string maiuscolo(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUpper().toStdString();
}

int valore_hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace quillmere
