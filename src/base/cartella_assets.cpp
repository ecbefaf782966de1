/*
 * Picks the assets folder from the build type: a development build takes a fixed path under the
 * program's files, any other build probes three folders under the executable's own in order of
 * preference.
 */
#include "base/cartella_assets.h"

#include "platform/cartelle.h"
#include "platform/tipo_build.h"

#include <QDir>
#include <QFileInfo>

namespace quillmere::base {

namespace {

QString testo_percorso(const std::filesystem::path& percorso) {
    return QString::fromStdString(percorso.string());
}

} // namespace

QString cartella_assets() {
    if (platform::tipo_build() == platform::TipoBuild::sviluppo) {
        return QDir(testo_percorso(platform::cartella_file_programma()))
            .filePath(QStringLiteral("assets"));
    }
    const QDir exe(testo_percorso(platform::cartella_eseguibile()));
    const QString runtime = exe.filePath(QStringLiteral("_internal/assets"));
    const QString risorse = exe.filePath(QStringLiteral("resources/assets"));
    const QString accanto = exe.filePath(QStringLiteral("assets"));
    // `isDir` is false for a missing path and for a plain file; the order matters when more than
    // one folder exists.
    if (QFileInfo(runtime).isDir()) {
        return runtime;
    }
    if (QFileInfo(risorse).isDir()) {
        return risorse;
    }
    if (QFileInfo(accanto).isDir()) {
        return accanto;
    }
    return risorse;
}

} // namespace quillmere::base
