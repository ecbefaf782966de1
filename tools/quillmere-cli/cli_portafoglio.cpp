#include "base/numeri.h"
#include "base/riga_comando.h"
#include "base/tempo_iso.h"
#include "comandi.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/vornic_portafoglio.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
// These come after every include, so no header is rewritten by them. They let the class below use
// the same four names on both platforms: ::dup(...) becomes ::_dup(...).
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace quillmere::cli {

namespace {

namespace pf = quillmere::portfolio;

RigaComando riga_comando() {
    RigaComando r("quillmere-cli portafoglio", "[--file F | --account EMAIL] COMANDO [opzioni]",
                  "Il portafoglio locale di un account, senza interfaccia.");
    r.opzione("--file", "F", "il file del portafoglio da usare")
        .opzione("--account", "EMAIL", "il portafoglio dell'account (predefinito: quello comune)")
        .opzione("--da", "AAAA-MM-GG", "inizio del periodo (riepilogo, statistiche)")
        .opzione("--a", "AAAA-MM-GG", "fine del periodo (riepilogo, statistiche)")
        .interruttore("--json", "riepilogo o statistiche in JSON")
        .opzione("--nota", "TESTO", "nota del movimento")
        .interruttore("--italiano",
                      "CSV per un foglio di calcolo italiano: \";\", virgola decimale, BOM")
        .argomenti(0, 3)
        .nota("Comandi:\n"
              "  riepilogo [--da AAAA-MM-GG] [--a AAAA-MM-GG] [--json]\n"
              "      conti con disponibile, impegnato e saldo contabile, totali e P&L del periodo\n"
              "  statistiche [--da AAAA-MM-GG] [--a AAAA-MM-GG] [--json]\n"
              "      volume, P&L, yield, profitto atteso e CLV delle sessioni liquidate nel\n"
              "      periodo (per giorno di liquidazione), per bookmaker, sport, mercato e mese\n"
              "  movimento BOOK IMPORTO [--nota TESTO]\n"
              "      deposito (importo positivo) o prelievo (negativo) su un conto\n"
              "  esporta-csv sessioni|gambe|movimenti [--italiano]\n"
              "      una riga per sessione, per gamba o per movimento, UTF-8 con intestazione\n"
              "  esporta-xlsx FILE [--da AAAA-MM-GG] [--a AAAA-MM-GG]\n"
              "      cartella Excel con i fogli Sessioni, Gambe, Movimenti e Riepilogo (le\n"
              "      statistiche del periodo)\n");
    return r;
}

struct Opzioni {
    std::optional<std::string> file;
    std::optional<std::string> account;
    std::optional<std::string> da;
    std::optional<std::string> a;
    std::optional<std::string> nota;
    bool json = false;
    bool italiano = false;
    // Item 0 is the command name; the command's own arguments start at 1.
    std::vector<std::string> posizionali;
};

// Store log lines go to standard error while the command runs, so that what it prints on
// standard output (JSON, CSV) stays clean.
class LogSuStderr final {
public:
    // The flush comes first so that text already buffered goes to the real standard output and not
    // to standard error. The descriptor is then duplicated to be put back later; if that fails,
    // nothing is diverted. The change affects the whole process, so keep the object's scope to the
    // store call.
    LogSuStderr() {
        std::fflush(stdout);
        salvato_ = ::dup(::fileno(stdout));
        if (salvato_ >= 0) {
            ::dup2(::fileno(stderr), ::fileno(stdout));
        }
    }
    // Flushes while the descriptor still points to standard error; done after the restore,
    // buffered log text would end up in the middle of the JSON or CSV. The saved copy is then put
    // back and closed.
    ~LogSuStderr() {
        std::fflush(stdout);
        if (salvato_ >= 0) {
            ::dup2(salvato_, ::fileno(stdout));
            ::close(salvato_);
        }
    }
    // A copy would restore and close the same descriptor a second time.
    LogSuStderr(const LogSuStderr&) = delete;
    LogSuStderr& operator=(const LogSuStderr&) = delete;

private:
    // Stays at -1 when the descriptor could not be duplicated, and the destructor then has nothing
    // to restore.
    int salvato_ = -1;
};

int errore_uso(const std::string& messaggio) {
    return riga_comando().errore(messaggio);
}

// Parses the options; returns an exit code after --help or a usage error.
std::optional<int> leggi_opzioni(int argc, char** argv, Opzioni& o) {
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc, argv)) {
        return fine;
    }
    o.file = r.valore("--file");
    o.account = r.valore("--account");
    o.da = r.valore("--da");
    o.a = r.valore("--a");
    o.nota = r.valore("--nota");
    o.json = r.presente("--json");
    o.italiano = r.presente("--italiano");
    o.posizionali = r.posizionali();
    return std::nullopt;
}

std::optional<pf::Istante> giorno_da_testo(const std::string& testo, bool fine) {
    const auto t = base::leggi_tempo_iso(testo);
    if (!t || testo.size() != 10) {
        return std::nullopt;
    }
    return fine ? base::fine_giorno_locale(t->anno, t->mese, t->giorno)
                : base::inizio_giorno_locale(t->anno, t->mese, t->giorno);
}

std::optional<double> importo_da_testo(std::string testo) {
    for (char& c : testo) {
        if (c == ',') {
            c = '.';
        }
    }
    if (testo.empty() || testo.find_first_not_of("+-0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* fine = nullptr;
    const double v = std::strtod(testo.c_str(), &fine);
    if (fine != testo.c_str() + testo.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Display width of a UTF-8 text (one column per code point).
std::size_t larghezza_colonna(const std::string& testo) {
    std::size_t n = 0;
    for (const char c : testo) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

std::string allinea(const std::string& testo, std::size_t larghezza, bool a_destra) {
    const std::size_t l = larghezza_colonna(testo);
    const std::string spazi(l < larghezza ? larghezza - l : 0, ' ');
    return a_destra ? spazi + testo : testo + spazi;
}

// Read-only commands change nothing on disk; a file that cannot be read stops them.
std::optional<pf::Documento> documento_in_lettura(pf::Archivio& archivio) {
    try {
        const LogSuStderr log;
        return archivio.carica_in_lettura();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
}

// The bounds of --da and --a; an exit code after a date that cannot be read.
std::optional<int> _periodo(const Opzioni& o, std::optional<pf::Istante>& inizio,
                            std::optional<pf::Istante>& fine) {
    if (o.da && !(inizio = giorno_da_testo(*o.da, false))) {
        return errore_uso("data non valida per --da: " + *o.da + " (AAAA-MM-GG)");
    }
    if (o.a && !(fine = giorno_da_testo(*o.a, true))) {
        return errore_uso("data non valida per --a: " + *o.a + " (AAAA-MM-GG)");
    }
    return std::nullopt;
}

std::string titolo_periodo(const Opzioni& o, std::string titolo) {
    if (o.da) {
        titolo += " dal " + *o.da;
    }
    if (o.a) {
        titolo += " al " + *o.a;
    }
    if (!o.da && !o.a) {
        titolo += " (tutto il periodo)";
    }
    return titolo;
}

std::string con_segno(double v) {
    const std::string t = testo_fisso(v, 2);
    return v > 0 && t != "0.00" ? "+" + t : t;
}

std::string o_trattino(const pf::Documento& v, const std::string& unita, bool segno = false) {
    if (!v.is_number()) {
        return "—";
    }
    return (segno ? con_segno(v.get<double>()) : testo_fisso(v.get<double>(), 2)) + unita;
}

void stampa_gruppo(const char* titolo, const pf::Documento& gruppo) {
    std::printf("\n%s\n", titolo);
    std::size_t larghezza = 0;
    for (const auto& [chiave, v] : gruppo.items()) {
        larghezza = std::max(larghezza, larghezza_colonna(chiave));
    }
    for (const auto& [chiave, v] : gruppo.items()) {
        std::string riga = "  " + allinea(chiave, larghezza, false) + "  " +
                           allinea(std::to_string(v["sessioni"].get<int>()) + " sess.", 9, true) +
                           "  vol. " +
                           allinea(testo_fisso(v["volume"].get<double>(), 2), 10, true) +
                           " €  P&L " + allinea(con_segno(v["pnl"].get<double>()), 9, true) + " €";
        if (v.contains("clv_pct")) {
            riga += "  CLV " + o_trattino(v["clv_pct"], " %", true);
        }
        if (v.contains("disponibile")) {
            riga += "  disponibile " + o_trattino(v["disponibile"], " €");
        }
        std::printf("%s\n", riga.c_str());
    }
}

int comando_statistiche(pf::Archivio& archivio, const Opzioni& o) {
    std::optional<pf::Istante> inizio;
    std::optional<pf::Istante> fine;
    if (const auto errore = _periodo(o, inizio, fine)) {
        return *errore;
    }
    const auto documento = documento_in_lettura(archivio);
    if (!documento) {
        return 1;
    }
    pf::Documento s =
        pf::json_statistiche(pf::statistiche_periodo(*documento, inizio, fine), *documento);
    if (o.json) {
        pf::Documento uscita = pf::Documento::object();
        uscita["file"] = archivio.percorso().string();
        uscita["da"] = o.da ? pf::Documento(*o.da) : pf::Documento();
        uscita["a"] = o.a ? pf::Documento(*o.a) : pf::Documento();
        uscita.update(s);
        std::printf("%s\n", pf::testo_documento(uscita).c_str());
        return 0;
    }
    std::printf("Portafoglio: %s\n%s\n\n", archivio.percorso().string().c_str(),
                titolo_periodo(o, "Statistiche per giorno di liquidazione").c_str());
    std::printf(
        "Sessioni liquidate: %d  Volume: %s €  P&L: %s €  Yield: %s\n",
        s["sessioni_liquidate"].get<int>(), testo_fisso(s["volume"].get<double>(), 2).c_str(),
        con_segno(s["pnl"].get<double>()).c_str(), o_trattino(s["yield_pct"], " %", true).c_str());
    const std::string quota =
        s["quota_media"].is_number() ? testo_fisso(s["quota_media"].get<double>(), 3) : "—";
    std::string atteso = o_trattino(s["profitto_atteso"], " €", true);
    if (const int senza = s["sessioni_senza_atteso"].get<int>(); senza > 0) {
        atteso += " (" + std::to_string(senza) + " senza quota alert)";
    }
    std::printf("Quota media: %s  Profitto atteso: %s  CLV medio: %s\n", quota.c_str(),
                atteso.c_str(), o_trattino(s["clv_pct"], " %", true).c_str());
    std::printf("Aperte: %d  In gioco: %s €\n", s["aperte"].get<int>(),
                testo_fisso(s["in_gioco"].get<double>(), 2).c_str());
    stampa_gruppo("Per bookmaker:", s["per_bookmaker"]);
    stampa_gruppo("Per sport:", s["per_sport"]);
    stampa_gruppo("Per mercato:", s["per_mercato"]);
    stampa_gruppo("Per mese:", s["per_mese"]);
    return 0;
}

int comando_riepilogo(pf::Archivio& archivio, const Opzioni& o) {
    std::optional<pf::Istante> inizio;
    std::optional<pf::Istante> fine;
    if (const auto errore = _periodo(o, inizio, fine)) {
        return *errore;
    }
    const auto documento = documento_in_lettura(archivio);
    if (!documento) {
        return 1;
    }
    const auto conti = pf::elenco_conti(*documento);
    const auto totali = pf::riepilogo_conti(*documento);
    auto pnl = pf::pnl_nel_periodo(*documento, inizio, fine);

    if (o.json) {
        pf::Documento uscita = pf::Documento::object();
        uscita["file"] = archivio.percorso().string();
        uscita["conti"] = pf::Documento::array();
        for (const auto& c : conti) {
            uscita["conti"].push_back(c);
        }
        uscita["totali"] = totali;
        pnl["da"] = o.da ? pf::Documento(*o.da) : pf::Documento();
        pnl["a"] = o.a ? pf::Documento(*o.a) : pf::Documento();
        uscita["pnl"] = pnl;
        std::printf("%s\n", pf::testo_documento(uscita).c_str());
        return 0;
    }

    std::size_t larghezza = larghezza_colonna("Conto");
    for (const auto& c : conti) {
        larghezza = std::max(larghezza, larghezza_colonna(c["bookmaker"].get<std::string>()));
    }
    const std::string totale =
        "Totale (" + std::to_string(conti.size()) + (conti.size() == 1 ? " conto)" : " conti)");
    larghezza = std::max(larghezza, larghezza_colonna(totale));
    auto riga = [&](const std::string& nome, const std::string& d, const std::string& i,
                    const std::string& s) {
        std::printf("%s  %s  %s  %s\n", allinea(nome, larghezza, false).c_str(),
                    allinea(d, 12, true).c_str(), allinea(i, 12, true).c_str(),
                    allinea(s, 16, true).c_str());
    };
    std::printf("Portafoglio: %s\n\n", archivio.percorso().string().c_str());
    riga("Conto", "Disponibile", "Impegnato", "Saldo contabile");
    for (const auto& c : conti) {
        riga(c["bookmaker"].get<std::string>(), testo_fisso(c["disponibile"].get<double>(), 2),
             testo_fisso(c["impegnato"].get<double>(), 2),
             testo_fisso(c["saldo_contabile"].get<double>(), 2));
    }
    riga(totale, testo_fisso(totali["disponibile"].get<double>(), 2),
         testo_fisso(totali["impegnato"].get<double>(), 2),
         testo_fisso(totali["saldo_contabile"].get<double>(), 2));
    const std::string periodo = titolo_periodo(o, "P&L");
    const double valore = pnl["pnl"].get<double>();
    std::printf("\n%s: %s%s € (sessioni liquidate %d, di cui spezzate %d; sessioni aperte %d)\n",
                periodo.c_str(), valore > 0 ? "+" : "", testo_fisso(valore, 2).c_str(),
                pnl["sessioni_liquidate"].get<int>(), pnl["sessioni_spezzate_nel_pnl"].get<int>(),
                pnl["sessioni_aperte"].get<int>());
    return 0;
}

int _movimento(pf::Archivio& archivio, const Opzioni& o) {
    if (o.posizionali.size() != 3) {
        return errore_uso("movimento vuole BOOK e IMPORTO");
    }
    const std::string& book = o.posizionali[1];
    const auto importo = importo_da_testo(o.posizionali[2]);
    if (!importo) {
        return errore_uso("importo non valido: " + o.posizionali[2]);
    }
    if (arrotonda(*importo, 2) == 0.0) {
        std::fprintf(stderr, "importo nullo: nessun movimento registrato\n");
        return 1;
    }
    const std::string tipo = *importo > 0 ? "deposito" : "prelievo";
    pf::Documento snapshot;
    try {
        const LogSuStderr log;
        archivio.aggiornamento_bloccato([&](pf::Documento& d) {
            snapshot = pf::regola_disponibile(d, book, *importo, o.nota.value_or(""), tipo);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s di %s € su %s: disponibile %s €, impegnato %s €, saldo contabile %s €\n",
                tipo.c_str(), testo_fisso(std::fabs(*importo), 2).c_str(),
                snapshot["bookmaker"].get<std::string>().c_str(),
                testo_fisso(snapshot["disponibile"].get<double>(), 2).c_str(),
                testo_fisso(snapshot["impegnato"].get<double>(), 2).c_str(),
                testo_fisso(snapshot["saldo_contabile"].get<double>(), 2).c_str());
    return 0;
}

std::string nome_book(std::string_view chiave) {
    return pf::_etichetta_book(chiave);
}

int esporta_csv(pf::Archivio& archivio, const Opzioni& o) {
    const std::string tipo = o.posizionali.size() == 2 ? o.posizionali[1] : "";
    if (tipo != "sessioni" && tipo != "gambe" && tipo != "movimenti") {
        return errore_uso("esporta-csv vuole sessioni, gambe oppure movimenti");
    }
    const auto documento = documento_in_lettura(archivio);
    if (!documento) {
        return 1;
    }
    const pf::FormatoCsv formato =
        o.italiano ? pf::FormatoCsv{.separatore = ';', .virgola_decimale = true, .bom = true}
                   : pf::FormatoCsv{};
    const std::string testo = tipo == "sessioni" ? pf::csv_sessioni(*documento, formato, nome_book)
                              : tipo == "gambe"  ? pf::csv_gambe(*documento, formato, nome_book)
                                                : pf::csv_movimenti(*documento, formato, nome_book);
    std::fwrite(testo.data(), 1, testo.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int esporta_xlsx(pf::Archivio& archivio, const Opzioni& o) {
    if (o.posizionali.size() != 2) {
        return errore_uso("esporta-xlsx vuole il FILE da scrivere");
    }
    std::optional<pf::Istante> inizio;
    std::optional<pf::Istante> fine;
    if (const auto errore = _periodo(o, inizio, fine)) {
        return *errore;
    }
    const auto documento = documento_in_lettura(archivio);
    if (!documento) {
        return 1;
    }
    const std::string errore = pf::scrivi_xlsx(o.posizionali[1], *documento,
                                               pf::statistiche_periodo(*documento, inizio, fine),
                                               titolo_periodo(o, "Statistiche"), nome_book);
    if (!errore.empty()) {
        std::fprintf(stderr, "%s\n", errore.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int comando_portafoglio(int argc, char** argv) {
    Opzioni o;
    if (const auto esito = leggi_opzioni(argc, argv, o)) {
        return *esito;
    }
    if (o.posizionali.empty()) {
        return errore_uso("manca il comando");
    }
    if (o.file && o.account) {
        return errore_uso("--file e --account non vanno insieme");
    }
    std::unique_ptr<pf::Archivio> archivio;
    {
        const LogSuStderr log;
        archivio = o.file ? std::make_unique<pf::Archivio>(std::filesystem::absolute(*o.file))
                          : std::make_unique<pf::Archivio>(pf::file_per_account(o.account));
    }
    const std::string& comando = o.posizionali[0];
    const bool ammette_periodo =
        comando == "riepilogo" || comando == "statistiche" || comando == "esporta-xlsx";
    if (!ammette_periodo && (o.da || o.a)) {
        return errore_uso("--da e --a valgono solo per riepilogo, statistiche ed esporta-xlsx");
    }
    if (o.json && comando != "riepilogo" && comando != "statistiche") {
        return errore_uso("--json vale solo per riepilogo e statistiche");
    }
    if (o.italiano && comando != "esporta-csv") {
        return errore_uso("--italiano vale solo per esporta-csv");
    }
    if (comando != "movimento" && o.nota) {
        return errore_uso("--nota vale solo per movimento");
    }
    if (comando == "riepilogo") {
        if (o.posizionali.size() != 1) {
            return errore_uso("riepilogo non vuole altri argomenti");
        }
        return comando_riepilogo(*archivio, o);
    }
    if (comando == "statistiche") {
        if (o.posizionali.size() != 1) {
            return errore_uso("statistiche non vuole altri argomenti");
        }
        return comando_statistiche(*archivio, o);
    }
    if (comando == "movimento") {
        return _movimento(*archivio, o);
    }
    if (comando == "esporta-csv") {
        return esporta_csv(*archivio, o);
    }
    if (comando == "esporta-xlsx") {
        return esporta_xlsx(*archivio, o);
    }
    return errore_uso("comando sconosciuto: " + comando);
}

} // namespace quillmere::cli
