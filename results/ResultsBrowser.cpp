#include "results/ResultsBrowser.h"

#include <QDir>
#include <QSqlError>
#include <algorithm>
#include <functional>

#include "core/Error.h"
#include "results/Categories.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::browse {

QString recordCountText(qint64 rows) {
    return QStringLiteral("Всего записей: ") + QString::number(rows);
}

QString checkedTable(store::Store& store, const QString& name) {
    const QString table = name.trimmed();
    store::Store::requireIdentifier(table);
    if (!store.tableExists(table)) {
        throw Error(QString::fromUtf8(kTableUnavailable));
    }
    return table;
}

void showTable(QSqlTableModel& model, const QString& table) {
    store::Store::requireIdentifier(table);
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.setTable(table);
    model.setSort(0, Qt::AscendingOrder);
    if (!model.select()) {
        throw Error(QStringLiteral("Ошибка базы данных: ") + model.lastError().text());
    }
}

void removeRowsOf(QSqlTableModel& model, QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        model.removeRow(row);
    }
    if (!model.submitAll()) {
        const QString message = model.lastError().text();
        model.revertAll();
        throw Error(QStringLiteral("Ошибка базы данных: ") + message);
    }
    model.select();
}

ResultsBrowser::ResultsBrowser(store::Store& store, Session& session)
    : store_(store), session_(session) {}

QSqlQuery ResultsBrowser::categoriesQuery() {
    store_.createTableIfMissing(store::schema::kProccessedTexts,
                                store::schema::kProccessedTextsColumns);
    store_.ensureRegistry();
    categories::ensureTables(store_);
    return store_.scrollable(
        QStringLiteral("SELECT id, name, sdate, description FROM Categories ORDER BY id;"));
}

int ResultsBrowser::categoryId(const QString& name) {
    if (!store_.tableExists(QStringLiteral("Categories"))) {
        return 0;
    }
    return store_.queryInt(QStringLiteral("SELECT id FROM Categories WHERE name=?;"), {name});
}

QSqlQuery ResultsBrowser::textsQuery(int categoryId) {
    return store_.scrollable(
        QStringLiteral("SELECT ProccessedTexts.name FROM ") +
            store_.quoted(QStringLiteral("Connect")) + QStringLiteral(", ProccessedTexts WHERE ") +
            store_.quoted(QStringLiteral("Connect")) +
            QStringLiteral(".categoryId=? AND ProccessedTexts.id=") +
            store_.quoted(QStringLiteral("Connect")) + QStringLiteral(".textId;"),
        {categoryId});
}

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
    return store_.scrollable(QStringLiteral("SELECT name FROM Results WHERE textId=? ORDER BY id;"),
                             {textId});
}

ShownResult ResultsBrowser::chooseResult(const QString& clickedName) {
    Result open = session_.openResult;
    for (const Result& r : session_.browsedResults) {
        if (r.name == clickedName) {
            open = r;
        }
    }
    ShownResult shown;
    shown.table = checkedTable(store_, clickedName);
    shown.rows =
        store_.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + shown.table + QLatin1Char(';'));
    shown.sentences = open.typeId == 2;
    if (shown.sentences) {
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
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("quillon_") + shownTable_ + QStringLiteral(".txt"));
}

}  // namespace quillon::browse
