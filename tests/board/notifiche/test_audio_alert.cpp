/*
 * Checks which sounds are offered, how a sound key becomes a file, the shape of the generated tone
 * and the limit on bursts of alerts. The catalogue tests pass a temporary media folder explicitly,
 * while the player test redirects WINDIR. Files in the folder are written with the generated tone,
 * so they hold real wave data.
 */
#include "board/notifiche/audio_alert.h"
#include "board/notifiche/catalogo_suoni.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The file is closed on return, so
// the data is on disk for the next call.
void crea_file(const QString& percorso, const QByteArray& dati) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

} // namespace

TEST(CatalogoSuoni, SoloIlBeepSenzaFileEPoiLeVociPresentiInOrdine) {
    QTemporaryDir media;
    const std::filesystem::path cartella = media.path().toStdString();
    auto voci = suoni_disponibili(cartella);
    ASSERT_EQ(voci.size(), 1u);
    EXPECT_EQ(voci[0].first, QStringLiteral("beep"));
    EXPECT_EQ(voci[0].second, QStringLiteral("Beep predefinito"));
    EXPECT_EQ(suoni_disponibili(std::nullopt).size(), 1u);

    // "tada" is created first but listed last: the order is the catalogue's, not that of the
    // folder.
    crea_file(media.filePath(QStringLiteral("tada.wav")), onda_tono());
    crea_file(media.filePath(QStringLiteral("Windows Ding.wav")), onda_tono());
    voci = suoni_disponibili(cartella);
    ASSERT_EQ(voci.size(), 3u);
    EXPECT_EQ(voci[1].first, QStringLiteral("ding"));
    EXPECT_EQ(voci[2].first, QStringLiteral("tada"));
    EXPECT_EQ(voci[2].second, QStringLiteral("Tada"));
}

TEST(CatalogoSuoni, UnFileMancanteOSconosciutoSuonaIlTono) {
    QTemporaryDir media;
    const std::filesystem::path cartella = media.path().toStdString();
    crea_file(media.filePath(QStringLiteral("tada.wav")), onda_tono());
    EXPECT_TRUE(file_suono(QStringLiteral("tada"), cartella).has_value());
    // No value means there is no file to play. "beep" has none even when the folder exists, since
    // it stands for the generated tone.
    EXPECT_FALSE(file_suono(QStringLiteral("chimes"), cartella).has_value());
    EXPECT_FALSE(file_suono(QStringLiteral("sconosciuto"), cartella).has_value());
    EXPECT_FALSE(file_suono(QStringLiteral("beep"), cartella).has_value());
    EXPECT_FALSE(file_suono(QString(), cartella).has_value());
}

TEST(CatalogoSuoni, IlTonoEUnaWaveDiDueToniDa350ms) {
    const QByteArray wav = onda_tono();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    // Two tones of 350 ms at 22050 Hz make 15435 samples. Dividing the bytes after the 44-byte
    // header by 2 counts 16-bit samples.
    const int campioni_attesi = 2 * 22050 * 350 / 1000;
    EXPECT_GT((wav.size() - 44) / 2, campioni_attesi); // two tones plus the pause between
}

TEST(AudioAlert, UnaRafficaNonAccodaSuoni) {
    QTemporaryDir media;
    qputenv("WINDIR", media.path().toUtf8());
    AudioAlert audio;
    // The loop never returns to the event loop, so 200 requests arrive before any sound could
    // finish.
    for (int i = 0; i < 200; ++i) {
        audio.suona(i % 2 ? QStringLiteral("tada") : QStringLiteral("beep"));
    }
    // Zero is accepted too, since a machine without an audio output may start nothing.
    EXPECT_LE(audio.avviati(), 1);
    // Pending events are handled while `audio` is alive and WINDIR still points at the temporary
    // folder.
    QCoreApplication::processEvents();
    qunsetenv("WINDIR");
}
