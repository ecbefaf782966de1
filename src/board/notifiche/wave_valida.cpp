/*
 * Decides from the first bytes of a wave file whether it has the plain PCM layout expected here.
 * It walks the RIFF chunks in order, needs an accepted "fmt " chunk before "data", and compares
 * the declared sound length with the size of the whole file, not just of the bytes read.
 */
#include "board/notifiche/wave_valida.h"

#include <QFile>

namespace quillmere::board {

namespace {

// Chunks before "data" (fmt, LIST, fact...) are small; a longer header is not worth reading.
constexpr qint64 MAX_INTESTAZIONE = 64 * 1024;

quint32 le32(const QByteArray& b, qint64 pos) {
    // Going through quint8 stops bytes above 127 from being sign-extended into the higher ones.
    return static_cast<quint32>(static_cast<quint8>(b[pos])) |
           static_cast<quint32>(static_cast<quint8>(b[pos + 1])) << 8 |
           static_cast<quint32>(static_cast<quint8>(b[pos + 2])) << 16 |
           static_cast<quint32>(static_cast<quint8>(b[pos + 3])) << 24;
}

quint16 le16(const QByteArray& b, qint64 pos) {
    return static_cast<quint16>(static_cast<quint8>(b[pos]) | static_cast<quint8>(b[pos + 1]) << 8);
}

// Reads up to 16 bytes from `pos` without a bounds check; the caller makes sure they are there.
bool formato_pcm(const QByteArray& b, qint64 pos) {
    const quint16 formato = le16(b, pos);
    const quint16 canali = le16(b, pos + 2);
    const quint32 frequenza = le32(b, pos + 4);
    const quint16 bit = le16(b, pos + 14);
    return formato == 1 && canali >= 1 && canali <= 8 && frequenza >= 1000 && frequenza <= 384000 &&
           (bit == 8 || bit == 16 || bit == 24 || bit == 32);
}

} // namespace

bool wave_valida(const QByteArray& intestazione, qint64 dimensione_file) {
    const qint64 n = intestazione.size();
    const qint64 dimensione = dimensione_file < 0 ? n : dimensione_file;
    if (n < 12 || !intestazione.startsWith("RIFF") || intestazione.mid(8, 4) != "WAVE") {
        return false;
    }
    bool fmt_ok = false;
    qint64 pos = 12;
    while (pos + 8 <= n) {
        const QByteArray id = intestazione.mid(pos, 4);
        // Kept in 64 bits so that adding a length near 4 GiB to the position cannot overflow.
        const qint64 lunghezza = le32(intestazione, pos + 4);
        const qint64 corpo = pos + 8;
        if (id == "fmt ") {
            if (lunghezza < 16 || corpo + 16 > n || !formato_pcm(intestazione, corpo)) {
                return false;
            }
            fmt_ok = true;
        } else if (id == "data") {
            return fmt_ok && lunghezza > 0 && corpo + lunghezza <= dimensione;
        }
        // Chunks are padded to an even length: a body of 3 bytes moves the position by 8 + 4 = 12.
        pos = corpo + lunghezza + (lunghezza & 1);
    }
    return false;
}

bool file_wave_valido(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    return wave_valida(f.read(MAX_INTESTAZIONE), f.size());
}

} // namespace quillmere::board
