// Team-name rules: normalisation, match splitting and similarity.
#include "settlement/gestalt.h"
#include "settlement/testo_utf8.h"
#include "settlement/vornic_esiti.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QList>
#include <QString>

namespace quillmere::settlement {

namespace {

constexpr std::array<std::string_view, 22> PAROLE_VUOTE = {
    "fc",   "cf", "sc", "ac", "as",  "ss",  "us", "calcio", "club", "united", "city",
    "town", "de", "la", "el", "the", "afc", "bk", "if",     "fk",   "sk",     "nk"};

struct Alias {
    std::string_view nome;
    std::string_view alias;
};

constexpr std::array<Alias, 4> _ALIAS_SQUADRE_ESITI = {{
    {"paris saint germain", "psg"},
    {"stade rennes", "rennes"},
    {"inter milano", "inter"},
    {"internazionale", "inter"},
}};

bool e_parola_vuota(std::string_view parola) {
    return std::find(PAROLE_VUOTE.begin(), PAROLE_VUOTE.end(), parola) != PAROLE_VUOTE.end();
}

std::vector<std::string_view> parole(std::string_view testo) {
    std::vector<std::string_view> r;
    size_t i = 0;
    while (i < testo.size()) {
        const size_t fine = std::min(testo.find(' ', i), testo.size());
        if (fine > i) {
            r.push_back(testo.substr(i, fine - i));
        }
        i = fine + 1;
    }
    return r;
}

bool solo_ascii(std::string_view t) {
    return std::all_of(t.begin(), t.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string normalizza_nome(std::string_view testo) {
    if (testo.empty()) {
        return {};
    }
    const std::string semplice = testo_semplice(testo);
    auto voci = parole(semplice);
    std::erase_if(voci, e_parola_vuota);
    std::string r;
    r.reserve(semplice.size());
    for (size_t k = 0; k < voci.size(); ++k) {
        if (k > 0) {
            r.push_back(' ');
        }
        const bool ultima = k + 1 == voci.size();
        // Reserve and second teams compare equal whatever their suffix.
        if (ultima && (voci[k] == "b" || voci[k] == "ii" || voci[k] == "2")) {
            r.push_back('2');
        } else {
            r.append(voci[k]);
        }
    }
    for (const auto& a : _ALIAS_SQUADRE_ESITI) {
        if (r == a.nome) {
            return std::string(a.alias);
        }
    }
    return r;
}

std::optional<std::pair<std::string, std::string>> spezza_match(std::string_view testo) {
    if (testo.empty()) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 6> SEPARATORI = {" vs ", " VS ",     " v ",
                                                                   " - ",  " \u2013 ", " \u2014 "};
    for (const auto sep : SEPARATORI) {
        const size_t pos = testo.find(sep);
        if (pos == std::string_view::npos) {
            continue;
        }
        const auto casa = rifila(testo.substr(0, pos));
        const auto trasferta = rifila(testo.substr(pos + sep.size()));
        if (!casa.empty() && !trasferta.empty()) {
            return std::pair{std::string(casa), std::string(trasferta)};
        }
    }
    return std::nullopt;
}

double similarita_normalizzati(std::string_view na, std::string_view nb) {
    if (na.empty() || nb.empty()) {
        return 0.0;
    }
    if (na == nb) {
        return 1.0;
    }
    if (na.find(nb) != std::string_view::npos || nb.find(na) != std::string_view::npos) {
        return 0.92;
    }
    auto pa = parole(na);
    auto pb = parole(nb);
    std::sort(pa.begin(), pa.end());
    pa.erase(std::unique(pa.begin(), pa.end()), pa.end());
    std::sort(pb.begin(), pb.end());
    pb.erase(std::unique(pb.begin(), pb.end()), pb.end());
    if (std::min(pa.size(), pb.size()) <= 2) {
        for (const auto p : pa) {
            if (p != "2" && std::binary_search(pb.begin(), pb.end(), p)) {
                return 0.9;
            }
        }
    }
    if (solo_ascii(na) && solo_ascii(nb)) {
        return rapporto_gestalt_byte(na, nb);
    }
    const auto ua = QString::fromUtf8(na.data(), static_cast<qsizetype>(na.size())).toUcs4();
    const auto ub = QString::fromUtf8(nb.data(), static_cast<qsizetype>(nb.size())).toUcs4();
    return rapporto_gestalt(std::u32string_view(reinterpret_cast<const char32_t*>(ua.data()),
                                                static_cast<size_t>(ua.size())),
                            std::u32string_view(reinterpret_cast<const char32_t*>(ub.data()),
                                                static_cast<size_t>(ub.size())));
}

double similarita(std::string_view a, std::string_view b) {
    return similarita_normalizzati(normalizza_nome(a), normalizza_nome(b));
}

} // namespace quillmere::settlement
