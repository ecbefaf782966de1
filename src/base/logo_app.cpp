#include "base/logo_app.h"

#include "platform/tipo_build.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace quillmere::base {

std::optional<QString> percorso_logo_app() {
    static const std::optional<QString> percorso = []() -> std::optional<QString> {
        const QDir cartella(
            QString::fromStdString((platform::cartella_file_programma() / "assets").string()));
        const QString file = cartella.filePath(QStringLiteral("quillmere.png"));
        if (QFileInfo(file).isFile()) {
            return file;
        }
        return std::nullopt;
    }();
    return percorso;
}

QPixmap logo_arrotondato(int lato, int raggio) {
    const auto percorso = percorso_logo_app();
    if (!percorso || lato <= 0) {
        return {};
    }
    const QImage immagine(*percorso);
    if (immagine.isNull()) {
        return {};
    }
    const QImage scalata =
        immagine.scaled(lato, lato, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap risultato(lato, lato);
    risultato.fill(Qt::transparent);
    QPainter p(&risultato);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath forma;
    forma.addRoundedRect(0, 0, lato, lato, raggio, raggio);
    p.setClipPath(forma);
    p.drawImage((lato - scalata.width()) / 2, (lato - scalata.height()) / 2, scalata);
    p.end();
    return risultato;
}

} // namespace quillmere::base
