#pragma once

#include <cstdint>
#include <string>

#include <QObject>

class QTimer;

namespace quillmere::account {

class SyncPortafoglio;

// Lives on the sync's worker thread: owns the debounce timer of the push and sends the
// requests, so that no exchange ever waits on the user-interface thread.
class LavoratoreSync final : public QObject {
    Q_OBJECT

public:
    explicit LavoratoreSync(SyncPortafoglio* sync);

    // Each called on the worker thread (queued).
    void riavvia_timer();
    void ferma_timer();
    void esegui_pull(std::string url, std::string token, std::int64_t versione_locale,
                     std::uint64_t generazione);

private:
    SyncPortafoglio* sync_;
    QTimer* timer_;
};

} // namespace quillmere::account
