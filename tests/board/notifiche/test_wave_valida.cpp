/*
 * Checks the validation of wave data, first on bytes in memory and then on files. The invalid
 * samples are mostly made by damaging one field of the generated tone, so each rejection can be
 * traced to a single cause. The byte helpers work on copies, which leaves the original tone intact
 * for the next case.
 */
#include "board/notifiche/catalogo_suoni.h"
#include "board/notifiche/wave_valida.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quillmere::board;

namespace {

// Wave fields are little-endian, so the low byte goes first. The array is taken by value, and `pos
// + 1` must lie inside it.
QByteArray con_uint16(QByteArray dati, int pos, quint16 valore) {
    dati[pos] = static_cast<char>(valore & 0xff);
    dati[pos + 1] = static_cast<char>(valore >> 8);
    return dati;
}

QByteArray con_uint32(QByteArray dati, int pos, quint32 valore) {
    for (int i = 0; i < 4; ++i) {
        dati[pos + i] = static_cast<char>((valore >> (8 * i)) & 0xff);
    }
    return dati;
}

} // namespace

// The tone has the canonical layout: fmt at 12, data size at 40, samples from 44.
TEST(WaveValida, SoloUnaWavePcmCompletaPassa) {
    const QByteArray tono = onda_tono();
    ASSERT_GT(tono.size(), 44);
    // Confirms the fixed offsets used below: if the tone gained another chunk, the patches would
    // hit the wrong fields.
    ASSERT_EQ(tono.mid(36, 4), "data");
    struct Caso {
        const char* nome;
        QByteArray dati;
        bool valida;
    };
    // Offset 16 is the fmt size, 20 the format code, 22 the channels, 34 the bits per sample and
    // 40 the data size. Losing one final byte is enough to fail, because the declared data size is
    // then no longer covered.
    const Caso casi[] = {
        {"tono", tono, true},
        {"troncata a 16 byte", tono.left(16), false},
        {"troncata a 44 byte", tono.left(44), false},
        {"campioni mancanti", tono.left(tono.size() - 1), false},
        {"magia errata", QByteArray("RIFX") + tono.mid(4), false},
        {"non WAVE", tono.left(8) + "AVI " + tono.mid(12), false},
        {"non PCM", con_uint16(tono, 20, 3), false},
        {"nessun canale", con_uint16(tono, 22, 0), false},
        {"bit strani", con_uint16(tono, 34, 12), false},
        {"fmt corto", con_uint32(tono, 16, 8), false},
        {"dati oltre il file", con_uint32(tono, 40, 0x7fffffff), false},
        {"vuoto", QByteArray(), false},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(wave_valida(caso.dati), caso.valida);
    }
}

TEST(WaveValida, DalFileLeggeLIntestazioneEMisuraIlFile) {
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("suono.wav"));
    const QByteArray tono = onda_tono();
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tono);
    // Closing flushes the samples, so the check measures the whole file.
    f.close();
    EXPECT_TRUE(file_wave_valido(percorso));
    // The same 44 bytes fail on their own above; with the full size given separately, the header
    // is enough.
    EXPECT_TRUE(wave_valida(tono.left(44), tono.size()));
    // The header stays intact, but half the file cannot hold the samples it declares.
    ASSERT_TRUE(f.resize(tono.size() / 2));
    EXPECT_FALSE(file_wave_valido(percorso));
    EXPECT_FALSE(file_wave_valido(dir.filePath(QStringLiteral("assente.wav"))));
}
