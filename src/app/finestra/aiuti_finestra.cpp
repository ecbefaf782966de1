/*
 * Copies the theme's colours from a QMap into a std::map with std::string keys, the form the
 * detail panel's constructor receives.
 */
#include "app/finestra/aiuti_finestra.h"

#include "base/colori_tema.h"

#include <QMap>

namespace quillmere::app {

std::map<std::string, QString> colori_dettaglio(const QString& tema) {
    std::map<std::string, QString> out;
    const QMap<QString, QString> m = base::_colori_dettaglio(tema);
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        out[it.key().toStdString()] = it.value();
    }
    return out;
}

} // namespace quillmere::app
