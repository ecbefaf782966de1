#include "board/conti_chiusi.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quillmere::board {

namespace {

std::optional<std::size_t> sostituta(const json& gamba, const BookChiusi& chiusi,
                                     const MappaSaldi& saldi,
                                     const std::vector<std::string>& principali) {
    const auto it = gamba.find("alternative");
    if (it == gamba.end() || !it->is_array()) {
        return std::nullopt;
    }
    const json quota = campo_o(gamba, "quota");
    std::optional<std::size_t> scelta;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& alt = (*it)[i];
        const std::string bk = testo_campo(alt, "bookmaker");
        if (bk.empty() || vero_campo(alt, "tolta") || chiusi.count(bk) != 0 ||
            std::find(principali.begin(), principali.end(), bk) != principali.end() ||
            !_quote_equivalenti(_quota_effettiva_alternativa(alt, quota), quota)) {
            continue;
        }
        if (!scelta ||
            _chiave_ordinamento_book_conti(bk, saldi) <
                _chiave_ordinamento_book_conti(testo_campo((*it)[*scelta], "bookmaker"), saldi)) {
            scelta = i;
        }
    }
    return scelta;
}

void scambia(json& gamba, std::size_t indice) {
    json& alternative = gamba["alternative"];
    const json alt = alternative[indice];
    json ex = json::object();
    ex["bookmaker"] = campo_o(gamba, "bookmaker");
    if (const json url = campo_o(gamba, "url"); !url.is_null()) {
        ex["url"] = url;
    }
    ex["quota"] = campo_o(gamba, "quota");
    ex["tolta"] = false;
    alternative.erase(indice);
    alternative.push_back(std::move(ex));
    gamba["bookmaker"] = alt["bookmaker"];
    if (const json q = campo_o(alt, "quota"); !q.is_null()) {
        gamba["quota"] = q;
    }
    if (const json url = campo_o(alt, "url"); !url.is_null()) {
        gamba["url"] = url;
    }
}

} // namespace

bool evita_conti_chiusi(json& surebet, const BookChiusi& chiusi, const MappaSaldi& saldi) {
    if (chiusi.empty() || !surebet.is_object()) {
        return false;
    }
    const auto it = surebet.find("gambe");
    if (it == surebet.end() || !it->is_array()) {
        return false;
    }
    std::vector<std::string> principali;
    for (const auto& g : *it) {
        principali.push_back(testo_campo(g, "bookmaker"));
    }
    bool cambiata = false;
    for (std::size_t i = 0; i < it->size(); ++i) {
        json& gamba = (*it)[i];
        if (!gamba.is_object() || chiusi.count(principali[i]) == 0) {
            continue;
        }
        std::vector<std::string> altri = principali;
        altri.erase(altri.begin() + static_cast<std::ptrdiff_t>(i));
        if (const auto scelta = sostituta(gamba, chiusi, saldi, altri)) {
            scambia(gamba, *scelta);
            principali[i] = testo_campo(gamba, "bookmaker");
            cambiata = true;
        }
    }
    return cambiata;
}

} // namespace quillmere::board
