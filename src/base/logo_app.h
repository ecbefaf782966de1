#pragma once

#include <optional>

#include <QPixmap>
#include <QString>

namespace quillmere::base {

// The application logo `assets/quillmere.png` among the program's files (the source
// tree in a development build, the executable's folder otherwise), or nothing.
// Looked up once.
std::optional<QString> percorso_logo_app();

// The logo scaled to cover a `lato` square and cut to rounded corners of `raggio`;
// a null pixmap when the logo is missing or unreadable. Needs a GUI application.
QPixmap logo_arrotondato(int lato, int raggio);

} // namespace quillmere::base
