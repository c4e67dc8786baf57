#include "shell/FileDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace quillon {

namespace {

class StandardFileDialogs : public FileDialogs {
  public:
    QString openFile(QWidget* parent, const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть"), QString(),
                                            QStringLiteral("Текстовые файлы (%1)").arg(filter));
    }
    // The encoding is chosen with the file-type list of the dialog: one entry
    // per encoding, the first lets the reader decide.
    TextChoice openText(QWidget* parent, const QString& filter) override {
        const TextEncoding choices[] = {TextEncoding::Detect, TextEncoding::Utf8,
                                        TextEncoding::Windows1251, TextEncoding::Koi8R,
                                        TextEncoding::Cp866};
        QStringList filters;
        for (TextEncoding e : choices) {
            filters << (e == TextEncoding::Detect
                            ? QStringLiteral("Текстовые файлы, кодировка определяется сама (%1)")
                            : QStringLiteral("Текстовые файлы в кодировке %1 (%2)")
                                  .arg(encodingName(e)))
                           .arg(filter);
        }
        QString selected = filters.front();
        const QString path =
            QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть"), QString(),
                                         filters.join(QStringLiteral(";;")), &selected);
        const qsizetype index = filters.indexOf(selected);
        return {path, index > 0 ? choices[index] : TextEncoding::Detect};
    }
    QString saveFile(QWidget* parent, const QString& presetName) override {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить"), presetName);
    }
    bool setupPrinter(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

}  // namespace

std::unique_ptr<FileDialogs> makeStandardFileDialogs() {
    return std::make_unique<StandardFileDialogs>();
}

}  // namespace quillon
