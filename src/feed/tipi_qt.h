#pragma once

#include "feed/messaggio_surebet.h"

#include <vector>

#include <QMetaType>

namespace quillmere::feed {

// Surebets handed from the listener thread to the user-interface thread.
using ListaSurebet = std::vector<Surebet>;

// Makes the two types known to queued signal connections; cheap to call again.
void registra_tipi_feed();

} // namespace quillmere::feed

Q_DECLARE_METATYPE(quillmere::feed::Surebet)
Q_DECLARE_METATYPE(quillmere::feed::ListaSurebet)
