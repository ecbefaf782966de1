#include "board/saldi.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/numeri.h"
#include "base/testi_importi.h"

#include <cmath>

namespace quillmere::board {

MappaSaldi mappa_disponibili_da_documento(const json& documento) {
    MappaSaldi mappa;
    if (!documento.is_object()) {
        return mappa;
    }
    const auto it = documento.find("conti");
    if (it == documento.end() || !it->is_object()) {
        return mappa;
    }
    for (const auto& [chiave, conto] : it->items()) {
        // An account without a readable amount enters the map as 0.0, so a positive stake on it is
        // reported as insufficient; a bookmaker absent from the map gets no verdict.
        mappa[chiave] = arrotonda(numero_campo(conto, "disponibile").value_or(0.0), 2);
    }
    return mappa;
}

MappaSaldi mappa_massimi_da_documento(const json& documento) {
    MappaSaldi mappa;
    const auto it = documento.is_object() ? documento.find("conti") : documento.end();
    if (!documento.is_object() || it == documento.end() || !it->is_object()) {
        return mappa;
    }
    for (const auto& [chiave, conto] : it->items()) {
        const auto massimo = numero_campo(conto, "puntata_massima");
        if (massimo && std::isfinite(*massimo) && *massimo > 0.0) {
            mappa[chiave] = *massimo;
        }
    }
    return mappa;
}

BookChiusi book_con_stato(const json& documento, std::string_view stato) {
    BookChiusi out;
    const auto it = documento.is_object() ? documento.find("conti") : documento.end();
    if (!documento.is_object() || it == documento.end() || !it->is_object()) {
        return out;
    }
    for (const auto& [chiave, conto] : it->items()) {
        if (testo_campo(conto, "stato") == stato) {
            out.insert(chiave);
        }
    }
    return out;
}

StileSaldoStake stile_saldo_stake(const std::string& bookmaker, const json& stake, int decimali,
                                  const MappaSaldi& saldi) {
    StileSaldoStake s;
    const auto it = saldi.find(bookmaker);
    if (bookmaker.empty() || stake.is_null() || it == saldi.end()) {
        return s;
    }
    if (!stake.is_number()) {
        s.esito = StileSaldoStake::Esito::invariato;
        return s;
    }
    const double importo = stake.get<double>();
    const double disp = it->second;
    if (importo <= disp + 1e-09) {
        s.esito = StileSaldoStake::Esito::coperto;
        s.tooltip =
            "Disponibile su " + etichetta_book(bookmaker) + ": " + testo_euro(disp, decimali);
        return s;
    }
    s.esito = StileSaldoStake::Esito::insufficiente;
    s.tooltip = "Saldo insufficiente su " + etichetta_book(bookmaker) + ": stake " +
                testo_euro(importo, decimali) + " > disponibile " + testo_euro(disp, decimali) +
                ".\nApri la pagina \"Conti\" per depositare.";
    return s;
}

TestiChip testi_chip_conti(const std::optional<json>& riepilogo) {
    TestiChip t;
    if (!riepilogo || !riepilogo->is_object()) {
        t.disponibile = " Disponibile: \xE2\x80\x94 ";
        t.in_gioco = " In gioco: \xE2\x80\x94 ";
        return t;
    }
    const auto n = static_cast<long long>(numero_campo(*riepilogo, "n_conti").value_or(0.0));
    const double disp = numero_campo(*riepilogo, "disponibile").value_or(0.0);
    const double imp = numero_campo(*riepilogo, "impegnato").value_or(0.0);
    const double saldo = numero_campo(*riepilogo, "saldo_contabile").value_or(disp + imp);
    if (n <= 0) {
        t.disponibile = " Disponibile: " + testo_euro_virgola(0.0) + " ";
        t.in_gioco = " In gioco: " + testo_euro_virgola(0.0) + " ";
        t.tooltip = "Nessun conto impostato.\nApri la pagina \"Conti\" per "
                    "depositare.\nLa puntata da distribuire si imposta a parte (campo a sinistra).";
        return t;
    }
    t.disponibile = " Disponibile: " + testo_euro_virgola(disp) + " ";
    t.in_gioco = " In gioco: " + testo_euro_virgola(imp) + " ";
    // The chips' tooltip writes its amounts with a decimal point.
    t.tooltip = "Disponibile totale su " + std::to_string(n) + (n == 1 ? " conto: " : " conti: ") +
                testo_euro(disp) + "\nIn gioco (stake su gambe aperte): " + testo_euro(imp) +
                "\nSaldo contabile: " + testo_euro(saldo) +
                "\n\nLa puntata da distribuire (campo a sinistra) e' indipendente.";
    return t;
}

} // namespace quillmere::board
