/*
 * Runs the queries behind the Results walk over Categories, Connect, ProccessedTexts and Results.
 * Each list is available both as a scrollable QSqlQuery and as a RowsModel query built from the
 * same SQL text. chooseText and chooseResult write the session's current text, browsed results and
 * open result, which printFile and the export buttons read later. chooseResult also keeps the
 * table name that shownTable returns.
 */
#include "results/ResultsBrowser.h"

#include <QDir>
#include <algorithm>
#include <functional>

#include "core/Error.h"
#include "results/Categories.h"
#include "store/DatabaseError.h"
#include "store/RowsModel.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::browse {

QString recordCountText(qint64 rows) {
    return QStringLiteral("Всего записей: ") + QString::number(rows);
}

// Trims before checking, so a registered name "t1  " becomes t1. requireIdentifier throws first,
// so only a plain name reaches tableExists.
QString checkedTable(store::Store& store, const QString& name) {
    const QString table = name.trimmed();
    store::Store::requireIdentifier(table);
    if (!store.tableExists(table)) {
        throw Error(QString::fromUtf8(kTableUnavailable));
    }
    return table;
}

void showTable(store::RowsModel& model, store::Store& store, const QString& table) {
    model.setTable(store, table);
}

ResultsBrowser::ResultsBrowser(store::Store& store, Session& session)
    : store_(store), session_(session) {}

namespace {

const QString kCategoriesSql =
    QStringLiteral("SELECT id, name, sdate, description FROM Categories ORDER BY id;");

// Every category, and after them the row of the texts filed under none (only
// when there is such a text).
QString categoryListSql(const store::Store& store) {
    // DISTINCT folds the one row per unfiled text into a single row of constants. The listed
    // column (1 for that row, 0 for real categories) puts it last, although its id 0 is below
    // theirs. The NULL casts give it column types for sdate and description.
    const QString connect = store.quoted(QStringLiteral("Connect"));
    return QStringLiteral(
               "SELECT id, name, sdate, description FROM ("
               "SELECT id, name, sdate, description, 0 AS listed FROM Categories "
               "UNION ALL SELECT DISTINCT %1, '%2', CAST(NULL AS DATE), "
               "CAST(NULL AS CHAR(200)), 1 FROM ProccessedTexts WHERE NOT EXISTS "
               "(SELECT 1 FROM %3 WHERE %3.textId=ProccessedTexts.id)) AS categories "
               "ORDER BY listed, id;")
        .arg(QString::number(kUnfiled), QString::fromUtf8(kUnfiledName), connect);
}
const QString kResultNamesSql =
    QStringLiteral("SELECT name FROM Results WHERE textId=? ORDER BY id;");
// The list on show: the kind (written out by the grid) beside the table name.
const QString kResultListSql =
    QStringLiteral("SELECT typeId, name AS result_table FROM Results WHERE textId=? ORDER BY id;");

}  // namespace

// ProccessedTexts must exist before the category list is read, since the unfiled row's query
// selects from it even when Categories is empty.
void ResultsBrowser::ensureCategoryTables() {
    store_.createTableIfMissing(store::schema::kProccessedTexts,
                                store::schema::kProccessedTextsColumns);
    store_.ensureRegistry();
    categories::ensureTables(store_);
}

QSqlQuery ResultsBrowser::categoriesQuery() {
    ensureCategoryTables();
    return store_.scrollable(kCategoriesSql);
}

void ResultsBrowser::showCategories(store::RowsModel& model) {
    ensureCategoryTables();
    model.setQuery(store_, categoryListSql(store_));
}

// A missing table answers 0 without creating it; 0 is also the id of the kUnfiled row.
int ResultsBrowser::categoryId(const QString& name) {
    if (!store_.tableExists(QStringLiteral("Categories"))) {
        return 0;
    }
    return store_.queryInt(QStringLiteral("SELECT id FROM Categories WHERE name=?;"), {name});
}

// The filed form has one ? for the category and no ORDER BY; the unfiled form has no parameter.
// textsQuery and showTexts bind parameters to match. A text filed by two users is listed twice.
QString ResultsBrowser::textsSql(int categoryId) const {
    const QString connect = store_.quoted(QStringLiteral("Connect"));
    if (categoryId == kUnfiled) {
        return QStringLiteral("SELECT name FROM ProccessedTexts WHERE NOT EXISTS (SELECT 1 FROM ") +
               connect + QStringLiteral(" WHERE ") + connect +
               QStringLiteral(".textId=ProccessedTexts.id) ORDER BY id;");
    }
    return QStringLiteral("SELECT ProccessedTexts.name FROM ") + connect +
           QStringLiteral(", ProccessedTexts WHERE ") + connect +
           QStringLiteral(".categoryId=? AND ProccessedTexts.id=") + connect +
           QStringLiteral(".textId;");
}

QSqlQuery ResultsBrowser::textsQuery(int categoryId) {
    return store_.scrollable(textsSql(categoryId),
                             categoryId == kUnfiled ? QVariantList() : QVariantList{categoryId});
}

void ResultsBrowser::showTexts(store::RowsModel& model, int categoryId) {
    model.setQuery(store_, textsSql(categoryId),
                   categoryId == kUnfiled ? QVariantList() : QVariantList{categoryId});
}

// With no ProccessedTexts table, or an unknown name, the id is 0. The session's browsed results
// are replaced in every case, with an empty list when Results is missing or nothing matches.
int ResultsBrowser::chooseText(const QString& name) {
    const int textId =
        store_.tableExists(store::schema::kProccessedTexts)
            ? store_.queryInt(QStringLiteral("SELECT id FROM ProccessedTexts WHERE name=?;"),
                              {name})
            : 0;
    session_.textId = textId;
    QVector<Result> results;
    if (store_.tableExists(QStringLiteral("Results"))) {
        QSqlQuery q = store_.exec(
            QStringLiteral("SELECT id, name, textId, typeId FROM Results WHERE textId=? "
                           "ORDER BY id;"),
            {textId});
        while (q.next()) {
            Result r;
            r.id = q.value(0).toInt();
            r.name = q.value(1).toString();
            r.textId = q.value(2).toInt();
            r.typeId = q.value(3).toInt();
            results.push_back(r);
        }
    }
    session_.browsedResults = results;
    return textId;
}

QSqlQuery ResultsBrowser::resultNamesQuery(int textId) {
    store_.ensureRegistry();
    return store_.scrollable(kResultNamesSql, {textId});
}

void ResultsBrowser::showResultNames(store::RowsModel& model, int textId) {
    store_.ensureRegistry();
    model.setQuery(store_, kResultListSql, {textId});
}

// Starts from the current open result, and the last browsed result with exactly that name wins. A
// name not in the list keeps the previous kind, which then decides whether lines are read.
ShownResult ResultsBrowser::chooseResult(const QString& clickedName) {
    Result open = session_.openResult;
    for (const Result& r : session_.browsedResults) {
        if (r.name == clickedName) {
            open = r;
        }
    }
    ShownResult shown;
    // checkedTable may throw here, before the session or shownTable_ is touched.
    shown.table = checkedTable(store_, clickedName);
    shown.rows =
        store_.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + shown.table + QLatin1Char(';'));
    shown.sentences = open.typeId == 2;
    if (shown.sentences) {
        // A sentence list is read whole into memory, with id and text joined by two blanks.
        QSqlQuery q = store_.exec(QStringLiteral("SELECT id, sentence FROM ") + shown.table +
                                  QStringLiteral(" ORDER BY id;"));
        while (q.next()) {
            shown.lines << q.value(0).toString() + QLatin1String("  ") + q.value(1).toString();
        }
    }
    // The open result changes only together with the table shown, so that the
    // buttons never write one result's rows under another result's kind.
    session_.openResult = open;
    shownTable_ = shown.table;
    return shown;
}

QString ResultsBrowser::printFile() const {
    if (session_.savePathChosen) {
        return session_.OutputFileForType(session_.openResult.typeId);
    }
    // Before any result was chosen shownTable_ is empty, which gives quillon_.txt.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("quillon_") + shownTable_ + QStringLiteral(".txt"));
}

}  // namespace quillon::browse
