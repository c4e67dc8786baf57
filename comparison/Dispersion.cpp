/*
 * Measures, for one category, how evenly each word (normal form and type) spreads over the
 * category's texts, and stores one row per word in a table named after the category. categoryId
 * turns a category name into the id that compute and tableName take. compute collects the
 * category's texts from the connection table, reads each text's full vocabulary, and merges the
 * rows by word and type into entries that hold one frequency per accepted text. It then sorts them
 * and writes them with the figures of comparison::dispersion inside a transaction that rolls back
 * on failure. textColumns reads the per-text columns of such a table back.
 */
#include "comparison/Dispersion.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "comparison/Statistics.h"
#include "core/Error.h"
#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::dispersion {
namespace {

// One word of the union: its trimmed form, the UTF-8 bytes the sort compares, its type, its total
// frequency and its frequency in each accepted text, indexed by the text's column.
struct Entry {
    QString word;
    QByteArray bytes;
    int type = 0;
    qint64 total = 0;
    std::vector<std::int64_t> frequencies;
};

}  // namespace

// Names are compared trimmed, so " Name " matches "Name". Rows come by id, so with duplicate names
// the lowest id wins. A missing Categories table ends in the same error as no match.
int categoryId(store::Store& store, const QString& name) {
    if (store.tableExists(store::schema::kCategories)) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT id, name FROM Categories ORDER BY id;"));
        while (query.next()) {
            if (query.value(1).toString().trimmed() == name.trimmed()) {
                return query.value(0).toInt();
            }
        }
    }
    throw Error(QStringLiteral("Категория %1 не найдена.").arg(name.trimmed()));
}

QString tableName(int categoryId) {
    return store::schema::kDispersionPrefix + QString::number(categoryId);
}

Outcome compute(store::Store& store, int categoryId, CommandSink& sink) {
    Outcome out;
    const QString table = tableName(categoryId);
    store::Store::requireIdentifier(table);
    sink.status(QStringLiteral("Распределение по текстам: %1").arg(table));

    std::vector<std::pair<int, QString>> texts;  // id, name
    // Without the connection table, texts stays empty, and the check after the scan throws.
    if (store.tableExists(store::schema::kConnect)) {
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT DISTINCT c.textId, t.name FROM ") +
                           store.quoted(store::schema::kConnect) +
                           QStringLiteral(" c LEFT JOIN ProccessedTexts t ON t.id=c.textId "
                                          "WHERE c.categoryId=? ORDER BY c.textId;"),
                       {categoryId});
        while (query.next()) {
            texts.emplace_back(query.value(0).toInt(), query.value(1).toString().trimmed());
        }
    }

    std::map<std::pair<QString, int>, std::size_t> index;
    std::vector<Entry> entries;
    std::vector<std::int64_t> sizes;
    for (const auto& [textId, name] : texts) {
        const QString vocabulary = store::schema::kWordsAllPrefix + QString::number(textId);
        // The LEFT JOIN yields an empty name for a text missing from ProccessedTexts, so such a
        // text is labelled by its id.
        const QString label = name.isEmpty() ? QString::number(textId) : name;
        if (!store.tableExists(vocabulary)) {
            out.skipped << label;
            continue;
        }
        // The size is the sum of all frequencies in the vocabulary. A vocabulary whose sum is zero
        // or less is skipped, just like a missing one.
        const qint64 size =
            store.queryInt(QStringLiteral("SELECT COALESCE(SUM(friquency), 0) FROM ") + vocabulary);
        if (size <= 0) {
            out.skipped << label;
            continue;
        }
        // column is this text's position among the accepted texts, so it indexes sizes, textIds
        // and each entry's frequencies alike.
        const std::size_t column = out.textIds.size();
        out.textIds.push_back(textId);
        sizes.push_back(size);
        QSqlQuery query =
            store.exec(QStringLiteral("SELECT word, friquency, type FROM ") + vocabulary + u';');
        while (query.next()) {
            const QString word = query.value(0).toString().trimmed();
            const int type = query.value(2).toInt();
            // index maps (word, type) to a position in entries. A repeated pair, within one
            // vocabulary or across texts, adds to the same entry.
            const auto [it, added] = index.try_emplace({word, type}, entries.size());
            if (added) {
                Entry e;
                e.word = word;
                e.bytes = word.toUtf8();
                e.type = type;
                entries.push_back(std::move(e));
            }
            Entry& e = entries[it->second];
            // Grows the vector only up to this text. A word first met in the third accepted text
            // becomes [0, 0, f], because columns only increase.
            e.frequencies.resize(column + 1, 0);
            e.frequencies[column] += query.value(1).toLongLong();
            e.total += query.value(1).toLongLong();
        }
    }
    if (out.textIds.empty()) {
        throw Error(
            QStringLiteral("Ни у одного текста категории нет словника: распределение "
                           "по текстам не вычисляется."));
    }
    const std::size_t n = out.textIds.size();
    for (Entry& e : entries) {
        // Pads words missing from the last texts, so that every entry has exactly n frequencies to
        // pair with sizes.
        e.frequencies.resize(n, 0);
    }
    // The sort key is total descending, then the UTF-8 bytes compared unsigned with the shorter
    // prefix first ("ab" before "abc"), then type ascending.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.total != b.total) {
            return a.total > b.total;
        }
        const int c =
            std::memcmp(a.bytes.constData(), b.bytes.constData(),
                        static_cast<std::size_t>(std::min(a.bytes.size(), b.bytes.size())));
        if (c != 0) {
            return c < 0;
        }
        if (a.bytes.size() != b.bytes.size()) {
            return a.bytes.size() < b.bytes.size();
        }
        return a.type < b.type;
    });

    // The fixed columns are followed by one column per accepted text in textIds order. textIds {4,
    // 7} gives "..., f_4 INTEGER NOT NULL, f_7 INTEGER NOT NULL)".
    QString columns = QStringLiteral("(") + store::schema::kDispersionColumns;
    for (const int textId : out.textIds) {
        columns += QStringLiteral(", f_%1 INTEGER NOT NULL").arg(textId);
    }
    columns += u')';

    // Nothing is kept unless commit is reached. A throw from the fill or the registration rolls
    // the table and its registration back.
    store::Transaction tx(store, store::Transaction::OnFailure::RollBack);
    store::ResultTable target(store, table, columns);
    target.fill([&](store::RowWriter& insert, int) {
        ProgressRule progress(sink, static_cast<int>(entries.size()));
        for (std::size_t j = 0; j < entries.size(); ++j) {
            progress.advance(static_cast<int>(j));
            const Entry& e = entries[j];
            const comparison::Dispersion d = comparison::dispersion(e.frequencies, sizes);
            const store::BoundText word(e.word);
            // Row ids count from 1 in sort order.
            insert.setInt(0, static_cast<qint64>(j) + 1);
            insert.setText(1, word);
            insert.setInt(2, e.type);
            insert.setInt(3, e.total);
            insert.setInt(4, d.range);
            // Juilland's D and DPnorm can come back NaN, and NaN is stored as NULL.
            if (std::isnan(d.juillandD)) {
                insert.setNull(5);
            } else {
                insert.setDouble(5, d.juillandD);
            }
            insert.setDouble(6, d.dp);
            if (std::isnan(d.dpNorm)) {
                insert.setNull(7);
            } else {
                insert.setDouble(7, d.dpNorm);
            }
            for (std::size_t i = 0; i < n; ++i) {
                // The per-text frequencies start after the eight fixed columns, in the same order
                // as the CREATE columns.
                insert.setInt(8 + static_cast<int>(i), e.frequencies[i]);
            }
            insert.insert();
        }
    });
    // Registered with parents 0 and 0, because a dispersion table has no operand results.
    out.resultId = target.registerUnion(store::KindDispersion, 0, 0);
    tx.commit();
    out.table = table;
    out.rows = static_cast<int>(entries.size());
    return out;
}

std::vector<TextColumn> textColumns(store::Store& store, const QString& table) {
    const QString name = table.trimmed();
    store::Store::requireIdentifier(name);
    // WHERE 1=0 fetches no rows. It is used only to get the table's column record, and the name is
    // checked as an identifier before it is spliced in.
    const QSqlRecord record =
        store.exec(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1=0;"))
            .record();
    // Only columns named f_ plus digits count, in any case (F_12 matches). Every other column is
    // skipped.
    static const QRegularExpression perText(QStringLiteral("^f_(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool named = store.tableExists(store::schema::kProccessedTexts);
    std::vector<TextColumn> out;
    for (int i = 0; i < record.count(); ++i) {
        const QRegularExpressionMatch m = perText.match(record.fieldName(i));
        if (!m.hasMatch()) {
            continue;
        }
        TextColumn c;
        c.column = record.fieldName(i);
        c.textId = m.captured(1).toInt();
        // The name is looked up for each column. A missing or blank name falls back to the id as
        // text.
        if (named) {
            QSqlQuery query = store.exec(
                QStringLiteral("SELECT name FROM ProccessedTexts WHERE id=?;"), {c.textId});
            if (query.next()) {
                c.name = query.value(0).toString().trimmed();
            }
        }
        if (c.name.isEmpty()) {
            c.name = QString::number(c.textId);
        }
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace quillon::dispersion
