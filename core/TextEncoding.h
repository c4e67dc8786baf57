#pragma once
// The encodings a text file may come in. Everything past the text reader
// (TextFile.h) works on Windows-1251 bytes; the reader converts to it.

#include <QString>
#include <optional>

namespace quillon {

enum class TextEncoding {
    Detect,  // let the reader decide from the bytes
    Utf8,
    Windows1251,
    Koi8R,
    Cp866,
};

// The name the user sees: "UTF-8", "Windows-1251", "KOI8-R", "CP866";
// "автоопределение" for Detect.
QString encodingName(TextEncoding encoding);

// The encoding of a name as a user types it (case and the dash ignored):
// utf-8, utf8, windows-1251, cp1251, koi8-r, koi8r, cp866, ibm866, auto.
// Nothing for any other name.
std::optional<TextEncoding> encodingFromName(const QString& name);

}  // namespace quillon
