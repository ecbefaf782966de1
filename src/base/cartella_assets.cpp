#include "base/cartella_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmere::base {

QString cartella_assets() {
    const QString exe =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    QFile marcatore(exe + QStringLiteral("/.quillmere-sviluppo"));
    if (marcatore.open(QIODevice::ReadOnly)) {
        const QString radice = QString::fromUtf8(marcatore.readLine()).trimmed();
        if (!radice.isEmpty()) {
            return QDir(radice).filePath(QStringLiteral("assets"));
        }
    }
    const QString risorse = QDir(exe).filePath(QStringLiteral("resources/assets"));
    const QString accanto = QDir(exe).filePath(QStringLiteral("assets"));
    if (QFileInfo(risorse).isDir()) {
        return risorse;
    }
    if (QFileInfo(accanto).isDir()) {
        return accanto;
    }
    return risorse;
}

} // namespace quillmere::base
