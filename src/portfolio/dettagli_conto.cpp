#include "portfolio/dettagli_conto.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/testo.h"
#include "portfolio/conti.h"
#include "portfolio/errore_portafoglio.h"

#include <cmath>

namespace quillmere::portfolio {

std::string stato_conto(const Documento& conto) {
    const std::string stato = testo_campo(conto, "stato", "");
    if (stato == STATO_CONTO_LIMITATO || stato == STATO_CONTO_CHIUSO) {
        return stato;
    }
    return STATO_CONTO_ATTIVO;
}

void imposta_dettagli_conto(Documento& documento, std::string_view bookmaker,
                            const DettagliConto& dettagli) {
    if (dettagli.stato != STATO_CONTO_ATTIVO && dettagli.stato != STATO_CONTO_LIMITATO &&
        dettagli.stato != STATO_CONTO_CHIUSO) {
        throw ErrorePortafoglio("stato non valido");
    }
    std::optional<double> massimo;
    if (dettagli.puntata_massima && *dettagli.puntata_massima != 0.0) {
        if (!(*dettagli.puntata_massima > 0.0)) {
            throw ErrorePortafoglio("importo non valido");
        }
        massimo = importo_in_centesimi(*dettagli.puntata_massima);
    }
    Documento& conto = assicurati_conto(documento, bookmaker);
    conto["stato"] = dettagli.stato;
    if (massimo) {
        conto["puntata_massima"] = *massimo;
    } else {
        conto.erase("puntata_massima");
    }
    conto["note"] = dettagli.note;
}

std::string trasferisci(Documento& documento, std::string_view da, std::string_view a,
                        double importo) {
    const std::string origine(rifila(da));
    const std::string destinazione(rifila(a));
    if (origine.empty() || destinazione.empty()) {
        throw ErrorePortafoglio("bookmaker vuoto");
    }
    if (origine == destinazione) {
        throw ErrorePortafoglio("scegli due bookmaker diversi");
    }
    if (!std::isfinite(importo) || !(importo_in_centesimi(importo) > 0.0)) {
        throw ErrorePortafoglio("importo non valido");
    }
    // Both steps on a copy: a refusal of either leaves the document as it was.
    Documento copia = documento;
    regola_disponibile(copia, origine, -importo,
                       "trasferimento verso " + etichetta_book(destinazione), "prelievo");
    regola_disponibile(copia, destinazione, importo, "trasferimento da " + etichetta_book(origine),
                       "deposito");
    const std::string riferimento = _nuovo_id();
    Documento& movimenti = copia["movimenti"];
    movimenti[movimenti.size() - 2]["riferimento"] = riferimento;
    movimenti[movimenti.size() - 1]["riferimento"] = riferimento;
    documento = std::move(copia);
    return riferimento;
}

} // namespace quillmere::portfolio
