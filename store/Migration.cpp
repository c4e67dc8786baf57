/*
 * Copies every table the source keeps into an empty target. tablesOf lists the tables first: the
 * fixed tables the source has, then each table named in the Results registry, with a column list
 * rebuilt from its kind. It throws on an unknown kind before the target is touched. migrate then
 * refuses a target that already holds any of these tables and opens one write transaction on it.
 * Inside it, copyRows creates each table in the target's column types and streams the rows through
 * RowWriter, binding each value by the kind valueKinds reads from the declared type.
 */
#include "store/Migration.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

namespace quillon::store {
namespace {

// A table's name and its column list, written in the SQL Server form of the schema, which
// Dialect::columns turns into the target's types.
struct TableToCopy {
    QString name;
    QString columnList;
};

// The column list a result table of this kind is made with; empty for a
// kind without a producer. A dispersion table has a frequency column f_ +
// text id for each text of its category after its fixed ones: they are taken
// from the source table.
QString columnsOfKind(Store& source, const QString& table, int typeId) {
    switch (typeId) {
        case KindWordsAll:
        case KindWordsNetwork:
            return schema::kWordsColumns;
        case KindSentences:
            return schema::kSentencesColumns;
        case KindPares:
            return schema::kParesColumns;
        case KindNetwork:
            return schema::kNetworkColumns;
        case KindFrequency:
            return schema::kWordsFriquencyColumns;
        case KindTokens:
            return schema::kTokensColumns;
        case KindUnionWords:
            return schema::kUnion1Columns;
        case KindUnionWordsTypes:
            return schema::kUnion2Columns;
        case KindUnionSentences:
            return schema::kUnion3Columns;
        case KindCollocations:
            return schema::kCollocationsColumns;
        case KindKeywords:
            return schema::kKeywordsColumns;
        // The list is opened here and closed after the frequency columns, which are taken in the
        // order the source table has them. For example, fields f_3 and f_17 add ", f_3 INTEGER NOT
        // NULL, f_17 INTEGER NOT NULL" before the closing parenthesis.
        case KindDispersion: {
            QString columns = QStringLiteral("(") + schema::kDispersionColumns;
            // Anchored at both ends, so only a name of f_ followed by digits alone counts.
            static const QRegularExpression frequency(QStringLiteral("^f_[0-9]+$"));
            const QSqlRecord record = source.database().record(table);
            for (int c = 0; c < record.count(); ++c) {
                if (frequency.match(record.fieldName(c)).hasMatch()) {
                    columns += QStringLiteral(", ") + record.fieldName(c) +
                               QStringLiteral(" INTEGER NOT NULL");
                }
            }
            return columns + u')';
        }
        default:
            return {};
    }
}

enum class ValueKind { Integer, Double, Text };

// The kind of each column of a column list, from its declared type.
std::vector<ValueKind> valueKinds(const QString& columnList) {
    // Trailing semicolons and parentheses are chopped together, so "(id INTEGER NOT NULL, w
    // CHAR(50))" leaves "id INTEGER NOT NULL, w CHAR(50". That gives Integer for id, and Text for
    // "CHAR(50".
    QString body = columnList.trimmed();
    while (body.endsWith(u';') || body.endsWith(u')')) {
        body.chop(1);
    }
    if (body.startsWith(u'(')) {
        body.remove(0, 1);
    }
    std::vector<ValueKind> kinds;
    for (const QString& definition : body.split(u',')) {
        // The type is the second space-separated word. CHAR(n), TEXT, DATE and anything else
        // unknown are bound as text.
        const QString type = definition.trimmed().section(u' ', 1, 1).toUpper();
        if (type == QLatin1String("INTEGER") || type == QLatin1String("TINYINT")) {
            kinds.push_back(ValueKind::Integer);
        } else if (type == QLatin1String("FLOAT")) {
            kinds.push_back(ValueKind::Double);
        } else {
            kinds.push_back(ValueKind::Text);
        }
    }
    return kinds;
}

std::vector<TableToCopy> tablesOf(Store& source) {
    std::vector<TableToCopy> tables;
    // UsersLastId has no schema constant and is given its one-column list here.
    const TableToCopy fixed[] = {
        {schema::kUsers, schema::kUsersColumns},
        {QStringLiteral("UsersLastId"), QStringLiteral("(lastId INTEGER NOT NULL)")},
        {schema::kProccessedTexts, schema::kProccessedTextsColumns},
        {schema::kCategories, schema::kCategoriesColumns},
        {schema::kConnect, schema::kConnectColumns},
        {schema::kResults, schema::kResultsColumns},
    };
    for (const TableToCopy& table : fixed) {
        if (source.tableExists(table.name)) {
            tables.push_back(table);
        }
    }
    // Without the registry there are no result tables to find.
    if (!source.tableExists(schema::kResults)) {
        return tables;
    }
    // The registry is read fully into results before columnsOfKind and tableExists send their own
    // queries to the source.
    QSqlQuery registered =
        source.exec(QStringLiteral("SELECT DISTINCT name, typeId FROM Results ORDER BY name"));
    std::vector<std::pair<QString, int>> results;
    while (registered.next()) {
        results.emplace_back(registered.value(0).toString().trimmed(), registered.value(1).toInt());
    }
    for (const auto& [name, typeId] : results) {
        const TableToCopy table{
            name, Store::isPlainIdentifier(name) ? columnsOfKind(source, name, typeId) : QString()};
        if (table.columnList.isEmpty()) {
            throw Error(QStringLiteral("Перенос невозможен: результат %1 неизвестного вида")
                            .arg(table.name));
        }
        // A registered name whose table is gone is skipped, not refused.
        if (source.tableExists(table.name)) {
            tables.push_back(table);
        }
    }
    return tables;
}

qint64 copyRows(Store& source, Store& target, const TableToCopy& table) {
    const QStringList columns = schema::columnNames(table.columnList);
    // copyRows indexes kinds by column position, so this relies on columnNames giving the
    // definitions in the same order.
    const std::vector<ValueKind> kinds = valueKinds(table.columnList);
    QString order;
    // Rows are read in id order when the table has an id column.
    if (columns.contains(QStringLiteral("id"))) {
        order = QStringLiteral(" ORDER BY id");
    }
    QSqlQuery rows = source.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM ") + source.quoted(table.name) + order);
    target.exec(QStringLiteral("CREATE TABLE ") + target.quoted(table.name) +
                target.dialect().columns(table.columnList));
    RowWriter insert(target, table.name, columns);
    // Each column's BoundText is kept here until insert() sends the row, and is replaced on the
    // next row.
    std::vector<BoundText> texts(columns.size());
    qint64 count = 0;
    while (rows.next()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = rows.value(c);
            const auto kind = kinds[static_cast<std::size_t>(c)];
            if (value.isNull()) {
                insert.setNull(c);
            } else if (kind == ValueKind::Integer) {
                insert.setInt(c, value.toLongLong());
            } else if (kind == ValueKind::Double) {
                insert.setDouble(c, value.toDouble());
            } else {
                // A date is written as ISO text, so it reads back the same in either database.
                texts[static_cast<std::size_t>(c)] = BoundText(
                    value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                       : value.toString());
                insert.setText(c, texts[static_cast<std::size_t>(c)]);
            }
        }
        insert.insert();
        ++count;
    }
    insert.finish();
    return count;
}

}  // namespace

int migrate(Store& source, Store& target, const std::function<void(const QString&)>& progress) {
    const std::vector<TableToCopy> tables = tablesOf(source);
    // The transaction is opened before the check, so the check and every copy happen in the same
    // transaction.
    Transaction transaction(target);
    // The core tables are checked in the target even when the source lacks them.
    QStringList names = {schema::kUsers, schema::kProccessedTexts, schema::kCategories,
                         schema::kResults};
    for (const TableToCopy& table : tables) {
        names << table.name;
    }
    for (const QString& name : names) {
        if (target.tableExists(name)) {
            throw Error(QStringLiteral("Перенос отменен: в базе назначения уже есть таблица %1; "
                                       "нужна пустая база данных")
                            .arg(name));
        }
    }
    int done = 0;
    for (const TableToCopy& table : tables) {
        const qint64 count = copyRows(source, target, table);
        ++done;
        // progress may be empty and is then skipped.
        if (progress) {
            progress(QStringLiteral("[%1/%2] %3: %4 строк")
                         .arg(done)
                         .arg(tables.size())
                         .arg(table.name)
                         .arg(count));
        }
    }
    // Nothing is committed until every table is copied; a throw before this point leaves the
    // target as it was.
    transaction.commit();
    return done;
}

}  // namespace quillon::store
