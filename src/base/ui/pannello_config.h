#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace quillmere::base {

// Gives a right-hand configuration panel its card look (object name `labConfigPanel`, styled
// background, minimum width 220, margins 16, spacing 12) and returns its layout.
QVBoxLayout* prepara_pannello_config(QWidget* pannello);

// The title of a configuration panel (`labConfigTitolo`, 14 pt bold).
QLabel* titolo_pannello_config(const QString& testo);

} // namespace quillmere::base
