/*
 * Implements FileDialogs with the static QFileDialog helpers and QPrintDialog. Every file or
 * folder choice passes through the instance's lastFolder_, so each dialog opens where the previous
 * choice was made. A cancelled dialog returns an empty string and leaves lastFolder_ unchanged.
 */
#include "shell/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace quillon {

namespace {

// The dialogs open in the folder of the file chosen last (in any of them),
// for as long as the program runs.
class StandardFileDialogs : public FileDialogs {
  public:
    QString openFile(QWidget* parent, const QString& filter) override {
        return remember(
            QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть"), lastFolder_,
                                         QStringLiteral("Текстовые файлы (%1)").arg(filter)));
    }
    // The encoding is chosen with the file-type list of the dialog: one entry
    // per encoding, the first lets the reader decide.
    TextChoice openText(QWidget* parent, const QString& filter) override {
        // This order must match the order of the filter strings built below, because the index of
        // the selected filter picks the encoding.
        const TextEncoding choices[] = {TextEncoding::Detect, TextEncoding::Utf8,
                                        TextEncoding::Windows1251, TextEncoding::Koi8R,
                                        TextEncoding::Cp866};
        QStringList filters;
        for (TextEncoding e : choices) {
            // The Detect entry takes only the pattern into %1. The other entries first put the
            // encoding's name into %1, and the pattern then fills %2.
            filters << (e == TextEncoding::Detect
                            ? QStringLiteral("Текстовые файлы, кодировка определяется сама (%1)")
                            : QStringLiteral("Текстовые файлы в кодировке %1 (%2)")
                                  .arg(encodingName(e)))
                           .arg(filter);
        }
        // Preselecting the first filter makes Detect the default. The dialog writes the user's
        // pick back into selected.
        QString selected = filters.front();
        const QString path =
            remember(QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть"), lastFolder_,
                                                  filters.join(QStringLiteral(";;")), &selected));
        // Index 0 and -1 (a returned filter not in the list) both give Detect. Picking the third
        // entry (index 2) gives Windows1251.
        const qsizetype index = filters.indexOf(selected);
        return {path, index > 0 ? choices[index] : TextEncoding::Detect};
    }
    QString saveFile(QWidget* parent, const QString& presetName) override {
        return saveFileOfType(parent, presetName, QString());
    }
    QString saveFileOfType(QWidget* parent, const QString& presetName,
                           const QString& filters) override {
        return remember(QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить"),
                                                     startPath(presetName), filters));
    }
    QString chooseFolder(QWidget* parent, const QString& start) override {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Папка с текстами"), start.isEmpty() ? lastFolder_ : start);
        if (!folder.isEmpty()) {
            lastFolder_ = folder;
        }
        return folder;
    }
    bool setupPrinter(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

  private:
    // A bare preset name starts in the folder used last; a path stays as given.
    QString startPath(const QString& preset) const {
        // With lastFolder_ "/data/out", the preset "letters.frq" becomes "/data/out/letters.frq".
        // An absolute preset, or an empty lastFolder_, passes through unchanged.
        if (lastFolder_.isEmpty() || preset.isEmpty() || !QFileInfo(preset).isRelative())
            return preset;
        return QDir(lastFolder_).filePath(preset);
    }
    QString remember(const QString& chosen) {
        if (!chosen.isEmpty())
            lastFolder_ = QFileInfo(chosen).absolutePath();
        return chosen;
    }

    QString lastFolder_;
};

}  // namespace

std::unique_ptr<FileDialogs> makeStandardFileDialogs() {
    return std::make_unique<StandardFileDialogs>();
}

}  // namespace quillon
