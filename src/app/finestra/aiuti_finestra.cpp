#include "app/finestra/aiuti_finestra.h"

#include "base/colori_tema.h"

#include <QMap>

namespace quillmere::app {

board::ColoriRighe colori_board() {
    const base::_ColoriTema& t = base::colori_tema();
    board::ColoriRighe c;
    c.quota_salita = t.quota_salita;
    c.quota_scesa = t.quota_scesa;
    c.link = t.link;
    c.testo_muted = t.testo_muted;
    c.testo_default = t.testo_default;
    c.a_rischio_rimozione = t.a_rischio_rimozione;
    c.quota_tolta = t.quota_tolta;
    for (auto it = t.rischio.cbegin(); it != t.rischio.cend(); ++it) {
        c.rischio[it.key().toStdString()] = it.value();
    }
    return c;
}

std::map<std::string, QString> colori_dettaglio(const QString& tema) {
    std::map<std::string, QString> out;
    const QMap<QString, QString> m = base::_colori_dettaglio(tema);
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        out[it.key().toStdString()] = it.value();
    }
    return out;
}

} // namespace quillmere::app
