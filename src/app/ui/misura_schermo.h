#pragma once

class QWidget;

namespace quillmere::app {

// Shows a top-level window; one larger than what its screen offers (a laptop's 1366 x 768, a
// 2560 x 1440 screen at 200 %) opens maximised, so that no part of it lies off the screen.
void mostra_entro_lo_schermo(QWidget& finestra);

} // namespace quillmere::app
