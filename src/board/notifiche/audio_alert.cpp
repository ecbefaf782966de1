#include "board/notifiche/audio_alert.h"

#include "base/log.h"
#include "board/notifiche/catalogo_suoni.h"

#ifdef _WIN32
#include <mmsystem.h>
#include <thread>
#include <windows.h>
#else
#include <cstdio>

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>
#endif

namespace quillmere::board {

#ifdef _WIN32

// The system calls block for the length of the sound: they run on a thread of their own.
class RiproduttoreSuono final {
public:
    ~RiproduttoreSuono() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    bool occupato() const { return occupato_.load(); }

    bool avvia(const QString& suono_id) {
        if (occupato_.exchange(true)) {
            return false;
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        const auto file = file_suono(suono_id, cartella_media());
        thread_ = std::thread([this, file] {
            bool fatto = false;
            if (file) {
                fatto = PlaySoundW(file->wstring().c_str(), nullptr, SND_FILENAME | SND_SYNC);
                if (!fatto) {
                    log_riga("[audio_alert] Riproduzione di " + file->string() +
                             " non riuscita (errore " + std::to_string(GetLastError()) +
                             "), suono il tono.");
                }
            }
            if (!fatto) {
                for (int i = 0; i < RIPETIZIONI; ++i) {
                    if (!Beep(FREQUENZA_HZ, DURATA_MS)) {
                        log_riga("[audio_alert] Beep non riuscito (errore " +
                                 std::to_string(GetLastError()) + ").");
                        std::fputs("\a\a", stdout);
                        std::fflush(stdout);
                        break;
                    }
                }
            }
            occupato_ = false;
        });
        return true;
    }

private:
    std::thread thread_;
    std::atomic<bool> occupato_{false};
};

#else

// Qt Multimedia plays asynchronously on the user-interface thread's event loop.
class RiproduttoreSuono final {
public:
    bool occupato() const { return effetto_ && effetto_->isPlaying(); }

    bool avvia(const QString& suono_id) {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            if (!avvisato_senza_dispositivo_) {
                avvisato_senza_dispositivo_ = true;
                log_riga("[audio_alert] Nessun dispositivo audio: notifiche senza suono.");
            }
            return false;
        }
        if (occupato()) {
            return false;
        }
        if (!effetto_) {
            effetto_ = std::make_unique<QSoundEffect>();
            // A file that cannot be played falls back to the tone, as on Windows.
            QObject::connect(effetto_.get(), &QSoundEffect::statusChanged, effetto_.get(),
                             [this] { ripiega_sul_tono(); });
        }
        const auto file = file_suono(suono_id, cartella_media());
        const QUrl sorgente =
            file ? QUrl::fromLocalFile(QString::fromStdString(file->string())) : url_tono();
        if (sorgente.isEmpty()) {
            return false;
        }
        if (effetto_->source() != sorgente) {
            effetto_->setSource(sorgente);
        }
        effetto_->play();
        return true;
    }

private:
    void ripiega_sul_tono() {
        if (effetto_->status() != QSoundEffect::Error) {
            return;
        }
        const QUrl tono = url_tono();
        if (tono.isEmpty() || effetto_->source() == tono) {
            return;
        }
        log_riga("[audio_alert] Riproduzione di " + effetto_->source().toLocalFile().toStdString() +
                 " non riuscita, suono il tono.");
        effetto_->setSource(tono);
        effetto_->play();
    }

    // The tone is generated once into a private temporary folder.
    QUrl url_tono() {
        if (!cartella_tono_) {
            cartella_tono_ = std::make_unique<QTemporaryDir>();
            if (!cartella_tono_->isValid()) {
                log_riga("[audio_alert] Cartella temporanea non disponibile per il tono.");
                return {};
            }
            QFile f(cartella_tono_->filePath(QStringLiteral("beep.wav")));
            if (!f.open(QIODevice::WriteOnly) || f.write(onda_tono()) < 0) {
                log_riga("[audio_alert] Scrittura del tono non riuscita: " +
                         f.errorString().toStdString());
                return {};
            }
        }
        return QUrl::fromLocalFile(cartella_tono_->filePath(QStringLiteral("beep.wav")));
    }

    std::unique_ptr<QSoundEffect> effetto_;
    std::unique_ptr<QTemporaryDir> cartella_tono_;
    bool avvisato_senza_dispositivo_ = false;
};

#endif

AudioAlert::AudioAlert(QObject* parent)
    : QObject(parent)
    , riproduttore_(std::make_unique<RiproduttoreSuono>()) {}

AudioAlert::~AudioAlert() = default;

void AudioAlert::suona(const QString& suono_id) {
    if (riproduttore_->avvia(suono_id)) {
        ++avviati_;
    }
}

bool AudioAlert::in_riproduzione() const {
    return riproduttore_->occupato();
}

} // namespace quillmere::board
