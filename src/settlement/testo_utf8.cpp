/*
 * Reduces text to lower-case ASCII letters, digits and blanks. `simboli_semplici` tries three
 * routes, cheapest first: a byte table for pure ASCII, a prebuilt table for code points below
 * U+0370, and full Qt normalisation for the rest. The routes must agree, or a word would change
 * with the characters around it. `testo_semplice` then squeezes the blanks.
 */
#include "settlement/testo_utf8.h"

#include "base/testo.h"

#include <algorithm>
#include <array>

#include <QChar>
#include <QList>
#include <QString>

namespace quillmere::settlement {

namespace {

// Accents split off by decomposition fall in these categories: "é" becomes "e" plus U+0301, and
// dropping the mark leaves "e".
bool e_segno(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

constexpr char32_t FINE_TABELLA = 0x370;

// What each code point below U+0370 becomes after NFKD without marks, as the letters,
// digits and blanks the name rules keep. Built once through Qt; a code point whose
// decomposition could be reordered against its neighbours is left out of the table.
class TabellaLatina final {
public:
    TabellaLatina() {
        // Starts at 0x80 because ASCII has its own table; the entries below stay marked as not
        // contained.
        for (char32_t c = 0x80; c < FINE_TABELLA; ++c) {
            const QString scomposto =
                QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
            std::string voce;
            bool valida = true;
            for (const char32_t d : scomposto.toUcs4()) {
                if (e_segno(d)) {
                    continue;
                }
                if (QChar::combiningClass(d) != 0) {
                    valida = false;
                    break;
                }
                char32_t m = d;
                if (m >= 'A' && m <= 'Z') {
                    m = m - 'A' + 'a';
                }
                // U+00BD decomposes to 1, a fraction slash and 2, giving "1 2"; "ø" has no
                // decomposition and gives a blank.
                voce.push_back(
                    (m >= 'a' && m <= 'z') || (m >= '0' && m <= '9') ? static_cast<char>(m) : ' ');
            }
            valida_[c] = valida;
            voci_[c] = std::move(voce);
        }
    }

    bool contiene(char32_t c) const { return c < FINE_TABELLA && valida_[c]; }
    // Call only after `contiene` has returned true: the index isn't checked here.
    const std::string& voce(char32_t c) const { return voci_[c]; }

private:
    std::array<std::string, FINE_TABELLA> voci_;
    std::array<bool, FINE_TABELLA> valida_{};
};

const TabellaLatina& tabella_latina() {
    // Built on first use; the language runs this initialisation once even when several threads
    // arrive together.
    static const TabellaLatina t;
    return t;
}

// Letters lower-cased, digits kept, any other ASCII byte a blank.
constexpr std::array<char, 128> SIMBOLI_ASCII = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c) {
        t[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                                        ? static_cast<char>(c)
                                    : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                                             : ' ';
    }
    return t;
}();

// Latin text: every code point is ASCII or in the table, so it decomposes on its own.
bool simboli_latini(std::string_view t, std::string& out) {
    const auto& tabella = tabella_latina();
    size_t pos = 0;
    while (pos < t.size()) {
        const auto b = static_cast<unsigned char>(t[pos]);
        if (b < 0x80) {
            out.push_back(SIMBOLI_ASCII[b]);
            ++pos;
            continue;
        }
        const char32_t c = leggi_codice(t, pos);
        if (!tabella.contiene(c)) {
            // `out` may already hold the start of the text, so the caller has to clear it before
            // trying another route.
            return false;
        }
        out += tabella.voce(c);
    }
    return true;
}

} // namespace

void simboli_semplici(std::string_view t, std::string& out) {
    if (std::all_of(t.begin(), t.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // One byte in, one byte out. `t` must not point into `out`, which is resized or cleared
        // while `t` is still needed.
        out.resize(t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            out[i] = SIMBOLI_ASCII[static_cast<unsigned char>(t[i])];
        }
        return;
    }
    out.clear();
    if (simboli_latini(t, out)) {
        return;
    }
    out.clear();
    const QString scomposto = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))
                                  .normalized(QString::NormalizationForm_KD);
    const auto* u = reinterpret_cast<const char16_t*>(scomposto.utf16());
    const qsizetype n = scomposto.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        // A surrogate pair is joined first so that its category is looked up whole and it yields
        // at most one blank, not two.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), u[i + 1]);
            ++i;
        }
        if (e_segno(c)) {
            continue;
        }
        // A full-width "A" has become a plain one by now and gives "a"; Cyrillic letters give
        // blanks.
        out.push_back(c < 0x80 ? SIMBOLI_ASCII[c] : ' ');
    }
}

std::string testo_semplice(std::string_view t) {
    thread_local std::string simboli;
    simboli_semplici(t, simboli);
    std::string r(simboli.size(), ' ');
    size_t n = 0;
    for (char c : simboli) {
        // A blank is written only after a non-blank: " F.C.  Uno " becomes "f c uno " here, with
        // at most one trailing blank left to cut.
        if (c != ' ' || (n > 0 && r[n - 1] != ' ')) {
            r[n++] = c;
        }
    }
    if (n > 0 && r[n - 1] == ' ') {
        --n;
    }
    r.resize(n);
    return r;
}

} // namespace quillmere::settlement
