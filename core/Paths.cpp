/*
 * Resolves the library file, the data, help and user folders, letting QUILLON_LEXAVAR and
 * QUILLON_DATA_DIR override the paths derived from the program's folder. Overrides are returned
 * cleaned but otherwise as given, without any check that they exist.
 */
#include "core/Paths.h"

#include <QStandardPaths>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef QUILLON_INSTALL_LIBDIR
// The library subfolder of the install root, used when the build defines none.
#define QUILLON_INSTALL_LIBDIR "lib"
#endif

namespace quillon::paths {

namespace {

QString fromEnvironment(const char* name) {
    return QDir::cleanPath(qEnvironmentVariable(name));
}

}  // namespace

QString programDir() {
    return QCoreApplication::applicationDirPath();
}

QString lexavarLibrary() {
    if (qEnvironmentVariableIsSet("QUILLON_LEXAVAR")) {
        return fromEnvironment("QUILLON_LEXAVAR");
    }
    const QString name = QStringLiteral("libLexavar.so");
    const QDir bin(programDir());
    const QStringList candidates = {
        bin.filePath(name),
        bin.filePath(QStringLiteral("../") + QStringLiteral(QUILLON_INSTALL_LIBDIR) + u'/' + name),
        bin.filePath(QStringLiteral("../lib/") + name),
    };
    // The first existing candidate wins, tried in order: beside the program, the install libdir,
    // then ../lib. When none exists, the path beside the program is returned, so the load error
    // names that file.
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            return QDir::cleanPath(candidate);
        }
    }
    return QDir::cleanPath(candidates.front());
}

QString dataDir() {
    if (qEnvironmentVariableIsSet("QUILLON_DATA_DIR")) {
        return fromEnvironment("QUILLON_DATA_DIR");
    }
    return QDir::cleanPath(programDir() + QStringLiteral("/../share/quillon"));
}

QString helpIndex() {
    return QDir(dataDir()).filePath(QStringLiteral("help/index.html"));
}

QString userDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Quillon"));
}

}  // namespace quillon::paths
