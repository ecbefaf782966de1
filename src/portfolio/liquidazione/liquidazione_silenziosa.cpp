#include "portfolio/liquidazione/liquidazione_silenziosa.h"

#include "base/lettura_config.h"
#include "base/log.h"
#include "base/testo.h"
#include "settlement/fonti_http.h"
#include "settlement/impostazioni_fonti.h"

namespace quillmere::settlement {

LiquidazioneSilenziosa::LiquidazioneSilenziosa(std::shared_ptr<portfolio::Archivio> archivio,
                                               std::shared_ptr<AccessoHttpFonti> http,
                                               QObject* genitore)
    : QObject(genitore)
    , archivio_(std::move(archivio))
    , http_(std::move(http)) {
    fabbrica_ = [h = http_](const base::Config& config) -> std::unique_ptr<FontiRisultati> {
        return crea_registro_fonti_http(ImpostazioniFonti::da_config(config), h);
    };
}

LiquidazioneSilenziosa::LiquidazioneSilenziosa(std::shared_ptr<portfolio::Archivio> archivio,
                                               FabbricaDaConfig fabbrica, QObject* genitore)
    : QObject(genitore)
    , archivio_(std::move(archivio))
    , fabbrica_(std::move(fabbrica)) {}

LiquidazioneSilenziosa::~LiquidazioneSilenziosa() {
    ferma(3000);
}

bool LiquidazioneSilenziosa::in_esecuzione() const {
    return corrente_ && corrente_->in_esecuzione();
}

void LiquidazioneSilenziosa::_prova_liquidazione_portafoglio_silenziosa(
    const base::Config& config) {
    if (in_esecuzione()) {
        return;
    }
    ParametriLiquidazione p;
    p.api_key = base::chiave_api_risultati(config);
    p.provider = minuscolo_ascii(base::provider_risultati(config));
    p.soglia = base::leggi_numero(config, "risultati_soglia_match");
    if ((p.provider == "apisports" || p.provider == "rapidapi") && p.api_key.empty()) {
        return;
    }
    // A copy of the settings travels with the run: the window may change its own meanwhile.
    auto fabbrica = [f = fabbrica_, config]() {
        return f(config);
    };
    auto worker = std::make_unique<ThreadLiquidazionePortafoglio>(archivio_, std::move(p),
                                                                  std::move(fabbrica));
    auto* w = worker.get();
    connect(w, &ThreadLiquidazionePortafoglio::completato, this,
            &LiquidazioneSilenziosa::_on_liquidazione_portafoglio_completata);
    connect(w, &ThreadLiquidazionePortafoglio::fallito, this,
            &LiquidazioneSilenziosa::_on_liquidazione_portafoglio_fallita);
    connect(w, &ThreadLiquidazionePortafoglio::finito, this,
            [this, w] { _on_liquidazione_thread_finito(w); });
    // A worker still finishing from an earlier run is let go the same way as on close.
    ferma(0);
    corrente_ = std::move(worker);
    corrente_->avvia();
}

void LiquidazioneSilenziosa::_on_liquidazione_portafoglio_completata(int n) {
    if (n > 0) {
        emit liquidate(n);
    }
}

void LiquidazioneSilenziosa::_on_liquidazione_portafoglio_fallita(const QString& errore) {
    log_riga("[portafoglio] liquidazione automatica: " + errore.toStdString());
}

void LiquidazioneSilenziosa::_on_liquidazione_thread_finito(ThreadLiquidazionePortafoglio* finito) {
    if (corrente_.get() == finito) {
        corrente_.release()->deleteLater();
    }
}

void LiquidazioneSilenziosa::ferma(int ms) {
    if (!corrente_) {
        return;
    }
    corrente_->interrompi();
    if (corrente_->attendi(ms)) {
        corrente_.reset();
        return;
    }
    // Still waiting on a source: it deletes itself once its thread ends.
    auto* rimasto = corrente_.release();
    disconnect(rimasto, nullptr, this, nullptr);
    connect(rimasto, &ThreadLiquidazionePortafoglio::finito, rimasto, &QObject::deleteLater);
}

} // namespace quillmere::settlement
