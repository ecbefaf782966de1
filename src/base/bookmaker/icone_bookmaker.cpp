#include "base/bookmaker/icone_bookmaker.h"

#include "base/cartella_assets.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace quillmere {

IconeBookmaker::IconeBookmaker(QString cartella_assets)
    : cartella_book_(QDir(cartella_assets).filePath(QStringLiteral("bookmakers"))) {}

std::optional<QString> IconeBookmaker::percorso_logo(const std::string& chiave) {
    if (chiave.empty()) {
        return std::nullopt;
    }
    if (const auto* noto = percorsi_.trova(chiave)) {
        return *noto;
    }
    std::optional<QString> trovato;
    const QDir cartella(cartella_book_);
    // A key is a file name, never a path.
    const bool chiave_sicura = chiave.find('/') == std::string::npos &&
                               chiave.find('\\') == std::string::npos && chiave != "." &&
                               chiave != "..";
    if (chiave_sicura && cartella.exists()) {
        for (const char* ext : {".png", ".svg", ".webp", ".jpg", ".jpeg"}) {
            const QString p =
                cartella.filePath(QString::fromStdString(chiave) + QLatin1String(ext));
            if (QFileInfo(p).isFile()) {
                trovato = p;
                break;
            }
        }
    }
    percorsi_.metti(chiave, trovato);
    return trovato;
}

std::optional<QIcon> IconeBookmaker::icona_book(const std::string& chiave) {
    if (const auto* nota = icone_.trova(chiave)) {
        return *nota;
    }
    std::optional<QIcon> icona;
    if (const auto percorso = percorso_logo(chiave)) {
        QImage img(*percorso);
        if (!img.isNull()) {
            if (img.height() > ICON_HEIGHT_PX) {
                img = img.scaledToHeight(ICON_HEIGHT_PX, Qt::SmoothTransformation);
            }
            icona = QIcon(QPixmap::fromImage(img));
        }
    }
    icone_.metti(chiave, icona);
    return icona;
}

IconeBookmaker& icone_programma() {
    static IconeBookmaker icone(base::cartella_assets());
    return icone;
}

} // namespace quillmere
