#include "board/ricerca_tabellone.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/testo.h"

namespace quillmere::board {

namespace {

void aggiungi_book(std::string& testo, const std::string& chiave) {
    testo += '\n';
    testo += chiave;
    const std::string nome = etichetta_book(chiave);
    if (!nome.empty() && nome != chiave) {
        testo += '\n';
        testo += nome;
    }
}

} // namespace

std::string pagliaio_ricerca(const RigaTabellone& riga) {
    std::string testo = riga.match;
    testo += '\n';
    testo += riga.sport;
    for (const char* campo : {"sport_base", "campionato", "lega"}) {
        const std::string v = testo_campo(riga.surebet, campo);
        if (!v.empty()) {
            testo += '\n';
            testo += v;
        }
    }
    for (const GambaRiga& g : riga.gambe) {
        aggiungi_book(testo, g.bookmaker);
        for (const AlternativaRiga& a : g.alternative) {
            aggiungi_book(testo, a.bookmaker);
        }
    }
    return piega_per_ricerca(testo);
}

bool corrisponde_ricerca(const RigaTabellone& riga, std::string_view ago) {
    return ago.empty() || riga.pagliaio_ricerca.find(ago) != std::string::npos;
}

} // namespace quillmere::board
