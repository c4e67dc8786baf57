// The database dialects, the replace-whole rule of result tables and the
// per-text analysis lock, on whichever database the tests are given
// (TempDatabase.h: SQLite by default, a server through QUILLON_TEST_DATABASE).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#include "store/Dialect.h"
#include "store/ResultTable.h"
#include "store/Schema.h"
#include "store/TextLock.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::store;
using quillon::testing::registry;
using quillon::testing::rows;

namespace {

// What the statement text of each database says, checked without a server.
TEST(Dialect, StatementTextOfBothDatabases) {
    const struct {
        Settings::Kind kind;
        QString date;
        QStringList begin;
        QString connect;
        int renameStatements;
    } cases[] = {
        {Settings::Kind::Sqlite, "date('now','localtime')", {"BEGIN IMMEDIATE"}, "\"Connect\"", 1},
        {Settings::Kind::Postgres,
         "CURRENT_DATE",
         {"BEGIN", "SELECT pg_advisory_xact_lock(736170521)"},
         "\"connect\"",  // unquoted names fold to lower case there
         2},
    };
    for (const auto& c : cases) {
        const auto dialect = Dialect::create(c.kind);
        EXPECT_EQ(dialect->currentDate(), c.date);
        EXPECT_EQ(dialect->beginWrite(), c.begin);
        EXPECT_EQ(dialect->beginPrivateWrite().first(), c.begin.first());
        EXPECT_EQ(dialect->quote(QStringLiteral("Connect")), c.connect);
        EXPECT_EQ(dialect->renameTable("a__fill", "a").size(), c.renameStatements);
        EXPECT_TRUE(dialect->tableExistsQuery().contains(QStringLiteral("lower(?)")));
    }
    // The server has no TINYINT, and fixed-width CHAR would pad what it
    // stores: text columns take any length and read back as written.
    const auto server = Dialect::create(Settings::Kind::Postgres);
    for (const QString& list : {schema::kWordsColumns, schema::kParesColumns,
                                schema::kNetworkColumns, schema::kResultsColumns}) {
        const QString columns = server->columns(list);
        EXPECT_FALSE(columns.contains(QStringLiteral("TINYINT"))) << columns.toStdString();
        EXPECT_FALSE(columns.contains(QStringLiteral("CHAR("))) << columns.toStdString();
    }
}

// Whether flag, set by another thread, is true within ms milliseconds.
bool becomesTrue(const std::atomic<bool>& flag, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < ms) {
        QThread::msleep(10);
    }
    return flag;
}

class FillTest : public ::testing::Test {
  protected:
    void TearDown() override { FillStop::throwAfter(-1); }
    // sentences_<text> filled with count rows "<word> <i>".
    int build(const QString& word, int count,
              ResultTable::Source source = ResultTable::Source::Computed, int text = 3) {
        return fillResultTable(
            store_, QStringLiteral("sentences_") + QString::number(text), schema::kSentencesColumns,
            text, KindSentences,
            [&](RowWriter& insert, int id) {
                for (int i = 0; i < count; ++i) {
                    const BoundText text(word + QLatin1Char(' ') + QString::number(i));
                    insert.setInt(0, ++id);
                    insert.setText(1, text);
                    insert.insert();
                }
            },
            source);
    }
    quillon::testing::TempDatabase database_;
    Store& store_ = database_.store();
};

TEST_F(FillTest, DialectOnTheDatabase) {
    // Names fold case: made unquoted, found in any case and by the quoted name.
    store_.createTableIfMissing(schema::kConnect, schema::kConnectColumns);
    store_.exec(QStringLiteral("INSERT INTO ") + store_.quoted(schema::kConnect) +
                    QStringLiteral(" (categoryId, textId, userId) VALUES (?, ?, ?)"),
                {1, 2, 3});
    EXPECT_TRUE(store_.tableExists(QStringLiteral("CONNECT")));
    EXPECT_EQ(store_.queryInt(QStringLiteral("SELECT userId FROM connect")), 3);

    // CHAR values read back as written, with no blanks added; TEXT values
    // group, compare and sort (the unions and the search rely on it).
    store_.ensureTable(QStringLiteral("words_all_9"), schema::kWordsColumns);
    store_.exec(QStringLiteral("INSERT INTO words_all_9 (id, word, friquency, type, norm_friq) "
                               "VALUES (1, ?, 1, 255, 0.5)"),
                {QStringLiteral("кот")});
    EXPECT_EQ(store_.queryText(QStringLiteral("SELECT word FROM words_all_9")),
              QStringLiteral("кот"));
    build(QStringLiteral("b"), 2);
    store_.exec(QStringLiteral("INSERT INTO sentences_3 (id, sentence) VALUES (3, ?)"),
                {QStringLiteral("a 1")});
    store_.exec(QStringLiteral("INSERT INTO sentences_3 (id, sentence) VALUES (4, ?)"),
                {QStringLiteral("b 1")});
    QSqlQuery groups = store_.exec(QStringLiteral(
        "SELECT sentence, count(*) FROM sentences_3 GROUP BY sentence ORDER BY sentence"));
    QStringList grouped;
    while (groups.next()) {
        grouped << groups.value(0).toString() + QLatin1Char('|') + groups.value(1).toString();
    }
    EXPECT_EQ(grouped, QStringList({"a 1|1", "b 0|1", "b 1|2"}));
    EXPECT_EQ(store_.queryInt(QStringLiteral("SELECT count(*) FROM sentences_3 WHERE sentence=?"),
                              {QStringLiteral("b 1")}),
              2);
}

// A fill stopped part-way (an error, a full disk, a kill) replaces nothing:
// the earlier table and its Results row stay exactly as they were. A complete
// run replaces the table whole and keeps its registration.
TEST_F(FillTest, ResultTableIsReplacedWholeOrNotAtAll) {
    // Rows computed while they are written go into a filling apart from the
    // database on SQLite; rows at hand go into one in the database there.
    for (const auto source : {ResultTable::Source::Computed, ResultTable::Source::AtHand}) {
        SCOPED_TRACE(source == ResultTable::Source::AtHand ? "at hand" : "computed");
        store_.exec(QStringLiteral("DROP TABLE IF EXISTS sentences_3"));
        store_.exec(QStringLiteral("DROP TABLE IF EXISTS Results"));

        // A first run stopped registers nothing and leaves no table.
        FillStop::throwAfter(2);
        EXPECT_THROW(build(QStringLiteral("old"), 5, source), Error);
        EXPECT_FALSE(store_.tableExists(QStringLiteral("sentences_3")));
        EXPECT_TRUE(registry(store_).isEmpty());

        FillStop::throwAfter(-1);
        EXPECT_EQ(build(QStringLiteral("old"), 5, source), 1);
        const QStringList before = rows(store_, QStringLiteral("sentences_3"));
        EXPECT_EQ(before.size(), 5);
        EXPECT_EQ(before.first(), QStringLiteral("1|old 0"));
        const QStringList registered = registry(store_);

        for (const qint64 stop : {0, 1, 4}) {
            FillStop::throwAfter(stop);
            try {
                build(QStringLiteral("new"), 5, source);
                ADD_FAILURE() << "not stopped at " << stop;
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("sentences_3"))) << stop;
            }
            EXPECT_EQ(rows(store_, QStringLiteral("sentences_3")), before) << stop;
            EXPECT_EQ(registry(store_), registered) << stop;
            EXPECT_FALSE(
                store_.tableExists(ResultTable::fillingName(QStringLiteral("sentences_3"))));
        }

        // What a killed run leaves behind is cleared by the next run.
        FillStop::throwAfter(-1);
        store_.exec(QStringLiteral("CREATE TABLE sentences_3__fill (junk INTEGER)"));
        EXPECT_EQ(build(QStringLiteral("new"), 3, source), 1);
        EXPECT_EQ(rows(store_, QStringLiteral("sentences_3")),
                  QStringList({"1|new 0", "2|new 1", "3|new 2"}));
        EXPECT_EQ(registry(store_), registered);
        EXPECT_FALSE(store_.tableExists(ResultTable::fillingName(QStringLiteral("sentences_3"))));
    }
}

// The tables of a set, filled either way, are put in place together when
// the set commits, and not at all when it does not.
TEST_F(FillTest, ATableSetReplacesItsTablesTogether) {
    build(QStringLiteral("old"), 2, ResultTable::Source::Computed, 3);
    build(QStringLiteral("old"), 2, ResultTable::Source::AtHand, 4);
    const QStringList registered = registry(store_);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        {
            TableSet set(store_);
            EXPECT_EQ(build(QStringLiteral("new"), 3, ResultTable::Source::Computed, 3), 0);
            EXPECT_EQ(build(QStringLiteral("new"), 3, ResultTable::Source::AtHand, 4), 0);
            // Nothing is in place before the set commits.
            EXPECT_EQ(rows(store_, QStringLiteral("sentences_4")),
                      QStringList({"1|old 0", "2|old 1"}));
            if (commit) {
                set.commit();
            }
        }
        const QString word = commit ? QStringLiteral("new") : QStringLiteral("old");
        for (const QString table : {QStringLiteral("sentences_3"), QStringLiteral("sentences_4")}) {
            EXPECT_EQ(rows(store_, table).size(), commit ? 3 : 2) << table.toStdString();
            EXPECT_EQ(rows(store_, table).first(),
                      QStringLiteral("1|") + word + QStringLiteral(" 0"))
                << table.toStdString();
            EXPECT_FALSE(store_.tableExists(ResultTable::fillingName(table)))
                << table.toStdString();
            if (store_.settings().kind == Settings::Kind::Postgres) {
                // The set built the key and the statistics of its tables.
                EXPECT_EQ(store_.queryInt(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE "
                                                         "tablename = ? AND indexname = ?"),
                                          {table, table + QStringLiteral("_pkey")}),
                          1)
                    << table.toStdString();
                EXPECT_GT(store_.queryInt(QStringLiteral("SELECT count(*) FROM pg_stats WHERE "
                                                         "tablename = ? AND attname = 'sentence'"),
                                          {table}),
                          0)
                    << table.toStdString();
            }
        }
        EXPECT_EQ(registry(store_), registered);
    }
}

// Rows sent in batches read back as rows sent one by one: whole batches and
// the shorter last one, every kind of value, texts that live only until
// finish(); a refused row fails the fill.
TEST_F(FillTest, BatchedRowsReadBackAsWritten) {
    for (const int count : {0, 1, 63, 150}) {
        std::vector<std::string> words;
        for (int i = 0; i < count; ++i) {
            words.push_back("слово " + std::to_string(i));
        }
        fillResultTable(store_, QStringLiteral("words_all_9"), schema::kWordsColumns, 9,
                        KindWordsAll, [&](RowWriter& insert, int id) {
                            insert.batch(64);
                            for (int i = 0; i < count; ++i) {
                                insert.setInt(0, ++id);
                                insert.setUtf8(1, words[static_cast<std::size_t>(i)]);
                                insert.setInt(2, i * 3);
                                insert.setInt(3, i % 7);
                                if (i % 5 == 0) {
                                    insert.setNull(4);
                                } else {
                                    insert.setDouble(4, i / 4.0);
                                }
                                insert.insert();
                            }
                        });
        // (NULL as -1: the drivers show a NULL number differently)
        const QStringList stored =
            rows(store_, QStringLiteral("words_all_9"),
                 QStringLiteral("id, word, friquency, type, COALESCE(norm_friq, -1)"));
        ASSERT_EQ(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            const QString normFriq = i % 5 == 0 ? QStringLiteral("-1") : QString::number(i / 4.0);
            EXPECT_EQ(stored[i], QStringLiteral("%1|слово %2|%3|%4|%5")
                                     .arg(i + 1)
                                     .arg(i)
                                     .arg(i * 3)
                                     .arg(i % 7)
                                     .arg(normFriq))
                << count;
        }
    }

    // A duplicate key in the last, shorter batch: nothing is replaced.
    const QStringList before = rows(store_, QStringLiteral("words_all_9"));
    EXPECT_THROW(fillResultTable(store_, QStringLiteral("words_all_9"), schema::kWordsColumns, 9,
                                 KindWordsAll,
                                 [&](RowWriter& insert, int) {
                                     insert.batch(64);
                                     for (const int id : {1, 2, 2}) {
                                         insert.setInt(0, id);
                                         insert.setUtf8(1, "x");
                                         insert.setInt(2, 1);
                                         insert.setInt(3, 1);
                                         insert.setNull(4);
                                         insert.insert();
                                     }
                                 }),
                 Error);
    EXPECT_EQ(rows(store_, QStringLiteral("words_all_9")), before);
}

// A table keeps the keys its rows were given: in order from 1 as the builders
// number them, with gaps, from elsewhere than 1, out of order, one by one and
// in batches, and past a row whose values were set but never inserted; on
// SQLite also when a refused row in the middle was skipped.
TEST_F(FillTest, RowsKeepTheirKeys) {
    const bool sqlite = store_.settings().kind == Settings::Kind::Sqlite;
    const struct {
        std::vector<int> keys;
        int refused;  // the key of a row the database refuses (0: none)
        int unsent;   // the key of a row set but not inserted (0: none)
    } cases[] = {
        {{1, 2, 3, 4}, 0, 0}, {{1, 2, 5, 6, 7}, 0, 0}, {{3, 4, 5}, 0, 0}, {{2, 1, 3}, 0, 0},
        {{1, 2, 3, 4}, 2, 0}, {{1, 2, 3}, 3, 0},       {{1, 2, 3}, 0, 2},
    };
    for (const int batch : {1, 2}) {
        for (const auto& c : cases) {
            if (c.refused != 0 && (!sqlite || batch > 1)) {
                continue;  // only SQLite's rows one by one fail alone
            }
            QStringList expected;
            std::vector<std::string> texts;  // alive until the batch is sent
            for (const int key : c.keys) {
                texts.push_back("s" + std::to_string(key));
            }
            fillResultTable(store_, QStringLiteral("sentences_4"), schema::kSentencesColumns, 4,
                            KindSentences, [&](RowWriter& insert, int) {
                                insert.batch(batch);
                                for (std::size_t i = 0; i < c.keys.size(); ++i) {
                                    const int key = c.keys[i];
                                    insert.setInt(0, key);
                                    if (key == c.unsent) {
                                        insert.setUtf8(1, texts[i]);
                                        continue;
                                    }
                                    if (key == c.refused) {
                                        insert.setNull(1);  // NOT NULL
                                        EXPECT_THROW(insert.insert(), Error);
                                        continue;
                                    }
                                    insert.setUtf8(1, texts[i]);
                                    insert.insert();
                                    expected << QStringLiteral("%1|s%1").arg(key);
                                }
                            });
            expected.sort();
            QStringList stored = rows(store_, QStringLiteral("sentences_4"));
            stored.sort();
            EXPECT_EQ(stored, expected)
                << batch << " " << c.keys.size() << " " << c.refused << " " << c.unsent;
        }
    }
}

// Values that mean something in a bulk format (tabs, line ends, backslashes,
// the null marker as text), the ends of the integer range and doubles that
// need every digit read back exactly as they were written; a table put in
// place has the statistics the server plans its queries with.
TEST_F(FillTest, AwkwardValuesReadBackAsWritten) {
    const struct {
        const char* word;
        qint64 friquency;
        double normFriq;
    } cases[] = {
        {"a\tb", 0, 0.1},
        {"line\nbreak\r\n", -1, 1.0 / 3},
        {"back\\slash\\", 2147483647, 1e-300},
        {"\\N", -2147483647 - 1, -2.5e300},
        {"", 7, 123456789.0},
        {"ёжик\\tнет", 42, 0.30000000000000004},
    };
    fillResultTable(store_, QStringLiteral("words_all_9"), schema::kWordsColumns, 9, KindWordsAll,
                    [&](RowWriter& insert, int id) {
                        for (const auto& c : cases) {
                            insert.setInt(0, ++id);
                            insert.setUtf8(1, c.word);
                            insert.setInt(2, c.friquency);
                            insert.setInt(3, 1);
                            insert.setDouble(4, c.normFriq);
                            insert.insert();
                        }
                    });
    QSqlQuery stored = store_.exec(
        QStringLiteral("SELECT word, friquency, norm_friq FROM words_all_9 ORDER BY id"));
    for (const auto& c : cases) {
        ASSERT_TRUE(stored.next());
        EXPECT_EQ(stored.value(0).toString(), QString::fromUtf8(c.word)) << c.word;
        EXPECT_EQ(stored.value(1).toLongLong(), c.friquency) << c.word;
        EXPECT_EQ(stored.value(2).toDouble(), c.normFriq) << c.word;
    }
    EXPECT_FALSE(stored.next());
    if (store_.settings().kind == Settings::Kind::Postgres) {
        EXPECT_GT(store_.queryInt(QStringLiteral("SELECT count(*) FROM pg_stats WHERE tablename = "
                                                 "'words_all_9' AND attname = 'word'")),
                  0);
    }
}

// Analyses run at once fill their tables while another connection holds the
// write lock; only putting a table in place waits for it, and then it holds
// every row.
TEST_F(FillTest, AFillGoesOnWhileAnotherConnectionWrites) {
    store_.ensureRegistry();
    Store holder(database_.settings());
    std::atomic<bool> filled{false}, placed{false};
    std::unique_ptr<QThread> analysis;
    {
        Transaction held(holder);
        analysis.reset(QThread::create([&] {
            Store own(database_.settings());
            ResultTable table(own, QStringLiteral("sentences_3"), schema::kSentencesColumns);
            table.fill([](RowWriter& insert, int id) {
                for (int i = 0; i < 300; ++i) {
                    const BoundText text(QStringLiteral("s %1").arg(i));
                    insert.setInt(0, ++id);
                    insert.setText(1, text);
                    insert.insert();
                }
            });
            filled = true;
            table.registerFor(3, KindSentences);
            placed = true;
        }));
        analysis->start();
        EXPECT_TRUE(becomesTrue(filled, 20000))
            << "the fill waited for the other connection's write";
        QThread::msleep(50);
        EXPECT_FALSE(placed);
        held.commit();
    }
    ASSERT_TRUE(analysis->wait(20000));
    EXPECT_TRUE(placed);
    const QStringList stored = rows(store_, QStringLiteral("sentences_3"));
    ASSERT_EQ(stored.size(), 300);
    EXPECT_EQ(stored.first(), QStringLiteral("1|s 0"));
    EXPECT_EQ(stored.last(), QStringLiteral("300|s 299"));
    EXPECT_EQ(registry(store_).size(), 1);
}

// A second analysis of the same text waits, saying so, until the first is
// done; another text is not held up.
TEST_F(FillTest, OneAnalysisOfATextAtATime) {
    auto first = std::make_optional<TextLock>(store_, 4, nullptr);
    {
        Store other(database_.settings());
        bool waited = false;
        TextLock free(other, 5, [&](const QString&) { waited = true; });
        EXPECT_FALSE(waited);
    }
    std::atomic<bool> waiting{false}, locked{false};
    QString line;
    std::unique_ptr<QThread> second(QThread::create([&] {
        Store other(database_.settings());
        TextLock lock(other, 4, [&](const QString& text) {
            line = text;
            waiting = true;
        });
        locked = true;
    }));
    second->start();
    EXPECT_TRUE(becomesTrue(waiting, 10000));
    QThread::msleep(100);
    EXPECT_FALSE(locked);
    first.reset();
    EXPECT_TRUE(second->wait(10000));
    EXPECT_TRUE(locked);
    EXPECT_EQ(line, TextLock::waitingLine());
}

}  // namespace
