#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace quillmere::app {

// The application style sheets of the two themes; they hold the same selectors.
extern const QString STILE_GIORNO;
extern const QString STILE_NOTTE;

// The night sheet for "notte", the day sheet for anything else.
QString stile_app(const QString& tema);

// Sets the Fusion style and the theme's palette on the application (nothing without one).
void _applica_palette(QApplication* app, const QString& tema);

// Re-polishes a widget so that rules on dynamic properties ([active="true"]) take effect.
void ripolisci(QWidget* widget);

} // namespace quillmere::app
