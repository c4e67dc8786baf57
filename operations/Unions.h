#pragma once
// Operations on results: the union of two vocabularies by words, the union of
// two vocabularies with parts of speech, and the union of two sentence lists.
// A union is a table of its own (union1_, union2_ or union3_ + the kind name
// of the first operand + "_" + both operand ids), filled with the distinct
// rows of both operands as the database's set union finds them, numbered from
// 0 in the order SQLite returns them (by the text's bytes, then by the type;
// the same order is kept on any database), and registered in Results with
// text id -1, both operands as parents and operation 1.
//
// Everything here is widget-free: the operations dialog and quillon-batch run
// the same functions. Every value is bound; operand table names come from
// Results and are checked to be plain identifiers (blanks around them
// removed) before they go into statement text.
//
// Errors: functions taking a Store throw quillon::Error with the database's
// message on a database failure, and with the file's name and the system's
// reason when an output file cannot be written. A union runs in one write
// transaction: when it fails, neither its table nor its registration nor any
// of its rows are left behind.
//
// Threads: a Store and everything done with it belong to one thread.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "core/CommandSink.h"
#include "core/Session.h"

namespace quillon::store {
class Store;
}

namespace quillon::unions {

enum class Operation {
    Words,  // "Объединить" for vocabularies, parts of speech not taken into account
    WordsWithTypes,  // "Объединить" for vocabularies with "с учетом частей речи"
    Sentences,  // "Объединить" for sentence lists
};

inline const QString kRefusal = QStringLiteral("Для выбранных результатов операция недопустима!");
inline const QString kFileCreated = QStringLiteral("Файл успешно создан!");
inline const QString kTableUnavailable = QStringLiteral("Таблица недоступна!");

// The kind name used in union table names: "words_all", "words_network",
// "sentences" for the kinds 0, 1, 2; empty for any other kind.
QString KindName(int typeId);

// "union1_", "union2_", "union3_".
QString tablePrefix(Operation op);
// The result kind a union is registered under: 8, 9, 10.
int resultKind(Operation op);
// The column list of the union table, as for CREATE TABLE.
QString columnList(Operation op);
// The united columns, in order: word; word, type; sentence.
QStringList unitedColumns(Operation op);
// The operation that writes tables of this name, judged by its prefix.
std::optional<Operation> operationOfTable(const QString& table);

// prefix + KindName(first.typeId) + "_" + first.id + "_" + second.id.
QString unionTableName(Operation op, const Result& first, const Result& second);

// True when the operation may unite these two kinds: vocabularies (0, 1) with
// vocabularies or word unions (0, 1, 8, 9), except a union by words (8) as the
// second operand of the union with parts of speech, whose table has no type
// column; sentence lists (2) with sentence lists or sentence unions (2, 10).
bool admissible(Operation op, int firstType, int secondType);

// A result table name as registered in Results (CHAR columns may pad it with
// blanks) made ready for statement text: blanks around it removed, then
// checked. Throws Error unless the rest is a plain identifier.
QString checkedTableName(const QString& registeredName);

// The row of Results with this id, or nothing when there is none (or no
// Results table at all).
std::optional<Result> findResult(store::Store& store, int id);

// One row of the candidate grid: a registered result that may be chosen as
// the second operand.
struct Candidate {
    int id = 0;
    QString name;
    int typeId = 0;
};

// A statement with its values, to be run as is (or given to a query model).
struct Statement {
    QString sql;
    QVariantList values;
};

// The candidates offered for a first operand of this kind: every vocabulary
// and word union for 0 and 1, every sentence list and sentence union for 2,
// the results of the same kind otherwise; from all texts, by the database's
// order. Columns id, name, typeId.
Statement candidateStatement(int firstType);
// What the candidate grid shows after a union: as candidateStatement for the
// first operand's group, except that after the union with parts of speech it
// lists only network vocabularies (kind 1).
Statement candidateStatementAfter(Operation op);
std::vector<Candidate> candidates(store::Store& store, const Statement& statement);

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};
// The background of a candidate row of this kind while the first operand is
// of firstType: for a vocabulary, words_all red, words_network blue, word
// unions green, unions with parts of speech white; for a sentence list,
// sentence lists blue and sentence unions white; nothing otherwise.
std::optional<Rgb> candidateColour(int firstType, int rowType);

struct UnionOutcome {
    bool refused = false;     // not admissible: nothing was read or written
    QString table;            // the union table (empty when refused)
    int resultId = 0;         // its Results id
    bool registered = false;  // this union added the Results row
    int rows = 0;             // rows stored, numbered 0 .. rows - 1
};

// Unites the operands. When the pair is not admissible returns refused and
// touches nothing. Otherwise empties the union table when it exists and
// creates it when it does not, registers it unless a Results row with its name
// and both parents exists (a repeated union of the same operands refills its
// table without a second registration), and stores the union's rows with the
// ids 0, 1, 2, ... Reports progress to the sink (status line, progress bar).
// Throws Error when an operand's name is not a plain identifier or on any
// database failure (a registered operand table that no longer exists, for
// one); nothing of the union stays then.
UnionOutcome unite(store::Store& store, Operation op, const Result& first, const Result& second,
                   CommandSink& sink);

// The rows of a union table in their order (by id), each as the texts of the
// united columns (an integer in decimal).
std::vector<QStringList> unionRows(store::Store& store, Operation op, const QString& table);

// The lines of a sentence-list union as the dialog shows them: the row number
// from 0, two blanks, the sentence.
QStringList sentenceLines(store::Store& store, const QString& table);

// The statement that shows a union table's united columns in their order.
QString unionStatement(Operation op, const QString& table);

// The lines of a sentence list or sentence union table as an operand is
// shown: the row's id, two blanks, its sentence, in the table's order.
QStringList sentenceTableLines(store::Store& store, const QString& table);

// COUNT(*) of a registered table (its name checked as checkedTableName).
int rowCount(store::Store& store, const QString& table);

// The file "Вывод в файл" writes: the output base (the save path without its
// last six characters, that is without "_3.frq"; empty for a shorter path)
// followed by the union table name and ".unn".
QString unionFilePath(const QString& savePath, const QString& table);

// A file in the system's temporary folder through which a union is printed.
QString printFilePath();

enum class LineStyle {
    Numbered,  // "Вывод в файл": before every field the row number and two blanks
    RowLine,   // "Печать": each field followed by two blanks, no number
};

// Writes the union table's rows, in order, to the file at path (replaced),
// in Windows-1251 with CR LF line ends: for row i = 0, 1, ... and every
// united column, in Numbered style i, two blanks, the field, two blanks; in
// RowLine style the field and two blanks. Returns the number of rows.
// Throws Error naming the file and the system's reason when the file cannot
// be created or written, or on a database failure.
int writeUnion(store::Store& store, Operation op, const QString& table, const QString& path,
               LineStyle style, CommandSink& sink);

}  // namespace quillon::unions
