/*
 * Turns a request for a notification sound into one call on a player chosen at construction: the
 * system's own calls where the platform layer offers them, Qt Multimedia elsewhere. Both players
 * look the id up in the catalogue and carry the tone as the alternative when no file is found. The
 * Qt player also checks the file's header beforehand and, if loading still fails later, changes to
 * the tone from the status signal. The count of started sounds follows the result of `avvia`.
 */
#include "board/notifiche/audio_alert.h"

#include "base/log.h"
#include "board/notifiche/catalogo_suoni.h"
#include "board/notifiche/wave_valida.h"
#include "platform/nativo/suonatore_nativo.h"
#include "platform/nativo/suono.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

namespace quillmere::board {

// Common interface of the two players. `avvia` must not wait for the sound to end, and its result
// says whether the request was accepted, which is what the counter in AudioAlert relies on.
class RiproduttoreSuono {
public:
    virtual ~RiproduttoreSuono() = default;
    virtual bool occupato() const = 0;
    virtual bool avvia(const QString& suono_id) = 0;
};

namespace {

// The system's own calls (Windows), on a thread of their own: they block for the sound.
class RiproduttoreSistema final : public RiproduttoreSuono {
public:
    RiproduttoreSistema()
        : suonatore_([](const std::string& riga) { log_riga("[audio_alert] " + riga); }) {}

    bool occupato() const override { return suonatore_.occupato(); }

    bool avvia(const QString& suono_id) override {
        // The request holds both the optional file and the tone's frequency, length and
        // repetitions, so the tone is fully described when `file_suono` returns nothing.
        return suonatore_.avvia({file_suono(suono_id, cartella_media()),
                                 static_cast<unsigned>(FREQUENZA_HZ),
                                 static_cast<unsigned>(DURATA_MS), RIPETIZIONI});
    }

private:
    platform::nativo::SuonatoreNativo suonatore_;
};

// Qt Multimedia plays asynchronously on the user-interface thread's event loop.
class RiproduttoreQt final : public RiproduttoreSuono {
public:
    bool occupato() const override { return effetto_ && effetto_->isPlaying(); }

    // The device is tested before the effect object is created, and the busy test comes before the
    // source is touched, so a new request cannot cut off a sound that is playing.
    bool avvia(const QString& suono_id) override {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            if (!avvisato_senza_dispositivo_) {
                // The flag is not reset, so later requests without a device return false without
                // another log line.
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
        const QUrl sorgente = sorgente_per(suono_id);
        if (sorgente.isEmpty()) {
            return false;
        }
        // Setting a source starts a load, so a repeated sound reuses the one already loaded.
        if (effetto_->source() != sorgente) {
            effetto_->setSource(sorgente);
        }
        // With a source still loading, Qt starts the sound once it is ready; true therefore means
        // requested, not yet heard.
        effetto_->play();
        return true;
    }

private:
    // Qt's loader never reports an error for some malformed headers and then blocks the
    // next source change: such files are checked here and the tone plays instead.
    QUrl sorgente_per(const QString& suono_id) {
        const auto file = file_suono(suono_id, cartella_media());
        if (!file) {
            return url_tono();
        }
        const QString percorso = QString::fromStdString(file->string());
        if (!file_wave_valido(percorso)) {
            avvisa_ripiego(percorso);
            return url_tono();
        }
        return QUrl::fromLocalFile(percorso);
    }

    static void avvisa_ripiego(const QString& percorso) {
        log_riga("[audio_alert] Riproduzione di " + percorso.toStdString() +
                 " non riuscita, suono il tono.");
    }

    // Runs at each status change of the effect and acts on errors alone. The request was already
    // counted by then, so the replacement tone does not add to the count.
    void ripiega_sul_tono() {
        if (effetto_->status() != QSoundEffect::Error) {
            return;
        }
        const QUrl tono = url_tono();
        // If the tone itself is what failed, setting it again could only fail again, so the chain
        // stops here.
        if (tono.isEmpty() || effetto_->source() == tono) {
            return;
        }
        // Logged before the source changes, since the failed path is read from the effect.
        avvisa_ripiego(effetto_->source().toLocalFile());
        effetto_->setSource(tono);
        effetto_->play();
    }

    // The tone is generated once into a private temporary folder.
    QUrl url_tono() {
        if (!cartella_tono_) {
            // Held as a member because QTemporaryDir deletes its folder when destroyed, while the
            // effect's source points to a file inside it.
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

std::unique_ptr<RiproduttoreSuono> riproduttore_di_sistema() {
    if (platform::nativo::suoni_di_sistema()) {
        return std::make_unique<RiproduttoreSistema>();
    }
    return std::make_unique<RiproduttoreQt>();
}

} // namespace

AudioAlert::AudioAlert(QObject* parent)
    : QObject(parent)
    , riproduttore_(riproduttore_di_sistema()) {}

// Defined here, where RiproduttoreSuono is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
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
