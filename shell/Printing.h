#pragma once
// Printing a text file: the one way every "Печать" of the program prints.

#include <QString>

#include "core/TextEncoding.h"

class QWidget;

namespace quillon {

class FileDialogs;

// Reads the text file at path in encoding (as the program reads texts:
// TextFile.h), lets the user choose the printer through dialogs and prints it
// as plain text. Returns quietly when the user cancels the printer dialog.
// Throws Error when the file cannot be read or printing fails.
void printTextFile(QWidget* parent, FileDialogs& dialogs, const QString& path,
                   TextEncoding encoding = TextEncoding::Detect);

}  // namespace quillon
