#include "board/ui/colori_righe.h"

namespace quillmere::board {

ColoriRighe colori_righe(const base::ColoriTema& t) {
    ColoriRighe c;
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

ColoriRighe colori_righe_tema(const std::string& tema) {
    return colori_righe(base::colori_per_tema(QString::fromStdString(tema)));
}

} // namespace quillmere::board
