#include "portfolio/esportazione_xlsx.h"

#include "portfolio/tabelle_esportazione.h"

#include <memory>
#include <xlsxwriter.h>

namespace quillmere::portfolio {

namespace {

struct Formati {
    lxw_format* intestazione = nullptr;
    lxw_format* soldi = nullptr;
    lxw_format* quota = nullptr;
    lxw_format* intero = nullptr;
    lxw_format* data = nullptr;
};

Formati formati(lxw_workbook* libro) {
    Formati f;
    f.intestazione = workbook_add_format(libro);
    format_set_bold(f.intestazione);
    f.soldi = workbook_add_format(libro);
    format_set_num_format(f.soldi, "0.00");
    f.quota = workbook_add_format(libro);
    format_set_num_format(f.quota, "0.000");
    f.intero = workbook_add_format(libro);
    format_set_num_format(f.intero, "0");
    f.data = workbook_add_format(libro);
    format_set_num_format(f.data, "dd/mm/yyyy hh:mm:ss");
    return f;
}

lxw_format* formato_numero(const Formati& f, int decimali) {
    switch (decimali) {
    case 0:
        return f.intero;
    case 2:
        return f.soldi;
    case 3:
        return f.quota;
    default:
        return nullptr;
    }
}

void cella(lxw_worksheet* foglio, lxw_row_t riga, lxw_col_t colonna, const CellaEsportazione& c,
           const Formati& f) {
    using Tipo = CellaEsportazione::Tipo;
    switch (c.tipo) {
    case Tipo::vuota:
        break;
    case Tipo::testo:
        worksheet_write_string(foglio, riga, colonna, c.testo.c_str(), nullptr);
        break;
    case Tipo::numero:
        worksheet_write_number(foglio, riga, colonna, c.numero, formato_numero(f, c.decimali));
        break;
    case Tipo::tempo: {
        lxw_datetime t{c.anno, c.mese, c.giorno, c.ora, c.minuto, static_cast<double>(c.secondo)};
        worksheet_write_datetime(foglio, riga, colonna, &t, f.data);
        break;
    }
    }
}

void scrivi_foglio(lxw_workbook* libro, const char* nome, const TabellaEsportazione& t,
                   const Formati& f) {
    lxw_worksheet* foglio = workbook_add_worksheet(libro, nome);
    for (std::size_t c = 0; c < t.colonne.size(); ++c) {
        worksheet_write_string(foglio, 0, static_cast<lxw_col_t>(c), t.colonne[c].c_str(),
                               f.intestazione);
    }
    for (std::size_t r = 0; r < t.righe.size(); ++r) {
        for (std::size_t c = 0; c < t.righe[r].size(); ++c) {
            cella(foglio, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), t.righe[r][c],
                  f);
        }
    }
    worksheet_freeze_panes(foglio, 1, 0);
    worksheet_set_column(foglio, 0, static_cast<lxw_col_t>(t.colonne.size()), 16, nullptr);
}

class Riepilogo final {
public:
    Riepilogo(lxw_workbook* libro, const Formati& f)
        : foglio_(workbook_add_worksheet(libro, "Riepilogo"))
        , f_(f) {
        worksheet_set_column(foglio_, 0, 0, 24, nullptr);
        worksheet_set_column(foglio_, 1, 7, 14, nullptr);
    }

    void testo(lxw_col_t colonna, const std::string& t, lxw_format* formato = nullptr) {
        worksheet_write_string(foglio_, riga_, colonna, t.c_str(), formato);
    }

    // A JSON value that may be null ("—" in the program): an empty cell.
    void valore(lxw_col_t colonna, const Documento& v, int decimali) {
        if (v.is_number()) {
            worksheet_write_number(foglio_, riga_, colonna, v.get<double>(),
                                   formato_numero(f_, decimali));
        }
    }

    void voce(const char* nome, const Documento& v, int decimali) {
        testo(0, nome);
        valore(1, v, decimali);
        ++riga_;
    }

    void gruppo(const char* titolo, const Documento& voci, bool con_book,
                const NomeBookmaker& nome) {
        ++riga_;
        testo(0, titolo, f_.intestazione);
        int c = 1;
        for (const char* t : {"Sessioni", "Volume €", "P&L €"}) {
            testo(static_cast<lxw_col_t>(c++), t, f_.intestazione);
        }
        if (con_book) {
            for (const char* t : {"Disponibile €", "CLV %", "Nome"}) {
                testo(static_cast<lxw_col_t>(c++), t, f_.intestazione);
            }
        }
        ++riga_;
        for (const auto& [chiave, v] : voci.items()) {
            testo(0, chiave);
            valore(1, v["sessioni"], 0);
            valore(2, v["volume"], 2);
            valore(3, v["pnl"], 2);
            if (con_book) {
                valore(4, v["disponibile"], 2);
                valore(5, v["clv_pct"], 2);
                testo(6, nome ? nome(chiave) : chiave);
            }
            ++riga_;
        }
    }

private:
    lxw_worksheet* foglio_;
    const Formati& f_;
    lxw_row_t riga_ = 0;
};

void scrivi_riepilogo(lxw_workbook* libro, const Formati& f, const Documento& j,
                      const std::string& periodo, const NomeBookmaker& nome) {
    Riepilogo r(libro, f);
    r.testo(0, "Periodo (per giorno di liquidazione)", f.intestazione);
    r.testo(1, periodo);
    r.voce("", Documento(), 0);
    r.voce("Sessioni liquidate", j["sessioni_liquidate"], 0);
    r.voce("Volume €", j["volume"], 2);
    r.voce("P&L €", j["pnl"], 2);
    r.voce("Yield %", j["yield_pct"], 2);
    r.voce("Quota media", j["quota_media"], 3);
    r.voce("Profitto atteso €", j["profitto_atteso"], 2);
    r.voce("Sessioni senza quota alert", j["sessioni_senza_atteso"], 0);
    r.voce("CLV medio %", j["clv_pct"], 2);
    r.voce("Sessioni aperte", j["aperte"], 0);
    r.voce("In gioco €", j["in_gioco"], 2);
    r.gruppo("Bookmaker", j["per_bookmaker"], true, nome);
    r.gruppo("Sport", j["per_sport"], false, nome);
    r.gruppo("Mercato", j["per_mercato"], false, nome);
    r.gruppo("Mese", j["per_mese"], false, nome);
}

} // namespace

std::string scrivi_xlsx(const std::filesystem::path& percorso, const Documento& documento,
                        const Statistiche& statistiche, const std::string& periodo,
                        const NomeBookmaker& nome) {
    const std::string file = percorso.string();
    lxw_workbook* libro = workbook_new(file.c_str());
    if (libro == nullptr) {
        return "impossibile creare " + file;
    }
    const Formati f = formati(libro);
    scrivi_foglio(libro, "Sessioni", tabella_sessioni(documento, nome), f);
    scrivi_foglio(libro, "Gambe", tabella_gambe(documento, nome), f);
    scrivi_foglio(libro, "Movimenti", tabella_movimenti(documento, nome), f);
    scrivi_riepilogo(libro, f, json_statistiche(statistiche, documento), periodo, nome);
    const lxw_error esito = workbook_close(libro);
    if (esito != LXW_NO_ERROR) {
        return std::string("impossibile scrivere ") + file + ": " + lxw_strerror(esito);
    }
    return {};
}

} // namespace quillmere::portfolio
