/*
 * Prints a text file as plain text. The text is read with readTextHead, and a failed read becomes
 * an Error that names the reason. Only readable text reaches the printer dialog and QTextDocument
 * printing.
 */
#include "shell/Printing.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>
#include <optional>

#include "core/Error.h"
#include "core/SystemErrors.h"
#include "core/TextFile.h"
#include "shell/FileDialogs.h"

namespace quillon {

void printTextFile(QWidget* parent, FileDialogs& dialogs, const QString& path,
                   TextEncoding encoding) {
    const std::optional<QString> text = readTextHead(path, encoding);
    if (!text) {
        QFile file(path);
        // The reason is checked in order: a folder first, then a file that opens but cannot be
        // read, then the open error's own text.
        const QString reason = QFileInfo(path).isDir() ? QStringLiteral("это папка, а не файл")
                               : file.open(QIODevice::ReadOnly) ? QStringLiteral("ошибка чтения")
                                                                : fileErrorText(file);
        throw Error(QStringLiteral("Не удалось открыть файл %1 для печати: %2.").arg(path, reason));
    }
    QPrinter printer;
    printer.setDocName(QFileInfo(path).fileName());
    if (!dialogs.setupPrinter(parent, printer)) {
        return;
    }
    QTextDocument document;
    document.setPlainText(*text);
    document.print(&printer);
    // QTextDocument::print returns nothing, so a failure shows only in the printer's state.
    if (printer.printerState() == QPrinter::Error) {
        throw Error(QStringLiteral("Не удалось напечатать файл %1.").arg(path));
    }
}

}  // namespace quillon
