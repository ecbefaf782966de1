/*
 * Finds the logo image on disk and turns it into a square pixmap with rounded corners. The lookup
 * and the drawing each have a variant that takes its input as an argument, and the shorter
 * variants supply the program's own folder and the remembered path.
 */
#include "base/logo_app.h"

#include "base/cartella_assets.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace quillmere::base {

std::optional<QString> percorso_logo_app_in(const QString& cartella_assets) {
    const QString file = QDir(cartella_assets).filePath(QStringLiteral("quillmere.png"));
    if (QFileInfo(file).isFile()) {
        return file;
    }
    return std::nullopt;
}

std::optional<QString> percorso_logo_app() {
    // A failed lookup is remembered too: a logo added later is found only after a restart.
    static const std::optional<QString> percorso = percorso_logo_app_in(cartella_assets());
    return percorso;
}

QPixmap pixmap_logo_arrotondato_da(const std::optional<QString>& percorso, int lato, int raggio) {
    if (!percorso || lato <= 0) {
        return {};
    }
    const QImage immagine(*percorso);
    if (immagine.isNull()) {
        return {};
    }
    // Expanding covers the whole square: with lato 50, a 200x100 image becomes 100x50 and is drawn
    // at x = -25, losing the same width on both sides.
    const QImage scalata =
        immagine.scaled(lato, lato, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage tela(lato, lato, QImage::Format_ARGB32_Premultiplied);
    tela.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with the canvas before fromImage
        // reads it.
        QPainter p(&tela);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(0, 0, lato, lato), raggio, raggio);
        p.setClipPath(forma);
        // Rounded down: the covering image is at least `lato` wide, so the offset is <= 0.
        p.drawImage(static_cast<int>(std::floor((lato - scalata.width()) / 2.0)),
                    static_cast<int>(std::floor((lato - scalata.height()) / 2.0)), scalata);
    }
    return QPixmap::fromImage(tela);
}

QPixmap pixmap_logo_arrotondato(int lato, int raggio) {
    return pixmap_logo_arrotondato_da(percorso_logo_app(), lato, raggio);
}

} // namespace quillmere::base
