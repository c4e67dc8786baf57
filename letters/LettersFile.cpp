/*
 * Encodes area lines as Windows-1251 text with CRLF line ends and writes them to a file through
 * QSaveFile, turning every failure into an Error that names the path.
 */
#include "LettersFile.h"

#include <QSaveFile>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"

namespace quillon::letters {

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

QByteArray lettersFileBytes(const QStringList& message, const QStringList& output) {
    QByteArray bytes;
    for (const QString& line : message)
        bytes += toCp1251(line) + kLineEnd;
    // The last message line already ends in CRLF, so two more leave two empty lines before the
    // table: message "A" and output "B" give "A\r\n\r\n\r\nB\r\n".
    bytes += kLineEnd + kLineEnd;
    for (const QString& line : output)
        bytes += toCp1251(line) + kLineEnd;
    return bytes;
}

QByteArray areaTextBytes(const QStringList& output) {
    QByteArray bytes;
    // Lines are joined by CRLF and one more CRLF ends the last; an empty list gives just "\r\n".
    for (qsizetype i = 0; i < output.size(); ++i) {
        if (i > 0)
            bytes += kLineEnd;
        bytes += toCp1251(output[i]);
    }
    return bytes + kLineEnd;
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    auto fail = [&](const QString& reason) {
        throw Error(
            QStringLiteral("Не удалось записать файл: ") + path +
            (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")")));
    };
    if (path.isEmpty())
        fail(QStringLiteral("не выбран путь для сохранения"));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit; the fallback lets it
    // write the target directly where that temporary file cannot be used.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        fail(fileErrorText(file));
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, and cancelling makes sure the partial bytes
        // never replace the target.
        const QString reason = fileErrorText(file);
        file.cancelWriting();
        fail(reason);
    }
    // Only a successful commit replaces the target file.
    if (!file.commit())
        fail(fileErrorText(file));
}

}  // namespace quillon::letters
