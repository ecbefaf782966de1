#pragma once

#include "base/campi_json.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

namespace quillmere::feed {
class RedisSubscriber;
class ThreadAscoltoRedis;
} // namespace quillmere::feed

namespace quillmere::board {
class TabelloneSurebet;
}

namespace quillmere::app {

inline constexpr int ATTESA_ARRESTO_FEED_MS = 6'000;
inline constexpr int ATTESA_ARRESTO_FORZATO_MS = 2'000;

// The main window's side of the feed listener: the thread's start, its wiring to the board,
// and a stop that never hangs the close.
class AscoltoFinestra final : public QObject {
    Q_OBJECT

public:
    struct Azioni {
        // Each stream message as it arrives: the window queues it on the board.
        std::function<void(const quillmere::json& surebet, const QString& id_entry, bool catch_up)>
            messaggio;
        std::function<void(const quillmere::json& lista)> surebet_ripristinate;
        std::function<void(bool connesso, const QString& messaggio)> stato_connessione;
        std::function<void()> auth_revocata;
    };

    AscoltoFinestra(feed::RedisSubscriber* subscriber, board::TabelloneSurebet* tabellone,
                    Azioni azioni, QObject* parent = nullptr);
    ~AscoltoFinestra() override;

    // Does nothing while listening or without a subscriber.
    void avvia();
    void ferma();

    feed::ThreadAscoltoRedis* thread() const { return thread_.get(); }

private:
    feed::RedisSubscriber* subscriber_;
    board::TabelloneSurebet* tabellone_;
    Azioni azioni_;
    std::unique_ptr<feed::ThreadAscoltoRedis> thread_;
};

} // namespace quillmere::app
