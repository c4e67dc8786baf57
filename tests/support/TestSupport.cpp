/*
 * Reads tables back as text and fills the pair and network tables that the association tests check
 * by hand; rows gives each row as its values joined by "|", registry applies it to Results, and
 * the fill functions call ensureTable before inserting.
 */
#include "tests/support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <tuple>
#include <vector>

#include "store/Schema.h"

namespace quillon::testing {

QStringList rows(store::Store& store, const QString& table, const QString& columns) {
    QStringList out;
    QSqlQuery q = store.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                             table + QStringLiteral(" ORDER BY id"));
    while (q.next()) {
        QStringList values;
        // The count comes from the result, so "*" and a column list both work; a NULL value reads
        // as an empty string.
        for (int c = 0; c < q.record().count(); ++c) {
            values << q.value(c).toString();
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList registry(store::Store& store) {
    return rows(store, QStringLiteral("Results"));
}

void fillFiveSentencePairs(store::Store& store) {
    store.ensureTable("pares_1", store::schema::kParesColumns);
    const std::vector<std::tuple<const char*, const char*, int>> pairs = {
        {"кот", "дом", 0},  {"дом", "мама", 0}, {"мама", "кот", 0}, {"дом", "кот", 1},
        {"дом", "мама", 1}, {"кот", "мама", 1}, {"дом", "сад", 2},  {"сад", "дом", 3},
        {"кот", "дом", 4},  {"кот", "дом", 4},
    };
    // Ids run from 1 in list order, so the two identical (кот, дом, 4) entries stay separate rows;
    // the fourth and fifth values are 0 and 1 for each.
    int id = 0;
    for (const auto& [a, b, sentence] : pairs) {
        store.exec("INSERT INTO pares_1 VALUES (?, ?, ?, 0, 1, ?)",
                   {++id, QString::fromUtf8(a), QString::fromUtf8(b), sentence});
    }
}

void fillFiveSentenceNetwork(store::Store& store) {
    const auto u8 = [](const char* s) { return QString::fromUtf8(s); };
    store.ensureTable("network_1", store::schema::kNetworkColumns);
    store.exec("INSERT INTO network_1 VALUES (0, ?, ?, 12)", {u8("кот"), u8("дом")});
    store.exec("INSERT INTO network_1 VALUES (1, ?, ?, 7)", {u8("мама"), u8("кот")});
    store.exec("INSERT INTO network_1 VALUES (2, ?, ?, 4)", {u8("дом"), u8("мама")});
    store.ensureTable("words_network_1", store::schema::kWordsColumns);
    const std::vector<std::tuple<const char*, int, int>> words = {
        {"дом", 5, 1}, {"кот", 3, 1}, {"мама", 2, 1}, {"сад", 2, 1}, {"вода", 1, 7}};
    // Word ids count from 1 in list order: дом is 1, вода 5.
    int id = 0;
    for (const auto& [word, frequency, type] : words) {
        store.exec("INSERT INTO words_network_1 VALUES (?, ?, ?, ?, 0)",
                   {++id, u8(word), frequency, type});
    }
}

}  // namespace quillon::testing
