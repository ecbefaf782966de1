#pragma once

class QLineEdit;
class QWidget;

namespace quillmere::board {

class TabelloneSurebet;

// The search field above the board: each keystroke narrows the rows at once.
QLineEdit* crea_campo_ricerca(TabelloneSurebet& tabellone, QWidget* genitore);

} // namespace quillmere::board
