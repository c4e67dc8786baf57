/*
 * Turns system error codes and Qt file errors into short Russian wordings for the user.
 * systemErrorText looks an errno value up in kWordings. fileErrorText instead searches the file's
 * recorded error string for each entry's C library text, Qt translation or Qt English text. When
 * none matches, it falls back to a phrase for the QFileDevice error kind. Both functions share the
 * table, whose order decides which entry wins.
 */
#include "core/SystemErrors.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

namespace quillon {

namespace {

// An errno value, its Russian wording and, optionally, the English text Qt itself uses for it,
// which fileErrorText also searches for.
struct Wording {
    int code;
    const char* text;
    const char* qtText = nullptr;  // Qt's own text for this errno, when it has one
};

// Ordered so that a system text containing another's (rare) finds the more
// specific one first.
constexpr Wording kWordings[] = {
    {ENOENT, "файл или папка не существует", "No such file or directory"},
    {EACCES, "нет прав доступа", "Permission denied"},
    {EPERM, "операция не разрешена"},
    {ENOSPC, "на диске нет места", "No space left on device"},
    {EDQUOT, "превышена дисковая квота"},
    {EROFS, "файловая система доступна только для чтения"},
    {EISDIR, "это папка, а не файл"},
    {ENOTDIR, "часть пути не является папкой"},
    {EEXIST, "файл уже существует"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "символические ссылки образуют цикл", "Too many levels of symbolic links"},
    {EMFILE, "открыто слишком много файлов", "Too many open files"},
    {ENFILE, "открыто слишком много файлов"},
    {EFBIG, "файл слишком велик"},
    {EBUSY, "файл занят"},
    {ETXTBSY, "файл занят"},
    {EIO, "ошибка ввода-вывода"},
    {EINVAL, "недопустимое имя или операция"},
};

// Wording by Qt's error kind, used only when the error string names no errno in the table.
// UnspecifiedError and any unlisted value fall through to a general input-output error.
QString kindOf(QFileDevice::FileError error) {
    switch (error) {
        case QFileDevice::NoError:
            return {};
        case QFileDevice::ReadError:
            return QStringLiteral("ошибка чтения");
        case QFileDevice::WriteError:
            return QStringLiteral("ошибка записи");
        case QFileDevice::FatalError:
            return QStringLiteral("неустранимая ошибка");
        case QFileDevice::ResourceError:
            return QStringLiteral("не хватает ресурсов (место на диске, память)");
        case QFileDevice::OpenError:
            return QStringLiteral("не удалось открыть файл");
        case QFileDevice::AbortError:
            return QStringLiteral("операция прервана");
        case QFileDevice::TimeOutError:
            return QStringLiteral("истекло время ожидания");
        case QFileDevice::RemoveError:
            return QStringLiteral("не удалось удалить файл");
        case QFileDevice::RenameError:
            return QStringLiteral("не удалось переименовать файл");
        case QFileDevice::PositionError:
            return QStringLiteral("ошибка позиционирования в файле");
        case QFileDevice::ResizeError:
            return QStringLiteral("не удалось изменить размер файла");
        case QFileDevice::PermissionsError:
            return QStringLiteral("не удалось изменить права доступа");
        case QFileDevice::CopyError:
            return QStringLiteral("не удалось скопировать файл");
        case QFileDevice::UnspecifiedError:
            break;
    }
    return QStringLiteral("ошибка ввода-вывода");
}

}  // namespace

// Returns the first entry with a matching code. An unknown code keeps its number: 1234 gives
// "ошибка ввода-вывода (код 1234)".
QString systemErrorText(int errnoValue) {
    for (const Wording& w : kWordings) {
        if (w.code == errnoValue) {
            return QString::fromUtf8(w.text);
        }
    }
    return QStringLiteral("ошибка ввода-вывода (код %1)").arg(errnoValue);
}

QString fileErrorText(const QFileDevice& file) {
    if (file.error() == QFileDevice::NoError) {
        return {};
    }
    // Qt puts the text for errno into the error string: for a few values its
    // own (translated when Qt's translations are installed), otherwise the C
    // library's (in the language strerror gives).
    const QString recorded = file.errorString();
    // Matches by case-insensitive containment. An empty text never matches, so an entry whose
    // strerror or translation comes back empty cannot match every string.
    const auto mentions = [&recorded](const QString& text) {
        return !text.isEmpty() && recorded.contains(text, Qt::CaseInsensitive);
    };
    for (const Wording& w : kWordings) {
        // Three texts are tried per entry: strerror decoded from the local 8-bit encoding, Qt's
        // translation in the QIODevice context, and Qt's English text. The recorded string may be
        // in any of these, depending on the installed translations and the C locale.
        if (mentions(QString::fromLocal8Bit(std::strerror(w.code))) ||
            (w.qtText && (mentions(QCoreApplication::translate("QIODevice", w.qtText)) ||
                          mentions(QString::fromLatin1(w.qtText))))) {
            return QString::fromUtf8(w.text);
        }
    }
    return kindOf(file.error());
}

}  // namespace quillon
