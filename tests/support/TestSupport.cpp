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
    int id = 0;
    for (const auto& [a, b, sentence] : pairs) {
        store.exec("INSERT INTO pares_1 VALUES (?, ?, ?, 0, 1, ?)",
                   {++id, QString::fromUtf8(a), QString::fromUtf8(b), sentence});
    }
}

}  // namespace quillon::testing
