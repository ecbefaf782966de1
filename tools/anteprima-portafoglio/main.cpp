// Shows the accounts, register, statistics or statement page over a sample portfolio in the
// chosen theme and saves a picture of it. Usage: quillmere-anteprima-portafoglio
// [--stato-sync TESTO] notte|giorno conti|registro|statistiche|movimenti FILE.png
#include "app/guardia_piattaforma.h"
#include "app/ui/stile_app.h"
#include "base/colori_tema.h"
#include "base/riga_comando.h"
#include "portfolio/ui/pannello_conti.h"
#include "portfolio/ui/pannello_movimenti.h"
#include "portfolio/ui/pannello_registro.h"
#include "portfolio/ui/pannello_statistiche.h"
#include "portfolio/vornic_portafoglio.h"

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>

using namespace quillmere;
using namespace quillmere::portfolio;
using json = nlohmann::ordered_json;

namespace {

json surebet(const std::string& id, const std::string& match, const std::string& mercato,
             const std::string& esito_a, const std::string& esito_b) {
    return {
        {"id", id},
        {"match", match},
        {"sport", "Calcio - Serie A"},
        {"mercato", mercato},
        {"mercato_etichetta", mercato},
        {"commence_time",
         QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate).toStdString()},
        {"gambe", json::array({{{"esito", esito_a}, {"bookmaker", "snai"}, {"quota", 2.1}},
                               {{"esito", esito_b}, {"bookmaker", "sisal"}, {"quota", 2.05}}})}};
}

void portafoglio_di_esempio(Archivio& archivio) {
    archivio.aggiornamento_bloccato([](Documento& d) {
        regola_disponibile(d, "snai", 250.0, "", "deposito");
        regola_disponibile(d, "sisal", 180.0, "", "deposito");
        regola_disponibile(d, "bet365", 40.0, "", "deposito");
        const json a = surebet("a", "Roma - Lazio", "1X2", "1", "X2");
        segna_giocata(d, {a, "1", "snai", 2.1, 47.5});
        const std::string vinta = segna_giocata(d, {a, "X2", "sisal", 2.05, 48.5})["id"];
        liquida_sessione(d, vinta, {"1"});
        const json b = surebet("b", "Inter - Milan", "U/O 2.5", "Over 2.5", "Under 2.5");
        segna_giocata(d, {b, "Over 2.5", "snai", 1.95, 50.0});
        const std::string persa = segna_giocata(d, {b, "Under 2.5", "bet365", 1.9, 12.5})["id"];
        liquida_sessione(d, persa, {"Under 2.5"});
        const json c = surebet("c", "Napoli - Juventus", "12", "1", "2");
        segna_giocata(d, {c, "1", "snai", 2.3, 30.0});
        segna_giocata(d, {c, "2", "sisal", 1.8, 38.0});
        // Earlier settlements on other days, some with the last odds seen before the start.
        const struct {
            const char* id;
            const char* match;
            const char* book_b;
            double stake_b;
            const char* vincente;
            int giorni_fa;
        } passate[] = {{"d", "Milan - Torino", "bet365", 46.0, "2", 21},
                       {"e", "Genoa - Sampdoria", "sisal", 49.0, "1", 14},
                       {"f", "Bologna - Verona", "bet365", 44.0, "2", 9},
                       {"g", "Fiorentina - Empoli", "sisal", 51.0, "1", 3}};
        for (const auto& p : passate) {
            json sb = surebet(p.id, p.match, "12", "1", "2");
            sb["sport"] = std::string(p.id) == std::string("f") ? "Tennis - ATP" : "Calcio";
            segna_giocata(d, {sb, "1", "snai", 2.12, 48.0});
            const std::string id = segna_giocata(d, {sb, "2", p.book_b, 2.02, p.stake_b})["id"];
            for (auto& s : d["sessioni"]) {
                if (s["id"] == id) {
                    s["gambe"][0]["quota_chiusura"] = 2.05;
                    s["gambe"][1]["quota_chiusura"] = 2.06;
                }
            }
            liquida_sessione(d, id, {p.vincente});
            for (auto& s : d["sessioni"]) {
                if (s["id"] == id) {
                    s["liquidata_il"] =
                        QDateTime::currentDateTime()
                            .addDays(-p.giorni_fa)
                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                            .toString(Qt::ISODate)
                            .toStdString();
                }
            }
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    RigaComando r("quillmere-anteprima-portafoglio",
                  "notte|giorno conti|registro|statistiche|movimenti FILE.png",
                  "Salva un'immagine della pagina Conti, Registro, Statistiche o Movimenti su un "
                  "portafoglio di esempio, nel tema scelto.\nSenza display va avviato con "
                  "xvfb-run.");
    r.opzione("--stato-sync", "TESTO", "la riga di stato della sincronizzazione del registro");
    r.argomenti(3, 3);
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    const std::string nome_tema = r.posizionali()[0];
    const std::string pagina = r.posizionali()[1];
    if (nome_tema != "notte" && nome_tema != "giorno") {
        return r.errore("tema sconosciuto: " + nome_tema + " (notte o giorno)");
    }
    if (pagina != "conti" && pagina != "registro" && pagina != "statistiche" &&
        pagina != "movimenti") {
        return r.errore("pagina sconosciuta: " + pagina +
                        " (conti, registro, statistiche o movimenti)");
    }
    const QString tema = QString::fromStdString(nome_tema);
    const QString uscita = QString::fromLocal8Bit(r.posizionali()[2].c_str());
    auto guardia = std::make_unique<app::GuardiaPiattaforma>(
        QStringLiteral("quillmere-anteprima-portafoglio"));
    QApplication applicazione(argc, argv);
    guardia.reset();
    base::_imposta_colori_tema(tema);
    app::_applica_palette(&applicazione, tema);
    applicazione.setStyleSheet(app::stile_app(tema));

    QTemporaryDir cartella;
    Archivio archivio(cartella.filePath(QStringLiteral("portafoglio.json")).toStdString());
    portafoglio_di_esempio(archivio);
    json config = {{"tema_ui", nome_tema}};
    std::unique_ptr<QWidget> finestra;
    if (pagina == "conti") {
        finestra = std::make_unique<PannelloConti>(archivio);
        finestra->resize(720, 420);
    } else if (pagina == "statistiche") {
        finestra = std::make_unique<PannelloStatistiche>(archivio, config);
        finestra->resize(1000, 900);
    } else if (pagina == "movimenti") {
        finestra = std::make_unique<PannelloMovimenti>(archivio, config);
        finestra->resize(1000, 620);
    } else {
        auto registro = std::make_unique<PannelloRegistro>(archivio, config);
        if (const auto stato = r.valore("--stato-sync")) {
            registro->aggiorna_stato_sync(QString::fromStdString(*stato));
        }
        finestra = std::move(registro);
        finestra->resize(1000, 720);
    }
    finestra->show();
    int esito = 1;
    QTimer::singleShot(300, finestra.get(), [&] {
        if (finestra->grab().save(uscita)) {
            esito = 0;
        } else {
            std::fprintf(stderr, "quillmere-anteprima-portafoglio: impossibile salvare %s\n",
                         r.posizionali()[2].c_str());
        }
        applicazione.quit();
    });
    applicazione.exec();
    return esito;
}
