#include "portfolio/liquidazione/thread_liquidazione_portafoglio.h"

#include "settlement/ambito_richieste_fonti.h"

#include <exception>

#include <QThread>

namespace quillmere::settlement {

// Lives on the worker thread; reports through queued signals.
class ThreadLiquidazionePortafoglio::Lavoratore final : public QObject {
    Q_OBJECT

public:
    Lavoratore(std::shared_ptr<portfolio::Archivio> archivio, ParametriLiquidazione parametri,
               FabbricaFonti fabbrica, std::shared_ptr<std::atomic<bool>> interrompi)
        : archivio_(std::move(archivio))
        , parametri_(std::move(parametri))
        , fabbrica_(std::move(fabbrica))
        , interrompi_(std::move(interrompi)) {}

    void esegui() {
        // Every request of the run ends as soon as the run is asked to stop.
        const AmbitoRichiesteFonti annullamento(interrompi_.get());
        try {
            auto fonti = fabbrica_();
            const auto esito =
                esegui_liquidazione_portafoglio(*archivio_, parametri_, *fonti, interrompi_.get());
            emit completato(esito.liquidate);
        } catch (const std::exception& e) {
            emit fallito(QString::fromUtf8(e.what()));
        } catch (...) {
            emit fallito(QStringLiteral("errore sconosciuto"));
        }
        emit terminato();
    }

signals:
    void completato(int liquidate);
    void fallito(const QString& errore);
    void terminato();

private:
    std::shared_ptr<portfolio::Archivio> archivio_;
    ParametriLiquidazione parametri_;
    FabbricaFonti fabbrica_;
    std::shared_ptr<std::atomic<bool>> interrompi_;
};

ThreadLiquidazionePortafoglio::ThreadLiquidazionePortafoglio(
    std::shared_ptr<portfolio::Archivio> archivio, ParametriLiquidazione parametri,
    FabbricaFonti fabbrica)
    : archivio_(std::move(archivio))
    , parametri_(std::move(parametri))
    , fabbrica_(std::move(fabbrica))
    , interrompi_(std::make_shared<std::atomic<bool>>(false)) {}

ThreadLiquidazionePortafoglio::~ThreadLiquidazionePortafoglio() {
    if (thread_) {
        interrompi_->store(true);
        thread_->quit();
        thread_->wait();
    }
}

void ThreadLiquidazionePortafoglio::avvia() {
    if (thread_) {
        return;
    }
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("liquidazione_portafoglio"));
    lavoratore_ = std::make_unique<Lavoratore>(archivio_, parametri_, fabbrica_, interrompi_);
    lavoratore_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::started, lavoratore_.get(), &Lavoratore::esegui);
    connect(lavoratore_.get(), &Lavoratore::completato, this,
            &ThreadLiquidazionePortafoglio::completato);
    connect(lavoratore_.get(), &Lavoratore::fallito, this, &ThreadLiquidazionePortafoglio::fallito);
    // Direct: the thread object lives on the waiting thread, which would not run a queued quit
    // while it waits in `attendi`, so a close would always wait its whole time.
    connect(lavoratore_.get(), &Lavoratore::terminato, thread_.get(), &QThread::quit,
            Qt::DirectConnection);
    connect(thread_.get(), &QThread::finished, this, &ThreadLiquidazionePortafoglio::finito);
    thread_->start();
}

bool ThreadLiquidazionePortafoglio::in_esecuzione() const {
    return thread_ && thread_->isRunning();
}

bool ThreadLiquidazionePortafoglio::attendi(int ms) {
    return !thread_ || thread_->wait(QDeadlineTimer(ms));
}

void ThreadLiquidazionePortafoglio::interrompi() {
    interrompi_->store(true);
}

} // namespace quillmere::settlement

#include "thread_liquidazione_portafoglio.moc"
