#pragma once

#include "portfolio/liquidazione/liquidazione_portafoglio.h"
#include "settlement/fonti_risultati.h"

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QThread;

namespace quillmere::settlement {

// Makes the sources of one run, on the worker thread.
using FabbricaFonti = std::function<std::unique_ptr<FontiRisultati>()>;

// One automatic settlement run on a thread of its own: the lookups never touch the
// user-interface thread. Emits `completato` with the sessions settled, or `fallito` with
// the error's text; then `finito` once its thread has stopped.
class ThreadLiquidazionePortafoglio final : public QObject {
    Q_OBJECT

public:
    // The run keeps the store alive: a run let go on close may end after its window.
    ThreadLiquidazionePortafoglio(std::shared_ptr<portfolio::Archivio> archivio,
                                  ParametriLiquidazione parametri, FabbricaFonti fabbrica);
    // Asks the run to stop and waits for its thread.
    ~ThreadLiquidazionePortafoglio() override;

    void avvia();
    bool in_esecuzione() const;
    // Waits up to `ms` for the thread; true when it has stopped.
    bool attendi(int ms);
    // The run stops before its next session and saves nothing.
    void interrompi();

signals:
    void completato(int liquidate);
    void fallito(const QString& errore);
    void finito();

private:
    class Lavoratore;

    std::shared_ptr<portfolio::Archivio> archivio_;
    ParametriLiquidazione parametri_;
    FabbricaFonti fabbrica_;
    std::shared_ptr<std::atomic<bool>> interrompi_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Lavoratore> lavoratore_;
};

} // namespace quillmere::settlement
