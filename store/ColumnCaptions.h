#pragma once
// The words a grid shows for the schema's columns and codes.
//
// Pure functions; safe on any thread.

#include <QString>

namespace quillon::store {

// What a linguist reads above a grid column: the Russian caption of a column
// of the schema's tables ("friquency" -> "Частота", "mi" -> "MI"), matched
// without regard to case; a dispersion table's f_ + text id reads "Частота в
// тексте" and the id; a name the schema does not use is returned as it is.
QString columnCaption(const QString& column);

// The name a part-of-speech type code is written out as ("существительное"),
// after the dictionary's table of codes; "код N" for a code it does not use.
QString partOfSpeechTitle(int typeCode);

}  // namespace quillon::store
