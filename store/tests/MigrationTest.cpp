// quillon-batch migrate's copy: an embedded database moved to the test
// database (a server when QUILLON_TEST_DATABASE names one), row for row.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "store/Accounts.h"
#include "store/Migration.h"
#include "store/ResultTable.h"
#include "store/Schema.h"
#include "store/TextRegistry.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::store;
using quillon::testing::rows;

namespace {

// Text values that need care on the way: quotes, tabs, line breaks,
// backslashes, letters outside ASCII.
const QStringList kAwkward = {QStringLiteral("Мама мыла раму. "), QStringLiteral("tab\there"),
                              QStringLiteral("line\nbreak\r\n"), QStringLiteral("back\\slash \\N"),
                              QStringLiteral("'quoted' \"twice\"")};

void fillSource(Store& source) {
    accounts::create(source, QStringLiteral("anna"), QStringLiteral("pw"));
    accounts::create(source, QStringLiteral("boris"), QStringLiteral("pw"));
    accounts::remove(source, QStringLiteral("boris"));  // its id stays used
    registerText(source, QStringLiteral("first.txt"));
    registerText(source, QStringLiteral("O'Hara.txt"));
    source.createTableIfMissing(schema::kCategories, schema::kCategoriesColumns);
    source.createTableIfMissing(schema::kConnect, schema::kConnectColumns);
    source.exec(QStringLiteral("INSERT INTO Categories (id, name, sdate, description) VALUES "
                               "(1, ?, '2001-02-03', '')"),
                {QStringLiteral("Проза")});
    source.exec(QStringLiteral("INSERT INTO ") + source.quoted(schema::kConnect) +
                QStringLiteral(" (categoryId, textId, userId) VALUES (1, 2, 1)"));
    fillResultTable(source, QStringLiteral("words_all_1"), schema::kWordsColumns, 1, KindWordsAll,
                    [](RowWriter& insert, int id) {
                        for (const QString& word : kAwkward) {
                            const BoundText text(word);
                            insert.setInt(0, ++id);
                            insert.setText(1, text);
                            insert.setInt(2, id * 7);
                            insert.setInt(3, 255);
                            if (id == 2) {
                                insert.setNull(4);
                            } else {
                                insert.setDouble(4, 1.0 / (id + 2));
                            }
                            insert.insert();
                        }
                    });
    const int sentences =
        fillResultTable(source, QStringLiteral("sentences_2"), schema::kSentencesColumns, 2,
                        KindSentences, [](RowWriter& insert, int id) {
                            for (const QString& sentence : kAwkward) {
                                const BoundText text(sentence);
                                insert.setInt(0, ++id);
                                insert.setText(1, text);
                                insert.insert();
                            }
                        });
    ResultTable united(source, QStringLiteral("union3_1"), schema::kUnion3Columns);
    united.fill([](RowWriter& insert, int) {
        const BoundText text(kAwkward[1]);
        insert.setInt(0, 1);
        insert.setText(1, text);
        insert.insert();
    });
    united.registerUnion(KindUnionSentences, sentences, sentences);
    // The measures, keywords and dispersion tables, made on request after the
    // analysis; a dispersion table has a frequency column for each text of
    // its category.
    fillResultTable(source, QStringLiteral("collocations_1"), schema::kCollocationsColumns, 1,
                    KindCollocations, [](RowWriter& insert, int) {
                        const BoundText a(QStringLiteral("мама")), b(QStringLiteral("рама"));
                        insert.setInt(0, 1);
                        insert.setText(1, a);
                        insert.setText(2, b);
                        insert.setNull(3);
                        for (int c = 4; c <= 6; ++c) {
                            insert.setInt(c, c);
                        }
                        for (int c = 7; c <= 11; ++c) {
                            insert.setDouble(c, c + 0.25);
                        }
                        insert.insert();
                    });
    fillResultTable(source, QStringLiteral("keywords_1_2"), schema::kKeywordsColumns, -1,
                    KindKeywords, [](RowWriter& insert, int) {
                        const BoundText word(kAwkward[4]);
                        insert.setInt(0, 1);
                        insert.setText(1, word);
                        for (int c = 2; c <= 6; ++c) {
                            insert.setInt(c, c);
                        }
                        for (int c = 7; c <= 10; ++c) {
                            insert.setDouble(c, -c - 0.5);
                        }
                        insert.insert();
                    });
    fillResultTable(source, QStringLiteral("dispersion_1"),
                    QStringLiteral("(") + schema::kDispersionColumns +
                        QStringLiteral(", f_1 INTEGER NOT NULL, f_2 INTEGER NOT NULL)"),
                    -1, KindDispersion, [](RowWriter& insert, int) {
                        const BoundText word(QStringLiteral("рама"));
                        insert.setInt(0, 1);
                        insert.setText(1, word);
                        insert.setInt(2, 1);
                        insert.setInt(3, 9);
                        insert.setInt(4, 2);
                        insert.setNull(5);
                        insert.setDouble(6, 0.125);
                        insert.setDouble(7, 0.5);
                        insert.setInt(8, 4);
                        insert.setInt(9, 5);
                        insert.insert();
                    });
    // A table a killed run left behind is no result and stays behind.
    source.exec(QStringLiteral("CREATE TABLE pares_1__fill (id INTEGER)"));
}

// Every row of a table, each as its values joined by "|" (NULL as such),
// sorted.
QStringList allRows(Store& store, const QString& table) {
    QSqlQuery query = store.exec(QStringLiteral("SELECT * FROM ") + store.quoted(table));
    QStringList out;
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < query.record().count(); ++c) {
            values << (query.isNull(c) ? QStringLiteral("NULL") : query.value(c).toString());
        }
        out << values.join(u'|');
    }
    out.sort();
    return out;
}

TEST(Migration, CopiesEveryTableRowForRow) {
    QTemporaryDir dir;
    Store source(Settings::sqlite(dir.filePath(QStringLiteral("source.sqlite"))));
    fillSource(source);
    quillon::testing::TempDatabase target;

    QStringList lines;
    const int copied = migrate(source, target.store(), [&](const QString& line) { lines << line; });
    const QStringList tables = {"Users",        "UsersLastId", "ProccessedTexts", "Categories",
                                "Connect",      "Results",     "collocations_1",  "dispersion_1",
                                "keywords_1_2", "sentences_2", "union3_1",        "words_all_1"};
    EXPECT_EQ(copied, tables.size());
    EXPECT_EQ(lines.size(), tables.size());
    for (const QString& table : tables) {
        EXPECT_EQ(allRows(target.store(), table), allRows(source, table)) << table.toStdString();
        EXPECT_FALSE(allRows(source, table).isEmpty()) << table.toStdString();
    }
    EXPECT_FALSE(target.store().tableExists(QStringLiteral("pares_1__fill")));
    // The accounts work on the target as they did: same id, same password,
    // and the removed account's id is not given again.
    EXPECT_EQ(accounts::check(target.store(), QStringLiteral("anna"), QStringLiteral("pw")), 1);
    EXPECT_EQ(accounts::create(target.store(), QStringLiteral("vera"), QStringLiteral("pw")), 3);

    // A target that holds Quillon tables is refused, and left as it was.
    const QStringList before = rows(target.store(), QStringLiteral("Users"));
    EXPECT_THROW(migrate(source, target.store(), nullptr), Error);
    EXPECT_EQ(rows(target.store(), QStringLiteral("Users")), before);
}

}  // namespace
