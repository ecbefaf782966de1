// The feed listener and the board together, without the window: a process the tests can kill
// in the middle of a burst. Entries reach the board as they reach it in the window, queued and
// handled in batches. Prints one JSON line for each entry the board has handled, then
// confirms it to the listener, as the window does.
#include "board/ui/tabellone_surebet.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

using namespace quillmere;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3 && a.size() != 4) {
        std::fprintf(stderr, "Uso: ospite_tabellone URL_REDIS FILE_CURSORE [MS_PER_VOCE]\n");
        return 2;
    }
    // A busy user-interface thread (a large board, painting): entries queue up behind it.
    const unsigned long ms_per_voce = a.size() == 4 ? a[3].toULong() : 0;
    feed::RedisSubscriber::Impostazioni impostazioni;
    impostazioni.percorsi =
        feed::PercorsiCursore{a[2].toStdString(), std::nullopt, std::nullopt, std::nullopt};
    impostazioni.log = [](std::string_view riga) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(riga.size()), riga.data());
    };
    feed::RedisSubscriber subscriber(std::move(impostazioni));
    subscriber.configura_redis_url(a[1].toStdString());

    QTemporaryDir assets;
    IconeBookmaker icone(assets.path());
    quillmere::json config{{"budget", 100.0}, {"cooldown_locale_secondi", 120}};
    const board::MappaSaldi saldi;
    board::TabelloneSurebet::Dipendenze d;
    d.config = &config;
    d.saldi = [&saldi]() -> const board::MappaSaldi& {
        return saldi;
    };
    d.adesso = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    d.icone = &icone;
    board::TabelloneSurebet tabellone(std::move(d), nullptr);

    feed::ThreadAscoltoRedis thread(subscriber, nullptr, 100);
    std::map<QString, bool> recuperi;
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::nuova_surebet,
                     [&](const feed::Surebet& m, const QString& id, bool recupero) {
                         recuperi[id] = recupero;
                         if (ms_per_voce > 0) {
                             QThread::msleep(ms_per_voce);
                         }
                         tabellone.accoda_messaggio(m, id, recupero);
                     });
    QObject::connect(&tabellone, &board::TabelloneSurebet::voce_gestita, [&](const QString& id) {
        const auto it = recuperi.find(id);
        nlohmann::ordered_json riga{{"id", id.toStdString()},
                                    {"recupero", it != recuperi.end() && it->second}};
        if (it != recuperi.end()) {
            recuperi.erase(it);
        }
        const std::string testo = riga.dump() + "\n";
        std::fwrite(testo.data(), 1, testo.size(), stdout);
        // Out of the buffer before the confirmation, or a kill could lose it.
        if (std::fflush(stdout) == 0) {
            thread.conferma_gestita(id);
        }
    });
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::finished, &app, &QCoreApplication::quit);
    thread.start();
    return app.exec();
}
