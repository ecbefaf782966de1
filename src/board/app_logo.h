#pragma once

#include <optional>

#include <QPixmap>
#include <QString>

namespace quillmere::board {

// Path of `quillmere.png` in the given assets folder, or nothing.
std::optional<QString> percorso_logo_app_in(const QString& cartella_assets);
// The program's logo path, looked up once.
std::optional<QString> percorso_logo_app();

// The logo cut to a rounded square; a null image when the logo is missing or unreadable.
QPixmap pixmap_logo_arrotondato_da(const std::optional<QString>& percorso, int lato, int raggio);
QPixmap pixmap_logo_arrotondato(int lato, int raggio);

} // namespace quillmere::board
