#pragma once

#include <QIcon>
#include <QString>

class QApplication;

namespace quillmere::app {

// The application logo as an icon; an empty icon without the logo file.
QIcon _icona_app();

// The configured theme, applied at start in this order: board colours, palette and
// style, application style sheet.
void applica_tema_avvio(QApplication* app, const QString& tema);

} // namespace quillmere::app
