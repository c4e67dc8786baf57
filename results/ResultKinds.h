#pragma once
// What every view and export of a result shares: the name of a result kind and
// the row line, the text form of one table row in exported files.
//
// A row line is, for each field of the row in column order, the field's text
// followed by two blanks; the file puts CR LF after it. A field's text is the
// value as the data layer gives it: an integer in decimal, a floating value in
// the general format (up to 15 significant digits) with the decimal separator
// of the locale, a text as stored (trailing blanks kept), NULL as an empty text.
//
// Pure functions of their arguments; safe on any thread.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace quillon::browse {

// The display name of a result kind ("Словник", "Сеть", ...); empty for an
// unknown code.
QString TypeName(int kind);

// The text of one field as the row line writes it.
QString fieldText(const QVariant& value, const QLocale& locale = QLocale::system());

// Appends the field's text and the two blanks that follow it.
void appendField(QString& line, const QVariant& value, const QLocale& locale = QLocale::system());

// The line break every exported line ends with.
inline constexpr char kLineBreak[] = "\r\n";

}  // namespace quillon::browse
