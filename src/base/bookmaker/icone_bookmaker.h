#pragma once

#include "base/memoria_lru.h"

#include <optional>
#include <string>

#include <QIcon>
#include <QString>

namespace quillmere {

inline constexpr int ICON_HEIGHT_PX = 18;

// Finds and loads bookmaker logos from one assets folder, remembering the last 128 keys
// (the answer that there is no logo included).
class IconeBookmaker final {
public:
    explicit IconeBookmaker(QString cartella_assets);

    std::optional<QString> percorso_logo(const std::string& chiave);
    // Nothing when there is no file or it does not read as an image.
    std::optional<QIcon> icona_book(const std::string& chiave);

private:
    QString cartella_book_;
    MemoriaLru<std::optional<QString>> percorsi_{128};
    MemoriaLru<std::optional<QIcon>> icone_{128};
};

// The program's icons, from the program's assets folder.
IconeBookmaker& icone_programma();

} // namespace quillmere
