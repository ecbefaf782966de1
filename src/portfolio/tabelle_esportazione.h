#pragma once

#include "portfolio/documento.h"
#include "portfolio/esportazione_csv.h"

#include <string>
#include <vector>

namespace quillmere::portfolio {

// One cell of an export, typed, so that the CSV and the workbook write the same values.
struct CellaEsportazione {
    enum class Tipo { vuota, testo, numero, tempo };
    Tipo tipo = Tipo::vuota;
    std::string testo;
    double numero = 0.0;
    // Decimals a number is written with; -1: shortest form.
    int decimali = -1;
    // Local time of a timestamp.
    int anno = 0, mese = 0, giorno = 0, ora = 0, minuto = 0, secondo = 0;
};

struct TabellaEsportazione {
    std::vector<std::string> colonne;
    std::vector<std::vector<CellaEsportazione>> righe;
};

// Sessions one per row; legs one per row keyed by `sessione_id`; movements one per row.
TabellaEsportazione tabella_sessioni(const Documento& documento, const NomeBookmaker& nome);
TabellaEsportazione tabella_gambe(const Documento& documento, const NomeBookmaker& nome);
TabellaEsportazione tabella_movimenti(const Documento& documento, const NomeBookmaker& nome);

} // namespace quillmere::portfolio
