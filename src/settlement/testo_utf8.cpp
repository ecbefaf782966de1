#include "settlement/testo_utf8.h"

#include <algorithm>
#include <array>

#include <QChar>
#include <QList>
#include <QString>

namespace quillmere::settlement {

bool e_spazio(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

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
    size_t inizio = pos - 1;
    while (inizio > 0 && pos - inizio < 4 &&
           (static_cast<unsigned char>(t[inizio]) & 0xC0) == 0x80) {
        --inizio;
    }
    size_t p = inizio;
    const char32_t c = leggi_codice(t, p);
    return p == pos ? c : 0xFFFD;
}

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

std::string maiuscolo(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUpper().toStdString();
}

namespace {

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
                voce.push_back(
                    (m >= 'a' && m <= 'z') || (m >= '0' && m <= '9') ? static_cast<char>(m) : ' ');
            }
            valida_[c] = valida;
            voci_[c] = std::move(voce);
        }
    }

    bool contiene(char32_t c) const { return c < FINE_TABELLA && valida_[c]; }
    const std::string& voce(char32_t c) const { return voci_[c]; }

private:
    std::array<std::string, FINE_TABELLA> voci_;
    std::array<bool, FINE_TABELLA> valida_{};
};

const TabellaLatina& tabella_latina() {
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
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), u[i + 1]);
            ++i;
        }
        if (e_segno(c)) {
            continue;
        }
        out.push_back(c < 0x80 ? SIMBOLI_ASCII[c] : ' ');
    }
}

std::string testo_semplice(std::string_view t) {
    thread_local std::string simboli;
    simboli_semplici(t, simboli);
    std::string r(simboli.size(), ' ');
    size_t n = 0;
    for (char c : simboli) {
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
