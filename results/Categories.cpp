/*
 * Keeps categories of texts in the database: a table of categories with name, description and
 * date, and a link table (schema::kConnect) of category, text and user. Each write except update
 * runs in a store::Transaction, and ensureCategory opens one around ensureTables, list and create,
 * so transactions are opened inside one another there. Names and descriptions pass through nonNull
 * before binding. Looking up a category and filing a text both find before they insert:
 * ensureCategory matches trimmed names, and fileText adds a link only when the same triple is
 * absent.
 */
#include "results/Categories.h"

#include <QVariant>

#include "core/Error.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::categories {

namespace {

namespace schema = store::schema;

QString nonNull(const QString& text) {
    // A null QString would be bound as NULL into a NOT NULL column.
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

void ensureTables(store::Store& store) {
    store::Transaction transaction(store);
    store.createTableIfMissing(schema::kCategories, schema::kCategoriesColumns);
    store.createTableIfMissing(schema::kConnect, schema::kConnectColumns);
    transaction.commit();
}

std::vector<Category> list(store::Store& store) {
    std::vector<Category> categories;
    QSqlQuery query = store.exec(
        QStringLiteral("SELECT id, name, description, sdate FROM Categories ORDER BY id;"));
    while (query.next()) {
        // sdate is read either as a string or as a date value; a string keeps only its first 10
        // characters, the yyyy-MM-dd day, so any time after it is dropped.
        const QVariant day = query.value(3);
        categories.push_back({query.value(0).toInt(), query.value(1).toString(),
                              query.value(2).toString(),
                              day.typeId() == QMetaType::QString
                                  ? QDate::fromString(day.toString().left(10), Qt::ISODate)
                                  : day.toDate()});
    }
    return categories;
}

int create(store::Store& store, const QString& name, const QString& description) {
    store::Transaction transaction(store);
    const int id = store.nextId(schema::kCategories);
    // The date is spliced into the SQL as the text store.currentDate() returns, not bound; the id
    // is taken by nextId inside the same transaction as the insert.
    store.exec(QStringLiteral("INSERT INTO Categories (id, name, sdate, description) "
                              "VALUES (?, ?, %1, ?);")
                   .arg(store.currentDate()),
               {id, nonNull(name), nonNull(description)});
    transaction.commit();
    return id;
}

void update(store::Store& store, int id, const QString& name, const QString& description) {
    store.exec(QStringLiteral("UPDATE Categories SET name=?, description=? WHERE id=?;"),
               {nonNull(name), nonNull(description), id});
}

int ensureCategory(store::Store& store, const QString& name) {
    // Matching is on trimmed names, so " Шум " finds "Шум", and a new category is stored under the
    // trimmed name.
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) {
        throw Error(QStringLiteral("Не указано название раздела."));
    }
    store::Transaction transaction(store);
    ensureTables(store);
    // Scans the categories in id order; the first matching name wins, so among duplicate names the
    // lowest id is returned.
    for (const Category& category : list(store)) {
        if (category.name.trimmed() == wanted) {
            transaction.commit();
            return category.id;
        }
    }
    const int id = create(store, wanted);
    transaction.commit();
    return id;
}

bool fileText(store::Store& store, int categoryId, int textId, int userId) {
    store::Transaction transaction(store);
    const QString connect = store.quoted(schema::kConnect);
    // Counts links with the same category, text and user; filing twice leaves one row and returns
    // false the second time.
    const int known = store.queryInt(
        QStringLiteral("SELECT count(*) FROM %1 WHERE categoryId=? AND textId=? AND userId=?;")
            .arg(connect),
        {categoryId, textId, userId});
    if (known == 0) {
        store.exec(QStringLiteral("INSERT INTO %1 (categoryId, textId, userId) VALUES (?, ?, ?);")
                       .arg(connect),
                   {categoryId, textId, userId});
    }
    transaction.commit();
    return known == 0;
}

bool isFiled(store::Store& store, int textId) {
    // Without the link table no text counts as filed, and the table is not created by this check.
    if (!store.tableExists(schema::kConnect)) {
        return false;
    }
    return store.queryInt(QStringLiteral("SELECT count(*) FROM %1 WHERE textId=?;")
                              .arg(store.quoted(schema::kConnect)),
                          {textId}) > 0;
}

}  // namespace quillon::categories
