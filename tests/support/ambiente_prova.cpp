/*
 * Builds a private folder tree and points the environment variables at it, for this process and
 * the children it starts later.
 */
#include "support/ambiente_prova.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quillmere::test {

std::unique_ptr<QTemporaryDir> isola_ambiente_di_prova() {
    auto radice = std::make_unique<QTemporaryDir>();
    if (!radice->isValid()) {
        // The environment is left unchanged here, so the caller must check isValid.
        return radice;
    }
    const QDir d(radice->path());
    for (const char* nome : {"dati", "tmp", "run"}) {
        d.mkpath(QString::fromLatin1(nome));
        // A runtime folder is expected to be open to its owner only.
        QFile::setPermissions(d.filePath(QString::fromLatin1(nome)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("LOCALAPPDATA", d.filePath(QStringLiteral("dati")).toUtf8());
    qputenv("TMPDIR", d.filePath(QStringLiteral("tmp")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", d.filePath(QStringLiteral("run")).toUtf8());
    return radice;
}

} // namespace quillmere::test
