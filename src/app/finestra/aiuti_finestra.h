#pragma once

#include "board/ui/colori_righe.h"

#include <map>
#include <string>

#include <QString>

namespace quillmere::app {

// The detail panel's colours of a theme, as the panel takes them.
std::map<std::string, QString> colori_dettaglio(const QString& tema);

} // namespace quillmere::app
