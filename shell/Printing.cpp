#include "shell/Printing.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>
#include <optional>

#include "core/Error.h"
#include "core/TextFile.h"
#include "shell/FileDialogs.h"

namespace quillon {

void printTextFile(QWidget* parent, FileDialogs& dialogs, const QString& path,
                   TextEncoding encoding) {
    const std::optional<QString> text = readTextHead(path, encoding);
    if (!text) {
        throw Error(QStringLiteral("Не удалось открыть файл %1 для печати.").arg(path));
    }
    QPrinter printer;
    printer.setDocName(QFileInfo(path).fileName());
    if (!dialogs.setupPrinter(parent, printer)) {
        return;
    }
    QTextDocument document;
    document.setPlainText(*text);
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        throw Error(QStringLiteral("Не удалось напечатать файл %1.").arg(path));
    }
}

}  // namespace quillon
