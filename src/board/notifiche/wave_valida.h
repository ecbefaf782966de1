#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quillmere::board {

// True when `intestazione` (the first bytes of a file of `dimensione_file` bytes) is a PCM
// wave whose "data" chunk fits in the file. A negative size means the bytes are the whole file.
bool wave_valida(const QByteArray& intestazione, qint64 dimensione_file = -1);

// Reads only the header bytes of `percorso`.
bool file_wave_valido(const QString& percorso);

} // namespace quillmere::board
