#include "analysis/Support.h"

#include <QFile>
#include <QFileInfo>

#include "core/TextFile.h"

namespace quillon::analysis {

QString formatElapsed(qint64 milliseconds) {
    const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray libraryPath(const QString& path) {
    return QFile::encodeName(path);
}

int segmentText(const LexavarApi& api, const QString& path, TextEncoding encoding) {
    TextReader reader(path, encoding);
    if (reader.status() == TextReader::Status::CannotOpen) {
        // A FIFO, a device or a folder must never reach the library's own
        // open (it would wait or read garbage): it segments an empty text.
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return api.GrafAnalys("");
        return api.GrafAnalysFile(libraryPath(path).constData());
    }
    const QByteArray text = reader.readAll();
    return api.GrafAnalys(text.constData());
}

}  // namespace quillon::analysis
