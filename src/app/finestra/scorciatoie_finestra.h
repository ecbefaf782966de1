#pragma once

class QWidget;

namespace quillmere::app {

class HeaderBar;

// Keys of the main window: Ctrl+1 to Ctrl+5 for the header's pages ("Surebet", "Conti",
// "Registro", "Filtri", "Impostazioni"), Ctrl+B for the budget field.
void installa_scorciatoie(QWidget& finestra, HeaderBar& header);

} // namespace quillmere::app
