#pragma once
// Result properties: where a registered result comes from. For a result
// computed from a text: the text's name, the date it was last chosen, the
// categories it is filed under and the line "Результат получен напрямую из
// обрабатываемого текста."; for a union: its history, the results it was
// united from and, recursively, theirs (so for keywords, whose operands are
// its parents); for a dispersion, the category whose texts it was computed from.
//
// Widget-free; the properties dialog and quillon-batch use the same calls.
// Every value is bound. Functions throw quillon::Error on a database failure
// (the dialog then shows "Таблица недоступна!").

#include <QString>
#include <QStringList>

namespace quillon::store {
class Store;
}

namespace quillon::properties {

inline const QString kDirectLine =
    QStringLiteral("Результат получен напрямую из обрабатываемого текста.");
// The history of a dispersion over a category (kind 14).
inline const QString kCategoryLine = QStringLiteral("Результат получен из текстов категории %1.");
// The line written before every nested walk of the history.
inline const QString kNestedMark = QStringLiteral("  ");

// The name of a result kind ("Словник" ... "Объединение списков предложений");
// empty for an unknown code.
QString TypeName(int code);

struct Properties {
    bool union_ = false;     // textId -1: the history was walked
    int typeId = 0;          // the kind as given by the caller
    QString textName;        // direct results: the source text ("" when filed nowhere)
    QString processedDate;   // direct results: ProccessedTexts.sdate as text
    QStringList categories;  // direct results: one name per filing
    QStringList history;     // the history lines
};

// The properties of the result with this id, shown as kind typeId (the kind
// of the row it was chosen from). A result whose Results row is missing reads
// as computed from a text and filed nowhere. The text name and date come from
// the filings: a text filed under no category shows neither.
Properties describe(store::Store& store, int resultId, int typeId);

// The history of a union with operands a and b: for each operand in turn a
// line of its id, two blanks and its table name, followed by the history of
// that operand when it is a union itself (its parents are not both 0 and not
// both -1); a line of two blanks goes before the lines of every nested walk.
// An operand missing from Results gives the line "  " and ends its branch. A
// result met again among its own descendants (a damaged registry) is listed
// but not walked again, and the walk stops after maxLines lines, so it always
// ends.
QStringList provenance(store::Store& store, int a, int b, int maxLines = 100000);

}  // namespace quillon::properties
