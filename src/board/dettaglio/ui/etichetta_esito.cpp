#include "board/dettaglio/ui/etichetta_esito.h"

#include "base/testo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

namespace quillmere::board {

namespace {

std::string con_punto(std::string numero) {
    std::replace(numero.begin(), numero.end(), ',', '.');
    return numero;
}

} // namespace

std::string _etichetta_esito_mercato(std::string_view esito, std::string_view mercato) {
    const std::string e(rifila(esito));
    if (e.empty()) {
        return "?";
    }
    static const std::regex linea(R"(^(under|over)\s+(\d+(?:[.,]\d+)?)$)", std::regex::icase);
    std::smatch m;
    if (std::regex_match(e, m, linea)) {
        const char lettera =
            std::tolower(static_cast<unsigned char>(m[1].str()[0])) == 'u' ? 'U' : 'O';
        return std::string(1, lettera) + " " + con_punto(m[2].str());
    }
    if (e == "U" || e == "O") {
        static const std::regex mercato_uo(R"(^U/O\s+(\d+(?:[.,]\d+)?)$)");
        const std::string mk(rifila(mercato));
        if (std::regex_match(mk, m, mercato_uo)) {
            return e + " " + con_punto(m[1].str());
        }
    }
    return e;
}

bool sport_con_rischio_ritiro(std::string_view sport) {
    static constexpr std::array<std::string_view, 6> A_RISCHIO{
        "padel", "tennis", "snooker", "badminton", "freccette", "tennis tavolo"};
    const std::string s = minuscolo_ascii(rifila(sport));
    if (s.empty()) {
        return false;
    }
    auto a_rischio = [](std::string_view v) {
        return std::find(A_RISCHIO.begin(), A_RISCHIO.end(), v) != A_RISCHIO.end();
    };
    if (a_rischio(s)) {
        return true;
    }
    std::string_view testo(s);
    auto taglio = testo.find(" - ");
    if (taglio == std::string_view::npos) {
        taglio = testo.find(" \xE2\x80\x93 "); // en dash
    }
    if (taglio == std::string_view::npos) {
        return false;
    }
    return a_rischio(rifila(testo.substr(0, taglio)));
}

} // namespace quillmere::board
