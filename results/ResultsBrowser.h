#pragma once
// The Results mode without its widgets: the walk from a category to its texts,
// from a text to its registered results, and from a result to what is shown of
// it. The panel shows the lists and tables below in store::RowsModel grids
// (each read finished before it returns) and shows what chooseResult returns.
//
// Every value is bound; a table name read from Results goes into statement
// text only after its trailing (and leading) blanks are trimmed and it has been
// checked to be a plain identifier.
//
// Ownership and lifetime: the browser refers to the store and the session it
// is given, which must outlive it. It keeps the name of the table shown last.
// One thread (the one that owns the store's connection).
//
// Errors: every function throws quillon::Error on a database error with the
// driver's message; a registered table that no longer exists gives the Error
// "Таблица недоступна!" (message kTableUnavailable). Nothing is changed by a
// function that throws, except as its comment says.

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "core/Session.h"

namespace quillon::store {
class Store;
class RowsModel;
}  // namespace quillon::store

namespace quillon::browse {

inline constexpr char kTableUnavailable[] = "Таблица недоступна!";

// The row of the category list that stands for the texts filed under no
// category: its id and its name.
inline constexpr int kUnfiled = 0;
inline constexpr char kUnfiledName[] = "Без раздела";

// What the result grid click shows.
struct ShownResult {
    QString table;           // the checked table name
    bool sentences = false;  // kind 2: shown as lines, not in the grid
    qint64 rows = 0;         // COUNT(*) of the table
    QStringList lines;       // sentences only: "id  sentence" in id order
};

// "Всего записей: N".
QString recordCountText(qint64 rows);

// The table name of a result: name with blanks around it removed. Throws Error
// unless it is a plain identifier, and Error(kTableUnavailable) when no such
// table exists.
QString checkedTable(store::Store& store, const QString& name);

// Points the grid model at a checked table and reads its first rows (the
// model reads the rest as the view scrolls); rows are in id order. Rows are
// deleted with RowsModel::deleteRows. Throws Error when the table cannot be
// read.
void showTable(store::RowsModel& model, store::Store& store, const QString& table);

class ResultsBrowser {
  public:
    ResultsBrowser(store::Store& store, Session& session);

    // Every column of Categories (id, name, sdate, description), by id.
    // Creates Categories and Connect when they are missing, so that a fresh
    // database shows an empty list. The list on show (showCategories) ends
    // with a row kUnfiled, kUnfiledName when a text is filed under no
    // category.
    QSqlQuery categoriesQuery();
    void showCategories(store::RowsModel& model);

    // The id of the first category with this name; 0 when there is none.
    int categoryId(const QString& name);
    // The text names filed under the category, one row per filing (column
    // "name"); for kUnfiled the texts filed under no category, by id.
    QSqlQuery textsQuery(int categoryId);
    void showTexts(store::RowsModel& model, int categoryId);

    // A click in the text grid: makes the named text the session's current
    // text (id 0 when the name is unknown), refills the session's browsed
    // results with the text's registered results in the database's order and
    // returns the text id.
    int chooseText(const QString& name);
    // The names of the text's results (column "name"), in the same order.
    QSqlQuery resultNamesQuery(int textId);
    // The same results on show: columns typeId (the grid writes the kind's
    // name) and result_table (the name).
    void showResultNames(store::RowsModel& model, int textId);

    // A click in the result grid on the given name: the table (the name
    // trimmed) is checked and counted, for a sentence list its lines are read,
    // and the browsed result of exactly that name (if any) becomes the
    // session's open result. When the table is unavailable nothing changes:
    // the open result and the shown table stay as they were.
    ShownResult chooseResult(const QString& clickedName);

    // The table shown last (empty before the first result was chosen).
    const QString& shownTable() const { return shownTable_; }

    // The file "Печать" writes before printing: the export file of the open
    // result's kind when a save path has been chosen, otherwise a file named
    // after the shown table in the system's temporary folder.
    QString printFile() const;

  private:
    void ensureCategoryTables();
    QString textsSql(int categoryId) const;

    store::Store& store_;
    Session& session_;
    QString shownTable_;
};

}  // namespace quillon::browse
