#pragma once
// The texts a concordance or an n-gram count runs over: one processed text by
// its name, or every text filed under a category (by any user), each with its
// token index (tokens_ + text id, built by "Полный анализ" with the box
// "Индекс словоупотреблений" or quillon-batch analyse --tokens).
//
// Errors: an unknown text or category, a category without texts and a
// database failure throw quillon::Error with a message for the user.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "store/Store.h"

class QIODevice;

namespace quillon::concordance {

struct Text {
    int id = 0;
    QString name;  // the file name, trimmed
};

// The text registered under this name (blanks around it ignored).
Text textByName(store::Store& store, const QString& name);
// The texts filed under the category of this name, by id.
std::vector<Text> textsOfCategory(store::Store& store, const QString& category);
// The names of every category, by id.
QStringList categoryNames(store::Store& store);

// "tokens_" + the text id.
QString tokensTable(int textId);
// Whether the text has a stored token index.
bool hasTokenIndex(store::Store& store, int textId);
// Throws Error naming the texts of the list that have no token index (and
// how to make one); does nothing when every text has one.
void requireTokenIndex(store::Store& store, const std::vector<Text>& texts);

// The two export formats of the concordance and the n-grams.
enum class Format { Csv, Rows };
// The format a save path asks for: CSV for a name ending in ".csv", else row
// lines.
Format formatOfPath(const QString& path);
// Writes the file at path (replaced only once write has finished, so a failure
// leaves an earlier file as it was); throws Error naming the file and the
// reason.
void writeFile(const QString& path, const std::function<void(QIODevice&)>& write);

}  // namespace quillon::concordance
