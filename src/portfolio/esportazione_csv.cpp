#include "portfolio/esportazione_csv.h"

#include "base/numeri.h"
#include "portfolio/tabelle_esportazione.h"

#include <cstdio>

#include <QLocale>

namespace quillmere::portfolio {

namespace {

class Csv final {
public:
    explicit Csv(const FormatoCsv& formato)
        : formato_(formato) {
        if (formato.bom) {
            testo_ = "\xEF\xBB\xBF";
        }
    }

    void cella(const CellaEsportazione& c) {
        using Tipo = CellaEsportazione::Tipo;
        switch (c.tipo) {
        case Tipo::vuota:
            scrivi({}, true);
            break;
        case Tipo::testo:
            scrivi(c.testo, false);
            break;
        case Tipo::numero:
            scrivi(numero(c), true);
            break;
        case Tipo::tempo: {
            char t[32];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d", c.anno, c.mese, c.giorno,
                          c.ora, c.minuto, c.secondo);
            scrivi(t, true);
            break;
        }
        }
    }

    void fine_riga() {
        testo_.append("\r\n");
        inizio_riga_ = true;
    }

    std::string testo() && { return std::move(testo_); }

private:
    std::string numero(const CellaEsportazione& c) const {
        if (c.decimali < 0) {
            std::string t = testo_breve(c.numero);
            if (formato_.virgola_decimale) {
                for (char& x : t) {
                    x = x == '.' ? ',' : x;
                }
            }
            return t;
        }
        return formato_.virgola_decimale ? testo_fisso_virgola(c.numero, c.decimali)
                                         : testo_fisso(c.numero, c.decimali);
    }

    // A text cell that a spreadsheet would read as a formula gets a leading apostrophe.
    void scrivi(std::string_view valore, bool valore_nostro) {
        if (!inizio_riga_) {
            testo_.push_back(formato_.separatore);
        }
        inizio_riga_ = false;
        std::string neutro;
        if (!valore_nostro && !valore.empty() &&
            std::string_view("=+-@\t\r").find(valore.front()) != std::string_view::npos) {
            neutro = "'" + std::string(valore);
            valore = neutro;
        }
        const char speciali[] = {formato_.separatore, '"', '\r', '\n', '\0'};
        if (valore.find_first_of(speciali) == std::string_view::npos) {
            testo_.append(valore);
            return;
        }
        testo_.push_back('"');
        for (const char c : valore) {
            if (c == '"') {
                testo_.push_back('"');
            }
            testo_.push_back(c);
        }
        testo_.push_back('"');
    }

    FormatoCsv formato_;
    std::string testo_;
    bool inizio_riga_ = true;
};

std::string testo_csv(const TabellaEsportazione& t, const FormatoCsv& formato) {
    Csv csv(formato);
    for (const std::string& c : t.colonne) {
        csv.cella({.tipo = CellaEsportazione::Tipo::testo, .testo = c});
    }
    csv.fine_riga();
    for (const auto& riga : t.righe) {
        for (const CellaEsportazione& c : riga) {
            csv.cella(c);
        }
        csv.fine_riga();
    }
    return std::move(csv).testo();
}

} // namespace

FormatoCsv formato_csv_del_sistema() {
    const bool virgola = QLocale::system().decimalPoint() == QLatin1Char(',');
    return {.separatore = virgola ? ';' : ',', .virgola_decimale = virgola, .bom = true};
}

std::string csv_sessioni(const Documento& documento, const FormatoCsv& formato,
                         const NomeBookmaker& nome) {
    return testo_csv(tabella_sessioni(documento, nome), formato);
}

std::string csv_gambe(const Documento& documento, const FormatoCsv& formato,
                      const NomeBookmaker& nome) {
    return testo_csv(tabella_gambe(documento, nome), formato);
}

std::string csv_movimenti(const Documento& documento, const FormatoCsv& formato,
                          const NomeBookmaker& nome) {
    return testo_csv(tabella_movimenti(documento, nome), formato);
}

} // namespace quillmere::portfolio
