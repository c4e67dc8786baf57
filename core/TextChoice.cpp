/*
 * Validates the path, probes it with a read-only open, then lets TextReader scan the whole file;
 * the session fields are written only after every check passes, so any thrown Error leaves the
 * session untouched.
 */
#include "core/TextChoice.h"

#include <QFile>
#include <QFileInfo>

#include "core/Error.h"
#include "core/SystemErrors.h"
#include "core/TextFile.h"

namespace quillon {

void chooseTextFile(Session& session, const QString& path, TextEncoding encoding) {
    const QFileInfo text(path);
    if (const QString problem = textFileProblem(path); !problem.isEmpty()) {
        throw Error(QStringLiteral("не удается открыть текст: ") + problem);
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("не удается открыть текст ") + path +
                    (text.isDir()
                         ? QStringLiteral(" (это папка)")
                         : QStringLiteral(" (") + fileErrorText(probe) + QLatin1Char(')')));
    }
    const TextReader reader(path, encoding);
    // Throws the reason the scan recorded when the file could not be opened or is not text.
    reader.requireText();
    session.textEncoding = reader.encoding();
    session.textPath = text.absoluteFilePath();
    session.textFileName = text.fileName();
}

}  // namespace quillon
