#pragma once

#include "base/vornic_config.h"
#include "portfolio/liquidazione/thread_liquidazione_portafoglio.h"
#include "settlement/accesso_http_fonti.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

namespace quillmere::settlement {

// The main window's automatic settlement: each tick starts one run on its worker unless one
// is still going; failures only reach the log. The window shows `liquidate` and reloads
// its portfolio views.
class LiquidazioneSilenziosa final : public QObject {
    Q_OBJECT

public:
    // The sources of one run, for the settings of its tick; made on the worker thread.
    using FabbricaDaConfig = std::function<std::unique_ptr<FontiRisultati>(const base::Config&)>;

    // The HTTP sources of the settings over `http`, whose tables every caller shares.
    // Each run works on `archivio` and keeps it alive until it ends.
    LiquidazioneSilenziosa(std::shared_ptr<portfolio::Archivio> archivio,
                           std::shared_ptr<AccessoHttpFonti> http, QObject* genitore = nullptr);
    LiquidazioneSilenziosa(std::shared_ptr<portfolio::Archivio> archivio, FabbricaDaConfig fabbrica,
                           QObject* genitore = nullptr);
    ~LiquidazioneSilenziosa() override;

    // The tick: reads the key, the provider and the threshold and starts a run.
    void _prova_liquidazione_portafoglio_silenziosa(const base::Config& config);
    bool in_esecuzione() const;
    // On close: a running worker is asked to stop, waited for up to `ms` and forgotten.
    void ferma(int ms);

    const std::shared_ptr<AccessoHttpFonti>& http() const { return http_; }

signals:
    // Emitted only when sessions were settled.
    void liquidate(int n);

private:
    void _on_liquidazione_portafoglio_completata(int n);
    void _on_liquidazione_portafoglio_fallita(const QString& errore);
    void _on_liquidazione_thread_finito(ThreadLiquidazionePortafoglio* finito);

    std::shared_ptr<portfolio::Archivio> archivio_;
    std::shared_ptr<AccessoHttpFonti> http_;
    FabbricaDaConfig fabbrica_;
    std::unique_ptr<ThreadLiquidazionePortafoglio> corrente_;
};

} // namespace quillmere::settlement
