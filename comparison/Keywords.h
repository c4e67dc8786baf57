#pragma once
// Keywords: which words of a study vocabulary (result A) are unusually
// frequent, or unusually rare, against a reference vocabulary (result B).
//
// Operands are vocabularies (kinds 0, 1) or unions of vocabularies (8, 9) of
// any text. A union keeps no frequencies of its own: its frequencies are the
// sums over the distinct vocabularies it was united from (followed through
// the registered parents). Words are compared by normal form and part of
// speech when every vocabulary behind both operands is a full one (kind 0);
// otherwise by normal form alone, the type shown being that of the form's most
// frequent entry. The sizes nA and nB are the sums of all frequencies of each
// side (with the readings chosen in context, the word units counted).
//
// Every word of A and of B gets a row of keywords_ + A id + "_" + B id with
// fa, fb, na, nb and the figures of comparison/Statistics.h (signed G², %DIFF,
// Log Ratio with 0.5 for a zero count, p); rows are numbered from 1 by G²
// descending (the key words first, the negative key words last; equal G² by
// the word's bytes, then by type). The table is registered as kind 13
// "Ключевые слова" with A and B as its parents (text id -1, operation 1), once:
// a repeated computation replaces the rows and keeps the registration.
//
// Errors: Error with the database's message, or naming the operand whose
// vocabulary cannot be read; a failed computation leaves the previous table
// and its registration as they were.

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

#include "core/CommandSink.h"
#include "core/Session.h"

namespace quillon::store {
class Store;
}

namespace quillon::keywords {

inline const QString kRefusal = QStringLiteral(
    "Ключевые слова вычисляются только для двух словников или объединений словников!");

// True for a vocabulary or a union of vocabularies (kinds 0, 1, 8, 9).
bool admissibleKind(int typeId);
bool admissible(int firstType, int secondType);

// "keywords_" + A id + "_" + B id.
QString tableName(const Result& study, const Result& reference);

struct Outcome {
    bool refused = false;  // an operand of another kind: nothing was read or written
    QString table;
    int resultId = 0;
    bool registered = false;  // this computation added the Results row
    int rows = 0;
    qint64 studySize = 0;
    qint64 referenceSize = 0;
};

Outcome compute(store::Store& store, const Result& study, const Result& reference,
                CommandSink& sink);

struct Row {
    QString word;
    int type = 0;
    qint64 fa = 0, fb = 0, na = 0, nb = 0;
    double g2 = 0, percentDiff = 0, logRatio = 0, p = 1;
};

// Which stored rows to show. p: keep rows with p below or equal to the
// threshold (divided by the number of rows of the table with bonferroni);
// minStudy: keep rows with fa at least this; type: only this part of speech.
struct Filter {
    qint64 minStudy = 0;
    double p = 1.0;
    bool bonferroni = false;
    std::optional<int> type;
};

// The p thresholds the dialog offers.
inline constexpr double kThresholds[] = {0.05, 0.01, 0.001};

// The statement of the filtered rows in their order, columns word, type, fa,
// fb, na, nb, g2, pdiff, logratio, p (for a grid); the table name checked.
struct Statement {
    QString sql;
    QVariantList values;
};
Statement filtered(store::Store& store, const QString& table, const Filter& filter);

// The rows of a keywords table in their order, filtered.
std::vector<Row> read(store::Store& store, const QString& table, const Filter& filter = {});

// The parts of speech (type codes) of a keywords table, ascending.
std::vector<int> types(store::Store& store, const QString& table);

// The file "Вывод в файл" writes: the output base (the save path without its
// last six characters, "_3.frq") followed by the table name and ".kwd".
QString filePath(const QString& savePath, const QString& table);

// Writes the filtered rows to path (replaced) as row lines in Windows-1251
// with CR LF: each field of the statement's columns followed by two blanks,
// figures with a point and up to 15 significant digits. Returns the rows
// written. Throws Error naming the file and the system's reason, or on a
// database failure.
int writeRows(store::Store& store, const QString& table, const Filter& filter, const QString& path,
              CommandSink& sink);

}  // namespace quillon::keywords
