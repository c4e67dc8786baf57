/*
 * Looks up a result kind's export file name in the session, with a fixed file in the temporary
 * folder for kinds outside 0..9.
 */
#include "core/Session.h"

#include <QDir>

namespace quillon {

QString Session::OutputFileForType(int kind) const {
    if (kind >= 0 && kind < static_cast<int>(exportFile.size())) {
        return exportFile[static_cast<size_t>(kind)];
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("1.txt"));
}

}  // namespace quillon
