// Shows the main window over simulated surebets, with the detail panel open on a three-way
// surebet, in the chosen theme and size, and saves a picture of it.
// Usage: quillmere-anteprima-tabellone notte|giorno LARGHEZZAxALTEZZA FILE.png [PAGINA[:SCHEDA]]
#include "app/finestra/finestra_principale.h"
#include "app/guardia_piattaforma.h"
#include "app/ui/aspetto_avvio.h"
#include "base/riga_comando.h"
#include "board/ui/tabellone_surebet.h"
#include "drussel-sim/generatore_drussel.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace quillmere;

namespace {

// A data folder of its own: no sound, the anchor coverage mode (a button on every leg). With
// QUILLMERE_ANTEPRIMA_CONTI set, a few accounts with a status, a maximum stake and an exchange
// commission, to show what they change.
void prepara_config(const QTemporaryDir& cartella, const std::string& tema) {
    QDir(cartella.path()).mkpath(QStringLiteral("Quillmere"));
    const bool conti = !qEnvironmentVariableIsEmpty("QUILLMERE_ANTEPRIMA_CONTI");
    json config{{"tema_ui", tema},
                {"audio_attivo", false},
                {"copertura_emergenza_su_scoperta", false},
                {"budget", 250}};
    if (conti) {
        config["commissioni_book"] = {{"bwin", 4.5}};
    }
    std::ofstream(
        cartella.filePath(QStringLiteral("Quillmere/vornic_config_lab.json")).toStdString())
        << config.dump(2);
    if (!conti) {
        return;
    }
    const json portafoglio = {
        {"version", 1},
        {"conti",
         {{"snai",
           {{"disponibile", 120.0},
            {"note", "limitato a marzo"},
            {"stato", "limitato"},
            {"puntata_massima", 60.0}}},
          {"bwin", {{"disponibile", 300.0}, {"note", ""}, {"stato", "attivo"}}},
          {"sisal", {{"disponibile", 0.0}, {"note", ""}, {"stato", "chiuso"}}}}},
        {"sessioni", json::array()},
        {"movimenti", json::array()},
        {"_sync_versione", 0}};
    std::ofstream(
        cartella.filePath(QStringLiteral("Quillmere/vornic_portafoglio_lab.json")).toStdString())
        << portafoglio.dump(2);
}

// Feeds the window the simulator's first messages as the feed does, through the board's queue;
// the key of a three-way surebet, if any.
std::string popola(app::FinestraPrincipale& finestra) {
    sim::GeneratoreDrussel generatore(20261221);
    const double adesso = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    std::vector<std::string> tre_vie;
    for (int i = 0; i < 80; ++i) {
        const sim::Evento evento = generatore.prossimo(adesso - 600.0 + i * 5.0);
        const json messaggio = json::parse(evento.payload, nullptr, false);
        finestra.tabellone()->accoda_messaggio(
            messaggio, QString::number(i + 1) + QStringLiteral("-0"), false);
        if (messaggio.is_object() && messaggio.value("gambe", json::array()).size() == 3 &&
            !evento.id.empty()) {
            tre_vie.push_back(evento.id);
        }
    }
    while (finestra.tabellone()->messaggi_in_coda() > 0) {
        QCoreApplication::processEvents();
    }
    for (auto it = tre_vie.rbegin(); it != tre_vie.rend(); ++it) {
        if (finestra.tabellone()->record(*it) != nullptr) {
            return *it;
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    RigaComando r("quillmere-anteprima-tabellone",
                  "notte|giorno LARGHEZZAxALTEZZA FILE.png [PAGINA[:SCHEDA]]",
                  "Salva un'immagine della finestra principale con surebet simulate e il "
                  "dettaglio di una surebet a tre esiti, nel tema e nella misura scelti; con "
                  "PAGINA (conti, registro, filtri, impostazioni) mostra quella pagina, con "
                  "SCHEDA una sua scheda (es. impostazioni:puntate).\n"
                  "Senza display va avviato con xvfb-run.");
    r.argomenti(3, 4);
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    const std::string nome_tema = r.posizionali()[0];
    if (nome_tema != "notte" && nome_tema != "giorno") {
        return r.errore("tema sconosciuto: " + nome_tema + " (notte o giorno)");
    }
    int larghezza = 0;
    int altezza = 0;
    if (std::sscanf(r.posizionali()[1].c_str(), "%dx%d", &larghezza, &altezza) != 2 ||
        larghezza < 100 || altezza < 100) {
        return r.errore("misura non valida: " + r.posizionali()[1] + " (es. 1400x900)");
    }
    const QString uscita = QString::fromLocal8Bit(r.posizionali()[2].c_str());
    auto guardia =
        std::make_unique<app::GuardiaPiattaforma>(QStringLiteral("quillmere-anteprima-tabellone"));
    QApplication applicazione(argc, argv);
    guardia.reset();
    QTemporaryDir cartella;
    qputenv("LOCALAPPDATA", cartella.path().toUtf8());
    prepara_config(cartella, nome_tema);
    app::applica_tema_avvio(&applicazione, QString::fromStdString(nome_tema));

    app::FinestraPrincipale finestra(std::nullopt, nullptr);
    finestra.resize(larghezza, altezza);
    const std::string tre_vie = popola(finestra);
    finestra.show();
    const QModelIndex riga = finestra.tabellone()->indice_vista(tre_vie);
    if (riga.isValid()) {
        finestra.tabellone()->albero()->setCurrentIndex(riga);
    }
    if (r.posizionali().size() == 4) {
        const QString pagina = QString::fromStdString(r.posizionali()[3]);
        finestra._mostra_config(pagina.section(QLatin1Char(':'), 0, 0),
                                pagina.section(QLatin1Char(':'), 1));
    }
    int esito = 1;
    QTimer::singleShot(400, &finestra, [&] {
        if (finestra.grab().save(uscita)) {
            esito = 0;
        } else {
            std::fprintf(stderr, "quillmere-anteprima-tabellone: impossibile salvare %s\n",
                         r.posizionali()[2].c_str());
        }
        applicazione.quit();
    });
    applicazione.exec();
    return esito;
}
