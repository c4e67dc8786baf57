#pragma once
// The dialogs through which the main window and the panels ask the user for
// a file or a printer. The program uses the standard Qt dialogs; tests put in
// a scripted replacement (TestDoubles.h) so that nothing blocks.

#include <QString>
#include <memory>

#include "core/TextEncoding.h"

class QPrinter;
class QWidget;

namespace quillon {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // An existing file to read, offered from the current folder and filtered
    // by filter (e.g. "*.txt"); empty when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& filter) = 0;
    // A text file to read, filtered by filter, with the encoding the user
    // chose for it in the dialog (Detect unless one was picked); an empty
    // path when the user cancels.
    struct TextChoice {
        QString path;
        TextEncoding encoding = TextEncoding::Detect;
    };
    virtual TextChoice openText(QWidget* parent, const QString& filter) = 0;
    // A file to write, with presetName offered; empty when the user cancels.
    virtual QString saveFile(QWidget* parent, const QString& presetName) = 0;
    // The same, the dialog's file types limited by filters ("PNG (*.png);;SVG
    // (*.svg)"); dialogs that cannot filter offer every file.
    virtual QString saveFileOfType(QWidget* parent, const QString& presetName,
                                   const QString& filters) {
        (void)filters;
        return saveFile(parent, presetName);
    }
    // An existing folder, offered from start (or the folder used last when
    // start is empty); empty when the user cancels.
    virtual QString chooseFolder(QWidget* parent, const QString& start) = 0;
    // Lets the user choose and set up the printer; false when cancelled.
    virtual bool setupPrinter(QWidget* parent, QPrinter& printer) = 0;
};

// The standard dialogs (QFileDialog, QPrintDialog).
std::unique_ptr<FileDialogs> makeStandardFileDialogs();

}  // namespace quillon
