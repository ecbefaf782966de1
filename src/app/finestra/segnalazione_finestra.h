#pragma once

#include "base/campi_json.h"

#include <functional>
#include <vector>

#include <QObject>

namespace quillmere::board {
class AudioAlert;
class NotificaDesktop;
class TabelloneSurebet;
} // namespace quillmere::board

namespace quillmere::app {

// How the main window tells of a new opportunity: the sound, the bookmakers' pages in the
// browser and the desktop notification, each behind its own setting.
class SegnalazioneFinestra final : public QObject {
    Q_OBJECT

public:
    struct Dipendenze {
        board::TabelloneSurebet* tabellone;
        board::AudioAlert* audio;
        board::NotificaDesktop* notifica;
        const quillmere::json* config;
        // A short notice on the status bar.
        std::function<void(const QString&)> avvisa;
    };

    explicit SegnalazioneFinestra(Dipendenze dip, QObject* parent = nullptr);

    void segnala(const quillmere::json& surebet);
    // One sound for the whole batch; the pages of every surebet.
    void segnala_insieme(const std::vector<quillmere::json>& surebet);

private:
    void suona();
    void apri_pagine_gambe(const quillmere::json& surebet);
    void notifica_sul_desktop(const quillmere::json& surebet);

    Dipendenze dip_;
};

} // namespace quillmere::app
