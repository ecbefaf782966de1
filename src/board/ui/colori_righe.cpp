#include "board/ui/colori_righe.h"

namespace quillmere::board {

ColoriRighe colori_righe_tema(const std::string& tema) {
    ColoriRighe c;
    if (tema == "notte") {
        c.quota_salita = QColor(0x4A, 0xDE, 0x80);
        c.quota_scesa = QColor(0xF8, 0x71, 0x71);
        c.link = QColor(0x60, 0xA5, 0xFA);
        c.testo_muted = QColor(0x94, 0xA3, 0xB8);
        c.testo_default = QColor(0xCB, 0xD5, 0xE1);
        c.a_rischio_rimozione = QColor(0x42, 0x20, 0x06);
        c.quota_tolta = QColor(0xFB, 0xBF, 0x24);
        c.rischio = {{"Basso", QColor(0x4A, 0xDE, 0x80)},
                     {"Medio", QColor(0xFB, 0xBF, 0x24)},
                     {"Alto", QColor(0xF8, 0x71, 0x71)}};
    } else {
        c.quota_salita = QColor(0x15, 0x80, 0x3D);
        c.quota_scesa = QColor(0xDC, 0x26, 0x26);
        c.link = QColor(0x1D, 0x4E, 0xD8);
        c.testo_muted = QColor(0x47, 0x55, 0x69);
        c.testo_default = QColor(0x1E, 0x29, 0x3B);
        c.a_rischio_rimozione = QColor(0xFE, 0xF3, 0xC7);
        c.quota_tolta = QColor(0xE0, 0xB2, 0x3C);
        c.rischio = {{"Basso", QColor(0x15, 0x80, 0x3D)},
                     {"Medio", QColor(0xE0, 0xB2, 0x3C)},
                     {"Alto", QColor(0xDC, 0x26, 0x26)}};
    }
    return c;
}

} // namespace quillmere::board
