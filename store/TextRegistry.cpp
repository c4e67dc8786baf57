/*
 * Registers a text by file name in ProccessedTexts and reads single Results rows back.
 * registerText creates the table if needed, looks the name up and either renews its date or
 * inserts a new row, all in one Transaction that is committed only after every statement
 * succeeded.
 */
#include "store/TextRegistry.h"

#include "core/Error.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::store {

int registerText(Store& store, const QString& fileName) {
    if (fileName.isEmpty()) {
        throw Error(QStringLiteral("Не указано имя текста."));
    }
    Transaction transaction(store);
    store.createTableIfMissing(schema::kProccessedTexts, schema::kProccessedTextsColumns);
    int id =
        store.queryInt(QStringLiteral("SELECT id FROM ProccessedTexts WHERE name=?;"), {fileName});
    // A result of 0 is taken as no row with this name.
    if (id != 0) {
        // The date is the store's SQL expression spliced into the statement text; only the id is
        // bound.
        store.exec(QStringLiteral("UPDATE ProccessedTexts SET sdate=%1 WHERE id=?;")
                       .arg(store.currentDate()),
                   {id});
    } else {
        id = store.nextId(schema::kProccessedTexts);
        store.exec(QStringLiteral("INSERT INTO ProccessedTexts (id, name, sdate, description) "
                                  "VALUES (?, ?, %1, ?);")
                       .arg(store.currentDate()),
                   {id, fileName, QStringLiteral("")});
    }
    transaction.commit();
    return id;
}

QString textFileName(const QString& path) {
    // For "C:\texts/a.txt" the later separator is '/' at index 8, giving "a.txt"; with no
    // separator both are -1 and the whole path comes back.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

std::optional<Result> findResult(Store& store, int id) {
    if (!store.tableExists(schema::kResults)) {
        return std::nullopt;
    }
    QSqlQuery query = store.exec(
        QStringLiteral(
            "SELECT id, name, textId, typeId, parent1Id, parent2Id FROM Results WHERE id=?;"),
        {id});
    if (!query.next()) {
        return std::nullopt;
    }
    Result r;
    r.id = query.value(0).toInt();
    r.name = query.value(1).toString();
    r.textId = query.value(2).toInt();
    r.typeId = query.value(3).toInt();
    // A NULL parent reads as 0.
    r.parent1Id = query.value(4).toInt();
    r.parent2Id = query.value(5).toInt();
    return r;
}

}  // namespace quillon::store
