#pragma once

#include "portfolio/registro/liquidazione_online.h"

#include <atomic>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

namespace quillmere::portfolio {

// Runs the result search of a list of sessions on the thread it was moved to.
class LavoratoreRicerca final : public QObject {
    Q_OBJECT
public:
    LavoratoreRicerca(std::vector<Documento> sessioni, ConfigRicerca ricerca,
                      settlement::FontiRisultati& fonti, const std::atomic<bool>& annulla);

    // Read after `finito`.
    const std::vector<std::optional<settlement::RisultatoLiquidazione>>& risultati() const {
        return risultati_;
    }

public Q_SLOTS:
    void esegui();

Q_SIGNALS:
    void avanzamento(int indice, int totale, const QString& match, const QString& fonte);
    void finito();

private:
    std::vector<Documento> sessioni_;
    ConfigRicerca ricerca_;
    settlement::FontiRisultati& fonti_;
    const std::atomic<bool>& annulla_;
    std::vector<std::optional<settlement::RisultatoLiquidazione>> risultati_;
};

} // namespace quillmere::portfolio
