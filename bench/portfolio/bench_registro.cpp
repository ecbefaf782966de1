// The register and the accounts page over a large portfolio, offscreen: 20 000 sessions
// (60 000 legs) of which 5 000 in the period, and 100 accounts. Figures beside their goals.
#include "portfolio/registro/righe_registro.h"
#include "portfolio/ui/modello_registro.h"
#include "portfolio/ui/pannello_conti.h"
#include "portfolio/ui/pannello_registro.h"
#include "portfolio/vornic_portafoglio.h"
#include "statistiche.h"
#include "verdetti.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace quillmere::portfolio;

namespace bq = quillmere::bench;

namespace {

// Builds a synthetic portfolio, saves it in a temporary directory, then drives the two real panels
// offscreen and times their reloads, sorting and locked updates. The generated document goes
// through the normal save path, so the panels read it back as they would a user's file. Each timed
// step includes the event processing that follows it. The portfolio path is shared by the whole
// process, so the register is measured to the end before the path moves to the smaller file of the
// accounts page. The verdicts are printed last and give the exit status.
const int SESSIONI = qEnvironmentVariableIntValue("BENCH_SESSIONI") > 0
                         ? qEnvironmentVariableIntValue("BENCH_SESSIONI")
                         : 20000;
// A quarter of the sessions: with 20000 this is 5000, and the stride SESSIONI / NEL_PERIODO used
// in sessione() is 4.
const int NEL_PERIODO = SESSIONI / 4;
constexpr int CONTI = 100;

// Nine zero-padded hex digits after the prefix, so ids have equal length: "s" with 255 gives
// "s0000000ff". With a one-letter prefix the text takes 11 bytes of the 16, terminator included.
std::string id_n(const char* prefisso, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%09x", prefisso, n);
    return buf;
}

// The whole session follows from its index, so every run with the same size works on the same
// data. book must hold at least CONTI names.
Documento sessione(int i, const char* const* book) {
    const bool nel_periodo = i % (SESSIONI / NEL_PERIODO) == 0;
    // Two sessions in three are settled; those with i divisible by 3 stay open, with null for the
    // settlement time and the profit.
    const bool liquidata = i % 3 != 0;
    char creata[40];
    std::snprintf(creata, sizeof creata, "%s-%02d-%02dT%02d:%02d:00+01:00",
                  nel_periodo ? "2026-03" : "2025-11", 1 + i % 28, 0, i % 24, i % 60);
    // The day stays between 1 and 28, so it is valid in both months. Session 4 falls in the period
    // and gets 2026-03-05T04:04:00+01:00.
    std::snprintf(creata, sizeof creata, "%s-%02dT%02d:%02d:00+01:00",
                  nel_periodo ? "2026-03" : "2025-11", 1 + i % 28, i % 24, i % 60);
    Documento s = Documento::object();
    s["id"] = id_n("s", i);
    s["surebet_id"] = id_n("b", i);
    s["match"] = "Squadra " + std::to_string(i % 977) + " - Rivale " + std::to_string(i % 613);
    s["sport"] = "Calcio - Serie A";
    s["mercato"] = "1X2";
    s["mercato_etichetta"] = "Esito finale 1X2";
    // One session in fifty has an empty start time, so that the register also meets rows without
    // one.
    s["commence_time"] = i % 50 == 0 ? Documento("") : Documento("2026-03-10T18:00:00Z");
    s["stato"] = liquidata ? "liquidata" : "completa";
    s["creata_il"] = creata;
    s["liquidata_il"] = liquidata ? Documento(creata) : Documento();
    // Runs from -15 to 15 in steps of 0.75, so losses, zeros and gains mix and many rows tie when
    // sorted by profit.
    s["pnl_realizzato"] = liquidata ? Documento((i % 41 - 20) * 0.75) : Documento();
    Documento gambe = Documento::array();
    const char* esiti[] = {"1", "X", "2"};
    for (int g = 0; g < 3; ++g) {
        // The three legs take consecutive accounts, wrapping at the end: session 99 uses accounts
        // 99, 0 and 1. No session has two legs on the same account.
        Documento gamba = _nuova_gamba(esiti[g], book[(i + g) % CONTI], 2.85 + g * 0.1);
        gamba["quota_giocata"] = 2.9 + g * 0.1;
        gamba["stake"] = 33.5;
        gamba["stato"] = "piazzata";
        if (liquidata) {
            // Exactly one leg wins. Since settled sessions have i % 3 equal to 1 or 2, the winner
            // is "X" or "2", never "1".
            gamba["vinta"] = g == i % 3;
            gamba["rimborsata"] = false;
        }
        gambe.push_back(std::move(gamba));
    }
    s["gambe"] = std::move(gambe);
    return s;
}

Documento documento_grande() {
    Documento d = documento_vuoto();
    // Static, so the names outlive the call. A second call appends the same hundred names again;
    // they map to the same keys of "conti", which still ends with 100 accounts.
    static std::vector<std::string> nomi;
    std::vector<const char*> book;
    for (int b = 0; b < CONTI; ++b) {
        nomi.push_back("book" + std::to_string(b));
    }
    // The pointers are taken only once nomi has stopped growing, because a reallocation would move
    // the strings and leave earlier c_str() results dangling.
    for (const auto& n : nomi) {
        book.push_back(n.c_str());
        d["conti"][n] = {{"disponibile", 1234.56}, {"note", "conto"}};
    }
    for (int i = 0; i < SESSIONI; ++i) {
        d["sessioni"].push_back(sessione(i, book.data()));
    }
    return d;
}

// Median and p90 of `volte` runs in milliseconds, events handled inside the timed step;
// `prima` runs untimed before each.
bq::Distribuzione tempi(int volte, const std::function<void()>& passo,
                        const std::function<void()>& prima = {}) {
    return bq::misura_ms(
        volte,
        [&] {
            passo();
            QApplication::processEvents();
        },
        [&] {
            // An empty prima is skipped. Otherwise its events are handled here, so that work it
            // queued is not charged to the timed step.
            if (prima) {
                prima();
                QApplication::processEvents();
            }
        });
}

// Only the median is held against the goal; the p90 is shown beside it.
void riga(bq::Verdetti& verdetti, const std::string& cosa, const bq::Distribuzione& d,
          double obiettivo) {
    char goal[160];
    std::snprintf(goal, sizeof goal, "%s < %.0f ms", cosa.c_str(), obiettivo);
    verdetti.giudica(goal, bq::mediana_e_p90_ms(d), d.mediana < obiettivo);
}

// Prints a figure without a goal. It does not touch the verdicts, so it cannot change the exit
// status.
void informa(const char* cosa, const bq::Distribuzione& d, const char* nota) {
    std::printf("%-46s %s   (%s)\n", cosa, bq::mediana_e_p90_ms(d).c_str(), nota);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Archivio archivio(cartella.filePath(QStringLiteral("portafoglio.json")).toStdString());
    archivio.salva_silenziosa(documento_grande());

    nlohmann::ordered_json config = {{"tema_ui", "notte"}};
    PannelloRegistro registro(archivio, config);
    registro.resize(1200, 800);
    registro.show();
    registro.data_da()->setDate(QDate(2026, 3, 1));
    registro.data_a()->setDate(QDate(2026, 3, 31));
    const int volte = bq::RIPETIZIONI_MINIME;
    const auto ricarica = tempi(volte, [&] { registro.ricarica(); });
    // After a change saved by this process (a deposit from the accounts page), untimed.
    int deposito = 0;
    const auto dopo_salvataggio = tempi(
        volte, [&] { registro.ricarica(); },
        [&] {
            archivio.aggiornamento_bloccato([&](Documento& d) {
                regola_disponibile(d, "book0", 1.0 + deposito++, "", "deposito");
            });
        });
    // One locked update on the large file (a deposit), as every action of the pages makes.
    const auto aggiornamento = tempi(5, [&] {
        archivio.aggiornamento_bloccato([&](Documento& d) {
            regola_disponibile(d, "book2", 1.0 + deposito++, "", "deposito");
        });
    });
    // After another process rewrote the file: its bytes are parsed again.
    const std::filesystem::path file = archivio.percorso();
    const auto dopo_altro = tempi(
        5, [&] { registro.ricarica(); },
        [&] {
            Documento d = archivio.carica();
            regola_disponibile(d, "book1", 1.0 + deposito++, "", "deposito");
            std::ofstream(file, std::ios::binary | std::ios::trunc) << testo_documento(d);
        });
    const int righe = registro.modello()->rowCount();
    int colonna = 0;
    const auto ordina = tempi(volte, [&] { registro._on_header_clicked(COL_PNL + colonna++ % 2); });

    Documento caricato;
    const auto solo_carica = tempi(5, [&] { caricato = archivio.carica(); });
    const CriteriRegistro criteri = registro.criteri();
    const auto solo_righe = tempi(5, [&] { (void)righe_registro(caricato, criteri); });

    // The accounts page on a portfolio of its own: 100 accounts, a few open bets.
    Archivio archivio_conti(cartella.filePath(QStringLiteral("conti.json")).toStdString());
    Documento piccolo = documento_grande();
    piccolo["sessioni"].erase(piccolo["sessioni"].begin() + 300, piccolo["sessioni"].end());
    archivio_conti.salva_silenziosa(piccolo);
    PannelloConti conti(archivio_conti);
    conti.resize(720, 420);
    conti.show();
    const auto ricarica_conti = tempi(volte, [&] { conti.ricarica(); });

    std::printf("Portafoglio: %d sessioni (%d gambe), %d righe nel periodo, %d conti\n", SESSIONI,
                SESSIONI * 3, righe, conti.tabella()->rowCount());
    bq::Verdetti verdetti;
    riga(verdetti, "Registro: ricarica (carica, filtra, ordina, riempi)", ricarica, 200);
    riga(verdetti, "Registro: click su un'intestazione", ordina, 100);
    riga(verdetti, "Registro: ricarica dopo un salvataggio di qui", dopo_salvataggio, 200);
    informa("Un aggiornamento bloccato del file grande", aggiornamento, "carica, deposita, scrive");
    informa("Registro: ricarica dopo un altro scrittore", dopo_altro,
            "file riscritto da un altro processo: letto da capo");
    std::printf("  carica() con la sua copia %.1f ms, filtro e ordinamento %.1f ms (mediane)\n",
                solo_carica.mediana, solo_righe.mediana);
    riga(verdetti, "Conti: ricarica con 100 conti (300 sessioni)", ricarica_conti, 20);
    return verdetti.esito();
}
