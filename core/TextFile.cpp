#include "core/TextFile.h"

#include <sys/stat.h>

#include <QFile>

#include "core/Cp1251.h"

namespace quillon {

std::optional<QString> readTextHead(const QString& path, qint64 limit) {
    QFile file(path);
    if (!textFileProblem(path).isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return fromCp1251(bytes);
}

QString textFileProblem(const QString& path) {
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return QStringLiteral("файл %1 не найден").arg(path);
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("%1 - это папка, а не файл текста").arg(path);
    }
    if (!S_ISREG(status.st_mode)) {
        return QStringLiteral("%1 - не обычный файл (устройство, канал или сокет)").arg(path);
    }
    if (status.st_size > kMaxTextBytes) {
        return QStringLiteral("файл %1 слишком велик: %2 байт (не более %3)")
            .arg(path)
            .arg(static_cast<qint64>(status.st_size))
            .arg(kMaxTextBytes);
    }
    return {};
}

}  // namespace quillon
