#pragma once

#include <atomic>
#include <memory>

#include <QObject>
#include <QString>

namespace quillmere::board {

class RiproduttoreSuono;

// Plays the notification sound without ever blocking the caller: one sound at a time, and a
// request that arrives while a sound is playing is dropped (a burst of new surebets gives one
// sound, not a queue). Without a sound device it logs once and stays silent.
class AudioAlert final : public QObject {
    Q_OBJECT
public:
    explicit AudioAlert(QObject* parent = nullptr);
    ~AudioAlert() override;

    // Plays the catalogue entry `suono_id`; empty, "beep", unknown or missing files play the tone.
    void suona(const QString& suono_id);

    bool in_riproduzione() const;
    // How many sounds were actually started (tests and diagnostics).
    int avviati() const { return avviati_.load(); }

private:
    std::unique_ptr<RiproduttoreSuono> riproduttore_;
    std::atomic<int> avviati_{0};
};

} // namespace quillmere::board
