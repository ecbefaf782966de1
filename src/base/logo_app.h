#pragma once

#include <optional>

#include <QPixmap>
#include <QString>

namespace quillmere::base {

// Path of `quillmere.png` in the given assets folder, or nothing.
std::optional<QString> percorso_logo_app_in(const QString& cartella_assets);

// The application logo in the program's assets folder (base/cartella_assets.h), or nothing.
// Looked up once.
std::optional<QString> percorso_logo_app();

// The logo scaled to cover a `lato` square, centred and cut to corners of radius `raggio`;
// a null pixmap when there is no logo or it cannot be read. Needs a GUI application.
QPixmap pixmap_logo_arrotondato_da(const std::optional<QString>& percorso, int lato, int raggio);
QPixmap pixmap_logo_arrotondato(int lato, int raggio);

} // namespace quillmere::base
