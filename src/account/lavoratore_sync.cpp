#include "account/lavoratore_sync.h"

#include "account/vornic_portafoglio_sync.h"
#include "base/annotazioni_tsan.h"

#include <cmath>
#include <utility>

#include <QTimer>

namespace quillmere::account {

LavoratoreSync::LavoratoreSync(SyncPortafoglio* sync)
    : sync_(sync)
    , timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(static_cast<int>(std::lround(DEBOUNCE_PUSH_S * 1000.0)));
    connect(timer_, &QTimer::timeout, this, [this] { sync_->scadenza_timer_push(); });
}

// Starting a running QTimer begins its interval again, so a burst of calls ends in one expiry.
void LavoratoreSync::riavvia_timer() {
    timer_->start();
}

void LavoratoreSync::ferma_timer() {
    timer_->stop();
}

void LavoratoreSync::esegui_pull(std::string url, std::string token, std::int64_t versione_locale,
                                 std::uint64_t generazione) {
    RispostaServizio risposta =
        richiesta_sync("GET", url + "/api/v1/portafoglio", token, std::nullopt,
                       {{"If-None-Match", etichetta_versione(versione_locale)}}, &sync_->chiusura_);
    QMetaObject::invokeMethod(
        sync_,
        base::consegna_tra_thread(
            [sync = sync_, risposta = std::move(risposta), versione_locale, generazione] {
                const bool applicato = sync->applica_pull(risposta, versione_locale, generazione);
                emit sync->pull_terminato(applicato);
            }),
        Qt::QueuedConnection);
}

} // namespace quillmere::account
