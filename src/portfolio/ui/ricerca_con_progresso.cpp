/*
 * Runs a result search on a worker thread while a local event loop keeps the progress dialog
 * responsive. The worker reports back through signals, and cancelling sets a shared flag instead
 * of stopping the thread. The results are read once the thread has ended.
 */
#include "portfolio/ui/ricerca_con_progresso.h"

#include "portfolio/registro/lavoratore_ricerca.h"

#include <atomic>
#include <memory>

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

namespace quillmere::portfolio {

namespace {

// Quits and waits for the thread however the search ends.
struct FineThread {
    QThread* thread;
    ~FineThread() {
        // wait() is essential: destroying a QThread that is still running aborts the program.
        thread->quit();
        thread->wait();
    }
};

} // namespace

std::vector<std::optional<settlement::RisultatoLiquidazione>>
cerca_con_progresso(QWidget* parent, std::vector<Documento> sessioni, const ConfigRicerca& ricerca,
                    settlement::FontiRisultati& fonti) {
    if (sessioni.empty()) {
        return {};
    }
    const int totale = static_cast<int>(sessioni.size());
    // Set by the dialog and shared with the worker by reference, so it must outlive the thread.
    std::atomic<bool> annulla{false};
    auto lavoratore =
        std::make_unique<LavoratoreRicerca>(std::move(sessioni), ricerca, fonti, annulla);
    auto thread = std::make_unique<QThread>();
    lavoratore->moveToThread(thread.get());

    QProgressDialog dialogo(QStringLiteral("Ricerca dei risultati…"), QStringLiteral("Annulla"), 0,
                            totale, parent);
    dialogo.setWindowTitle(QStringLiteral("Chiudi online"));
    dialogo.setWindowModality(Qt::WindowModal);
    dialogo.setMinimumDuration(0);
    dialogo.setAutoClose(false);
    dialogo.setAutoReset(false);

    QEventLoop attesa;
    QObject::connect(lavoratore.get(), &LavoratoreRicerca::avanzamento, &dialogo,
                     [&dialogo](int i, int n, const QString& match, const QString& fonte) {
                         // `i` counts from zero: with i = 0 and n = 3 the bar stands at 0 and the
                         // label reads "Sessione 1 di 3".
                         dialogo.setValue(i);
                         dialogo.setLabelText(QStringLiteral("Sessione %1 di %2\n%3\nFonte: %4")
                                                  .arg(i + 1)
                                                  .arg(n)
                                                  .arg(match, fonte));
                     });
    // A queued quit waits for the event loop, so it is not lost if the search finishes before
    // exec() starts.
    QObject::connect(lavoratore.get(), &LavoratoreRicerca::finito, &attesa, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QObject::connect(&dialogo, &QProgressDialog::canceled, &dialogo, [&] {
        annulla = true;
        dialogo.setLabelText(QStringLiteral("Annullamento dopo la richiesta in corso…"));
    });
    QObject::connect(thread.get(), &QThread::started, lavoratore.get(), &LavoratoreRicerca::esegui);
    {
        // The inner scope joins the thread before risultati() is read below.
        FineThread fine{thread.get()};
        thread->start();
        dialogo.show();
        attesa.exec();
    }
    dialogo.close();
    return lavoratore->risultati();
}

} // namespace quillmere::portfolio
