/*
 * Builds the properties shown for one stored result from its row in Results. A result with textId
 * -1 is a union: if it is of the dispersion kind, its history is one line naming the category
 * taken from its table name; otherwise the history comes from walking its parent results. Any
 * other result gets its processed text's name and date, its categories through Connect, and the
 * direct line. The walk queries each parent pair recursively, writing one line per operand, until
 * maxLines lines exist.
 */
#include "operations/Properties.h"

#include <QSet>
#include <QSqlQuery>

#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::properties {
namespace {

// Both -1 or both 0 mean no parents. Any other pair, even (0, 5), is followed.
bool namesParents(int p, int q) {
    return !((p == -1 && q == -1) || (p == 0 && q == 0));
}

class Walk {
  public:
    Walk(store::Store& store, int maxLines) : store_(store), maxLines_(maxLines) {}

    // Every pair after the first is preceded by the nested mark, so the top pair's lines come
    // unmarked.
    void run(int a, int b) {
        if (full()) {
            return;
        }
        if (started_) {
            add(kNestedMark);
        }
        started_ = true;
        operand(a);
        operand(b);
    }

    QStringList lines;

  private:
    bool full() const { return lines.size() >= maxLines_; }
    void add(const QString& line) {
        if (!full()) {
            lines << line;
        }
    }

    // An id with no row still takes a line of two blanks.
    void operand(int id) {
        if (full()) {
            return;
        }
        QSqlQuery query = store_.exec(
            QStringLiteral("SELECT Results.id, Results.name, Results.Parent1Id, "
                           "Results.Parent2Id, Results.textId FROM Results WHERE Results.id=?;"),
            {id});
        if (!query.next()) {
            add(QStringLiteral("  "));
            return;
        }
        add(query.value(0).toString() + QStringLiteral("  ") + query.value(1).toString());
        const int p = query.value(2).toInt();
        const int q = query.value(3).toInt();
        query.finish();
        // path_ holds only the ancestors on the current branch. A cycle, such as a result naming
        // itself as parent, stops after its own line, while a result reached through two branches
        // is listed under each.
        if (!namesParents(p, q) || path_.contains(id)) {
            return;
        }
        path_.insert(id);
        run(p, q);
        path_.remove(id);
    }

    store::Store& store_;
    int maxLines_;
    bool started_ = false;
    QSet<int> path_;  // the results whose walk is under way
};

}  // namespace

QString TypeName(int code) {
    return store::kindDisplayName(code);
}

QStringList provenance(store::Store& store, int a, int b, int maxLines) {
    Walk walk(store, maxLines);
    walk.run(a, b);
    return walk.lines;
}

Properties describe(store::Store& store, int resultId, int typeId) {
    Properties out;
    out.typeId = typeId;
    int textId = 0;
    int parent1 = 0;
    int parent2 = 0;
    int registeredKind = 0;
    QString table;
    {
        QSqlQuery query = store.exec(
            QStringLiteral(
                "SELECT textId, parent1Id, parent2Id, typeId, name FROM Results WHERE id=?;"),
            {resultId});
        // With no row every value stays 0, so textId is not -1 and the result is handled as
        // direct.
        if (query.next()) {
            textId = query.value(0).toInt();
            parent1 = query.value(1).toInt();
            parent2 = query.value(2).toInt();
            registeredKind = query.value(3).toInt();
            table = query.value(4).toString().trimmed();
        }
    }
    if (textId == -1 && registeredKind == store::KindDispersion) {
        // Computed from the texts of a category (dispersion_ + category id).
        out.union_ = true;
        // The id follows the prefix in the table name, and toInt gives 0 when that part is no
        // number. The name falls back to the number when Categories is missing or lacks the id.
        const int category = table.mid(store::schema::kDispersionPrefix.size()).toInt();
        QString name = QString::number(category);
        if (store.tableExists(store::schema::kCategories)) {
            QSqlQuery query =
                store.exec(QStringLiteral("SELECT name FROM Categories WHERE id=?;"), {category});
            if (query.next()) {
                name = query.value(0).toString().trimmed();
            }
        }
        out.history << kCategoryLine.arg(name);
        return out;
    }
    if (textId == -1) {
        out.union_ = true;
        out.history = provenance(store, parent1, parent2);
        return out;
    }
    if (store.tableExists(store::schema::kCategories) &&
        store.tableExists(store::schema::kConnect)) {
        QSqlQuery query = store.exec(
            QStringLiteral("SELECT Categories.name, ProccessedTexts.name, ProccessedTexts.sdate "
                           "FROM ProccessedTexts, Categories, Results, ") +
                store.quoted(store::schema::kConnect) +
                QStringLiteral(" WHERE ProccessedTexts.id=Results.textId AND Results.id=? AND "
                               "Connect.textId=ProccessedTexts.id AND "
                               "Categories.id=Connect.categoryId;"),
            {resultId});
        // Each joined row adds one category, and the text name and date come from the last row. If
        // either table is missing, all three stay empty.
        while (query.next()) {
            out.textName = query.value(1).toString();
            out.processedDate = query.value(2).toString();
            out.categories << query.value(0).toString();
        }
    }
    out.history << kDirectLine;
    return out;
}

}  // namespace quillon::properties
