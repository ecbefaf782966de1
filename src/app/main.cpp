#include "account/ui/flusso_accesso.h"
#include "app/finestra/finestra_principale.h"
#include "app/flussi_output.h"
#include "app/guardia_piattaforma.h"
#include "app/rapporto_crash.h"
#include "app/ui/applicazione.h"
#include "app/ui/aspetto_avvio.h"
#include "app/ui/ciclo_principale.h"
#include "app/ui/errore_fatale.h"
#include "app/ui/finestra_anteprima.h"
#include "app/ui/istanza_unica.h"
#include "base/lettura_config.h"
#include "base/log.h"
#include "base/riga_comando.h"
#include "base/versione.h"
#include "base/vornic_config.h"
#include "feed/redis_subscriber.h"

#include <filesystem>
#include <memory>
#include <string>

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

using namespace quillmere;
using namespace quillmere::app;
using namespace quillmere::base;

namespace {

RigaComando riga_comando() {
    RigaComando r("Quillmere", "[opzioni]",
                  "Il client delle surebet: accesso al servizio, tabellone in tempo reale e "
                  "portafoglio.");
    r.interruttore("--anteprima",
                   "una sessione senza servizio in una finestra sostitutiva (sviluppo)")
        .opzione("-platform", "NOME", "piattaforma grafica di Qt, come QT_QPA_PLATFORM")
        .versione(std::string("Quillmere ") + VERSIONE_PUBBLICA + " (build " +
                  std::to_string(VERSIONE_LAB) + ")")
        .nota("Senza display va avviato in una sessione grafica o con xvfb-run.\n");
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Read before anything else: --help and --version need neither a display nor the data folder.
    RigaComando riga = riga_comando();
    if (const auto fine = riga.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    _prepara_flussi_di_output();
    installa_gestori_crash();
    const bool anteprima = riga.presente("--anteprima");

    return esegui_protetto([&]() -> int {
        auto guardia = std::make_unique<GuardiaPiattaforma>(QStringLiteral("Quillmere"));
        ApplicazioneQuillmere app(argc, argv);
        guardia.reset();
        // The interface is Italian: Qt's own texts (dialog buttons, context menus) too.
        QTranslator traduzione_qt;
        if (traduzione_qt.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"),
                               QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&traduzione_qt);
        }
        // Dates, month and day names in calendars and file dialogs are Italian too; the number
        // boxes read "," and "." alike whatever the locale.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        if (const QIcon icona = _icona_app(); !icona.isNull()) {
            QApplication::setWindowIcon(icona);
        }
        std::filesystem::path cartella_dati;
        try {
            cartella_dati = _cartella_base();
        } catch (const std::exception& e) {
            QMessageBox::critical(
                nullptr, QStringLiteral("Quillmere - Errore"),
                QString::fromUtf8(e.what()) +
                    QStringLiteral("\n\nQuillmere non puo' avviarsi senza una cartella dei dati."));
            return 1;
        }
        IstanzaUnica istanza(cartella_dati);
        if (istanza.avvisa_istanza_attiva() || !istanza.prendi()) {
            log_riga("[istanza] Quillmere e' gia' aperto su questa cartella dei dati: porto "
                     "in primo piano la sua finestra.");
            return 0;
        }
        QObject::connect(&istanza, &IstanzaUnica::richiesta_primo_piano, &app,
                         &porta_in_primo_piano);
        const Config config = carica();
        const QString tema = QString::fromStdString(tema_config(config));
        applica_tema_avvio(&app, tema);
        const std::string indirizzo = indirizzo_servizio(config);

        DipendenzeAvvio dipendenze;
        feed::RedisSubscriber subscriber;
        bool sessione_data = false;
        if (anteprima) {
            dipendenze.richiedi_accesso =
                [&](const std::string&, const QString&) -> std::optional<account::SessioneAuth> {
                if (sessione_data) {
                    return std::nullopt;
                }
                sessione_data = true;
                return account::SessioneAuth{"anteprima@localhost", "", "", std::nullopt};
            };
            dipendenze.configura_redis_url = [](std::optional<std::string>) {
            };
            dipendenze.crea_finestra = [&](const account::SessioneAuth&) {
                return adatta_finestra(
                    std::make_unique<FinestraAnteprima>(tema, leggi_numero(config, "budget")));
            };
        } else {
            dipendenze.richiedi_accesso = [](const std::string& servizio, const QString& avviso) {
                return account::richiedi_accesso(servizio, nullptr, avviso);
            };
            dipendenze.configura_redis_url = [&](std::optional<std::string> url) {
                subscriber.configura_redis_url(std::move(url));
            };
            dipendenze.crea_finestra = [&](const account::SessioneAuth& sessione) {
                return adatta_finestra(std::make_unique<FinestraPrincipale>(sessione, &subscriber));
            };
        }
        return ciclo_principale(dipendenze, indirizzo);
    });
}
