// quillon-batch analyse end to end: a small real text with the shipped
// dictionary and the real library, into a fresh SQLite database.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <vector>

#include "core/Cp1251.h"
#include "store/Accounts.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

BatchRun batch(const QString& database, const QString& folder, const QStringList& args,
               const QString& killAfterRows = {}) {
    BatchCall call{database, folder};
    if (!killAfterRows.isEmpty()) {
        call.environment.append({"QUILLON_FILL_KILL_AFTER", killAfterRows});
    }
    return runBatch(QStringLiteral(QUILLON_BATCH), args, call);
}

void writeText(const QString& path) {
    ASSERT_TRUE(
        writeBytes(path, toCp1251(u8("Мама мыла раму. Папа читал газету, а мама мыла окно.\r\n"
                                     "Кот спал на окне. Мама любила кота.\r\n"))));
}

const QStringList kTables = {"words_all_1", "words_network_1", "sentences_1",
                             "pares_1",     "network_1",       "words_friquency_1"};

// Every registered table of text 1 with its rows, and the registry.
QStringList snapshot(store::Store& store) {
    QStringList out = registry(store);
    for (const QString& table : kTables) {
        if (store.tableExists(table)) {
            out << table << rows(store, table);
        }
    }
    return out;
}

}  // namespace

// --user takes a login as every tool does (composed to NFC); a login no
// account may have is refused with its reason, and never echoed raw.
TEST(BatchAnalyse, UserLoginsAreComposedAndRefusalsSayWhy) {
    TempDatabase db;
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    store::accounts::create(db.store(), u8("Андреи\u0306"), "secret");
    const struct {
        QString login;
        int exitCode;
        QStringList said;  // words of standard error
    } cases[] = {
        {u8("Андрей"), 0, {}},
        {u8("eve\x1b[2J"), 1, {u8("печатн"), "U+001B"}},
        {"nobody", 1, {u8("нет учетной записи «nobody»")}},
    };
    for (const auto& c : cases) {
        const BatchRun run =
            batch(db.value(), db.folder(),
                  {"analyse", "--save", db.folder() + "/out", "--user", c.login, text});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QChar(0x1b)));
        for (const QString& word : c.said) {
            EXPECT_TRUE(run.err.contains(word)) << run.err.toStdString();
        }
    }
}

TEST(BatchAnalyse, AnalysesTextsIntoTheDatabase) {
    TempDatabase db;
    const QString database = db.value();  // the tool opens the test database itself
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    store::Store& store = db.store();
    store::accounts::ensureTable(store);
    store::accounts::create(store, "anna", "secret");
    const BatchRun run = batch(database, db.folder(),
                               {"analyse", "--save", db.folder() + "/out", "--user", "anna",
                                "--category", u8("Проза"), text, db.folder() + "/missing.txt"});
    // The second text cannot be read: a clear message, the first one stays stored.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("missing.txt")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u8("Количество предложений: 4"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("АНАЛИЗ ЗАВЕРШЕН")));
    EXPECT_FALSE(run.out.contains(u8("угадано")));
    // The network builder's diagnostics lie beside the output files.
    EXPECT_TRUE(QFileInfo::exists(db.folder() + "/out_errors.txt"));

    EXPECT_EQ(registry(store),
              QStringList({"1|words_all_1|1|0|0|0|0", "2|words_network_1|1|1|0|0|0",
                           "3|sentences_1|1|2|0|0|0", "4|pares_1|1|5|0|0|0",
                           "5|network_1|1|6|0|0|0", "6|words_friquency_1|1|7|0|0|0"}));
    const QStringList words = rows(store, "words_all_1", "word, friquency");
    EXPECT_TRUE(words.contains(u8("мама|3"))) << words.join(' ').toStdString();
    EXPECT_TRUE(words.contains(u8("окно|2")));
    EXPECT_TRUE(words.contains(u8("кот|2")));
    EXPECT_GT(rows(store, "pares_1").size(), 10);
    EXPECT_FALSE(rows(store, "network_1").isEmpty());
    EXPECT_EQ(rows(store, "sentences_1", "sentence").first(), u8("Мама мыла раму. "));
    EXPECT_EQ(rows(store, "ProccessedTexts", "name").first().trimmed(), "mama.txt");
    EXPECT_EQ(rows(store, "Categories", "name").first().trimmed(), u8("Проза"));
    EXPECT_EQ(store.queryInt("SELECT count(*) FROM " + store.quoted("Connect") +
                             " WHERE categoryId=1 AND textId=1"),
              1);

    // A file that is not text is refused and not registered.
    const QString pdf = db.folder() + "/paper.txt";
    ASSERT_TRUE(writeBytes(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    const BatchRun refused =
        batch(database, db.folder(), {"analyse", "--save", db.folder() + "/out", pdf});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("PDF")) << refused.err.toStdString();
    EXPECT_EQ(store.queryInt("SELECT count(*) FROM ProccessedTexts"), 1);

    // A result as CSV by its Results id, every result of the text by its name.
    const QString csv = db.folder() + "/sentences.csv";
    const BatchRun exported =
        batch(database, db.folder(), {"export", "--format", "csv", "--result", "3", "--save", csv});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              u8("id,sentence\r\n1,Мама мыла раму. \r\n2,\" Папа читал газету, а мама мыла "
                 "окно.  \"\r\n3,  Кот спал на окне. \r\n4, Мама любила кота.   \r\n"));
    const BatchRun all = batch(
        database, db.folder(),
        {"export", "--format", "csv", "--text", "mama.txt", "--save", db.folder() + "/all.csv"});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    for (const QString& table : kTables)
        EXPECT_TRUE(QFileInfo::exists(db.folder() + "/all_" + table + ".csv"))
            << table.toStdString();
    EXPECT_EQ(
        batch(database, db.folder(), {"export", "--format", "csv", "--result", "99", "--save", csv})
            .exitCode,
        1);
}

// A run killed part-way (at several rows of the whole run, so in different
// builders) never registers a partial table, and a killed re-analysis leaves
// the earlier complete tables and registrations exactly as they were.
TEST(BatchAnalyse, KilledRunsLeaveOnlyCompleteTables) {
    TempDatabase db;
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    const QStringList args = {"analyse", "--save", db.folder() + "/out", text};

    const BatchRun first = batch(db.value(), db.folder(), args, "40");
    ASSERT_TRUE(first.killed) << first.out.toStdString();
    const QStringList partial = registry(db.store());
    // A new text's run that did not end registers nothing at all.
    EXPECT_TRUE(partial.isEmpty()) << partial.join('\n').toStdString();
    QStringList partialTables;
    for (const QString& table : kTables) {
        if (db.store().tableExists(table)) {
            partialTables << table << rows(db.store(), table);
        }
    }

    ASSERT_EQ(batch(db.value(), db.folder(), args).exitCode, 0);
    const QStringList complete = snapshot(db.store());
    // What the killed first run registered equals the complete run's rows.
    for (const QString& line : partial) {
        EXPECT_TRUE(registry(db.store()).contains(line)) << line.toStdString();
    }
    EXPECT_LT(partial.size(), 6);
    for (const QString& line : partialTables) {
        EXPECT_TRUE(complete.contains(line)) << line.toStdString();
    }

    for (const char* killAt : {"0", "20", "45", "70"}) {
        const BatchRun run = batch(db.value(), db.folder(), args, killAt);
        EXPECT_TRUE(run.killed) << killAt;
        EXPECT_EQ(snapshot(db.store()), complete) << killAt;
    }
    ASSERT_EQ(batch(db.value(), db.folder(), args).exitCode, 0);
    EXPECT_EQ(snapshot(db.store()), complete);
    EXPECT_FALSE(db.store().tableExists("pares_1__fill"));
}

// A dictionary that cannot be loaded ends the analysis before anything is
// registered, with its reason and exit code 1, instead of an analysis that
// recognises no word.
TEST(BatchAnalyse, UnloadableDictionaryIsAnError) {
    TempDatabase db;
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    const QString data = db.folder() + "/data";
    ASSERT_TRUE(QDir().mkpath(data));
    for (const char* name : {"main.dic", "end.mdl", "types.chn"}) {
        ASSERT_TRUE(writeBytes(data + "/" + name, "a 1 b\n"));
    }
    const struct {
        qint64 size;  // of main.dic
        const char* reason;
    } cases[] = {{(qint64(256) << 20) + (1 << 20), "слишком велик"}, {0, "пуст"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::resize(data + "/main.dic", c.size));  // sparse when large
        BatchCall call{db.value(), db.folder()};
        call.environment.append({"QUILLON_DATA_DIR", data});
        const BatchRun run = runBatch(QStringLiteral(QUILLON_BATCH),
                                      {"analyse", "--save", db.folder() + "/out", text}, call);
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_TRUE(run.err.contains(u8(c.reason)) && run.err.contains("main.dic"))
            << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(u8("Всего слов"))) << run.out.toStdString();
        EXPECT_FALSE(db.store().tableExists("ProccessedTexts") &&
                     db.store().queryInt("SELECT count(*) FROM ProccessedTexts") > 0);
    }
}

// The text changes between two runs; the re-analysis is killed at the border
// between any two of its tables (and inside the first): the text keeps the
// whole earlier set of tables, never the new vocabulary beside the old pairs.
// Once a run ends, the whole new set is there.
TEST(BatchAnalyse, KilledReanalysisOfAChangedTextKeepsTheEarlierSet) {
    TempDatabase db;
    const QString text = db.folder() + "/mama.txt";
    const QStringList args = {"analyse", "--save", db.folder() + "/out", text};
    const QByteArray changed =
        toCp1251(u8("Кот спал. Пес лаял на кота, а кот спал дальше. Мама ушла.\r\n"));
    // The new text's set first, to know where each of its tables ends.
    ASSERT_TRUE(writeBytes(text, changed));
    ASSERT_EQ(batch(db.value(), db.folder(), args).exitCode, 0);
    const QStringList newSet = snapshot(db.store());
    QStringList borders = {"3"};
    int written = 0;
    for (const QString& table : kTables) {
        written += db.store().queryInt("SELECT count(*) FROM " + table);
        borders << QString::number(written);
    }
    borders.removeLast();  // after the last row the run can no longer be killed in a fill

    writeText(text);
    ASSERT_EQ(batch(db.value(), db.folder(), args).exitCode, 0);
    const QStringList oldSet = snapshot(db.store());
    ASSERT_NE(oldSet, newSet);

    ASSERT_TRUE(writeBytes(text, changed));
    for (const QString& killAt : borders) {
        const BatchRun run = batch(db.value(), db.folder(), args, killAt);
        ASSERT_TRUE(run.killed) << killAt.toStdString();
        EXPECT_EQ(snapshot(db.store()), oldSet) << killAt.toStdString();
    }
    ASSERT_EQ(batch(db.value(), db.folder(), args).exitCode, 0);
    EXPECT_EQ(snapshot(db.store()), newSet);
    for (const QString& table : kTables) {
        EXPECT_FALSE(db.store().tableExists(table + "__fill")) << table.toStdString();
    }
}

// Another connection holds the write lock (a write transaction; on the
// server Quillon's write lock with it) before the batch tool starts: the
// tool's first write, the text's registration, waits, and says so in its log
// (the terminal's standard output) while it waits; once the lock is free it finishes.
TEST(BatchAnalyse, WaitingForALockSaysSo) {
    TempDatabase db;
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    db.store().ensureRegistry();
    store::Store holder(db.settings());
    auto held = std::make_unique<store::Transaction>(holder);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", db.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(db.folder());
    process.start(QStringLiteral(QUILLON_BATCH), {"analyse", "--save", db.folder() + "/out", text});
    ASSERT_TRUE(process.waitForStarted());
    const QString line = u8("Ожидание: база данных занята");
    QString out;
    QString err;
    for (int i = 0; i < 200 && !out.contains(line); ++i) {
        process.waitForReadyRead(100);
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
        err += QString::fromLocal8Bit(process.readAllStandardError());
    }
    EXPECT_TRUE(out.contains(line)) << out.toStdString() << err.toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);  // still waiting, nothing registered
    EXPECT_FALSE(out.contains(u8("Текст mama.txt"))) << out.toStdString();

    held->commit();
    held.reset();
    ASSERT_TRUE(process.waitForFinished(120000));
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(u8("АНАЛИЗ ЗАВЕРШЕН"))) << out.toStdString();
}

// Eight analyses of different texts at once on one database (SQLite or the
// server), each filing its text under a category of its own: all finish, and
// the ids of texts, results and categories are unique and dense.
TEST(BatchAnalyse, ParallelAnalysesAllFinish) {
    TempDatabase db;
    store::accounts::ensureTable(db.store());
    store::accounts::create(db.store(), "anna", "secret");
    constexpr int kProcesses = 8;
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", db.value());
    for (int i = 0; i < kProcesses; ++i) {
        const QString text = db.folder() + QString("/text%1.txt").arg(i);
        writeText(text);
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(db.folder());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(QUILLON_BATCH),
                       {"analyse", "--save", db.folder() + QString("/out%1").arg(i), "--user",
                        "anna", "--category", QString("c%1").arg(i), text});
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(300000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    store::Store& store = db.store();
    for (const char* table : {"ProccessedTexts", "Results", "Categories"}) {
        const QString from = QString(" FROM ") + table;
        const int count = store.queryInt("SELECT count(*)" + from);
        EXPECT_EQ(store.queryInt("SELECT count(DISTINCT id)" + from), count) << table;
        EXPECT_EQ(store.queryInt("SELECT MAX(id)" + from), count) << table;
    }
    EXPECT_EQ(store.queryInt("SELECT count(*) FROM Results"), 6 * kProcesses);
    // Every text's tables are whole: the same rows as the first text's.
    for (int id = 2; id <= kProcesses; ++id) {
        for (const QString& table :
             {QString("words_all_"), QString("pares_"), QString("network_")}) {
            EXPECT_EQ(rows(store, table + QString::number(id)), rows(store, table + "1"))
                << (table + QString::number(id)).toStdString();
        }
    }
}

// Two analyses of different texts with the same file name at once: they
// never mix; the tables afterwards are those of one whole run.
TEST(BatchAnalyse, SameNamedTextsNeverMix) {
    TempDatabase db;
    QDir(db.folder()).mkpath("a");
    QDir(db.folder()).mkpath("b");
    const QString a = db.folder() + "/a/text.txt";
    const QString b = db.folder() + "/b/text.txt";
    writeText(a);
    ASSERT_TRUE(writeBytes(b, toCp1251(u8("Кот спал. Пес лаял на кота, а кот спал дальше.\r\n"))));
    ASSERT_EQ(
        batch(db.value(), db.folder(), {"analyse", "--save", db.folder() + "/out", a}).exitCode, 0);
    const QStringList onlyA = snapshot(db.store());
    ASSERT_EQ(
        batch(db.value(), db.folder(), {"analyse", "--save", db.folder() + "/out", b}).exitCode, 0);
    const QStringList onlyB = snapshot(db.store());
    ASSERT_NE(onlyA, onlyB);

    for (int round = 0; round < 2; ++round) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_DATABASE", db.value());
        QProcess first, second;
        for (QProcess* p : {&first, &second}) {
            p->setWorkingDirectory(db.folder());
            p->setProcessEnvironment(env);
        }
        first.start(QStringLiteral(QUILLON_BATCH), {"analyse", "--save", db.folder() + "/o1", a});
        second.start(QStringLiteral(QUILLON_BATCH), {"analyse", "--save", db.folder() + "/o2", b});
        ASSERT_TRUE(first.waitForFinished(120000));
        ASSERT_TRUE(second.waitForFinished(120000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        const QStringList after = snapshot(db.store());
        EXPECT_TRUE(after == onlyA || after == onlyB) << after.join('\n').toStdString();
    }

    // Both in one command, one after another or at once: the second file
    // would be the same text, so it is refused with its reason, and the
    // tables are those of the first.
    for (const char* jobs : {"1", "2"}) {
        const auto run = batch(db.value(), db.folder(),
                               {"analyse", "--jobs", jobs, "--save", db.folder() + "/o", a, b});
        EXPECT_EQ(run.exitCode, 1) << jobs;
        EXPECT_TRUE(run.err.contains(b) && run.err.contains(u8("уже есть в этом запуске")))
            << run.err.toStdString();
        EXPECT_EQ(snapshot(db.store()), onlyA) << jobs;
    }
}

// A device, a FIFO or a folder without texts: a clear refusal at once (a FIFO
// with no writer would block a reader for ever), and nothing stored.
TEST(BatchAnalyse, SpecialFilesAreRefused) {
    TempDatabase db;
    const QString fifo = db.folder() + "/pipe.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QString("/dev/zero"), fifo, db.folder()}) {
        const BatchRun run =
            batch(db.value(), db.folder(), {"analyse", "--save", db.folder() + "/out", path});
        EXPECT_EQ(run.exitCode, 1) << path.toStdString();
        EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
    }
    EXPECT_FALSE(db.store().tableExists("ProccessedTexts"));
}

// --predict: a surname the dictionary lacks is counted, and the log says how
// many words were predicted.
TEST(BatchAnalyse, PredictCountsUnknownWords) {
    TempDatabase db;
    const QString text = db.folder() + "/names.txt";
    ASSERT_TRUE(writeBytes(text, toCp1251(u8("Мама мыла раму. Пыхтеркин читал газету.\r\n"))));
    const BatchRun run = batch(db.value(), db.folder(),
                               {"analyse", "--predict", "--save", db.folder() + "/out", text});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const qsizetype at = run.out.indexOf(u8("Из них угадано: "));
    ASSERT_GE(at, 0) << run.out.toStdString();
    EXPECT_GT(at, run.out.indexOf(u8("Всего слов: ")));
    const QStringList words = rows(db.store(), "words_all_1", "word, type");
    EXPECT_TRUE(words.contains(u8("пыхтеркин|4"))) << words.join(' ').toStdString();
}

// --disambiguate: each word counts once, with the reading chosen in its
// context. The vocabulary adds up to the text's six words (without the
// flag «стали» counts twice, as «сталь» and «стать»), every place of a
// sentence pairs with one word only, and the log says how many ambiguous
// words got a reading.
TEST(BatchAnalyse, DisambiguateCountsEachWordOnce) {
    TempDatabase db;
    const QString text = db.folder() + "/steel.txt";
    ASSERT_TRUE(writeBytes(text, toCp1251(u8("Мы стали друзьями. Нож из стали.\r\n"))));
    const auto sum = [&db](const QString& table) {
        int total = 0;
        for (const QString& f : rows(db.store(), table, "friquency")) {
            total += f.toInt();
        }
        return total;
    };
    const BatchRun plain =
        batch(db.value(), db.folder(), {"analyse", "--save", db.folder() + "/out", text});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.out.contains(u8("Омонимия")));
    EXPECT_GT(sum("words_all_1"), 6);

    const BatchRun run = batch(db.value(), db.folder(),
                               {"analyse", "--disambiguate", "--save", db.folder() + "/out", text});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(sum("words_all_1"), 6);
    const QStringList lines = run.out.split('\n');
    const qsizetype total =
        lines.indexOf(u8("Всего слов: ") + QString::number(rows(db.store(), "words_all_1").size()));
    ASSERT_GE(total, 0) << run.out.toStdString();
    EXPECT_TRUE(lines.value(total + 1).startsWith(u8("Омонимия снята: "))) << run.out.toStdString();
    QMap<QString, QString> wordAt;  // "sentence:place" -> word
    for (const QString& row :
         rows(db.store(), "pares_1", "predlId, word1InSent, word1Id, word2InSent, word2Id")) {
        const QStringList f = row.split('|');
        for (int side : {1, 3}) {
            const QString place = f[0] + ':' + f[side];
            EXPECT_EQ(wordAt.value(place, f[side + 1]), f[side + 1]) << place.toStdString();
            wordAt.insert(place, f[side + 1]);
        }
    }
    EXPECT_FALSE(wordAt.isEmpty());
}

// Ctrl+C once the vocabularies are stored: the run stops at the next unit,
// row or sentence with exit code 130; the vocabularies stay registered, the
// table being built is not.
TEST(BatchAnalyse, InterruptStopsCleanly) {
    TempDatabase db;
    const QString text = db.folder() + "/long.txt";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray sentence = toCp1251(u8("Старый дом стоял у реки, а дети пели песни. "));
        for (int i = 0; i < 20000; ++i) {
            f.write(sentence);
            if (i % 10 == 9) {
                f.write("\r\n");
            }
        }
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", db.value());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLON_BATCH), {"analyse", "--save", db.folder() + "/out", text});
    QByteArray out;
    while (!out.contains(u8("Построение списков слов завершено").toLocal8Bit())) {
        ASSERT_TRUE(process.waitForReadyRead(120000)) << out.toStdString();
        out += process.readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(u8("Прервано пользователем"))) << err.toStdString();
    EXPECT_FALSE(QString::fromLocal8Bit(out + process.readAllStandardOutput())
                     .contains(u8("АНАЛИЗ ЗАВЕРШЕН")));
    // Stopped after the vocabularies were built and before the last
    // builder: the run's tables go in place together or not at all, so this
    // new text has none, and no temporary table is left behind.
    EXPECT_TRUE(registry(db.store()).isEmpty()) << registry(db.store()).join(' ').toStdString();
    for (const QString& table : kTables) {
        EXPECT_FALSE(db.store().tableExists(table)) << table.toStdString();
        EXPECT_FALSE(db.store().tableExists(table + "__fill")) << table.toStdString();
    }
}

namespace {

// Five small texts of different lengths made from a few sentences, so that
// they share words but differ in their counts and pairs.
void writeCorpus(const QString& folder) {
    const char* sentences[] = {"Мама мыла раму.",
                               "Папа читал газету, а мама мыла окно.",
                               "Кот спал на окне.",
                               "Мама любила кота.",
                               "Дети шли в школу по длинной дороге.",
                               "Старый дом стоял у реки.",
                               "Река была холодной и быстрой.",
                               "Папа купил новую газету."};
    unsigned seed = 7;
    for (int t = 1; t <= 5; ++t) {
        QString text;
        for (int s = 0; s < 6 + 5 * t; ++s) {
            seed = seed * 1103515245u + 12345u;
            text += u8(sentences[(seed >> 16) % 8]) + (s % 4 == 3 ? "\r\n" : " ");
        }
        // In a sub-folder, one text: a folder is searched at every depth.
        const QString path =
            t == 5 ? folder + "/more/text5.txt" : folder + QStringLiteral("/text%1.txt").arg(t);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeBytes(path, toCp1251(text)));
    }
    ASSERT_TRUE(writeBytes(folder + "/notes.md", "not a text of the corpus\n"));
}

// The registry, the texts and every table of texts 1..5 with their rows. The
// ids of the registry's rows follow the order in which the tables were
// finished, which texts analysed at once do not keep: they are left out.
QStringList corpusSnapshot(store::Store& store) {
    QStringList results;
    for (const QString& row : registry(store)) {
        results << row.section('|', 1);
    }
    results.sort();
    QStringList out = results;
    for (const QString& text : rows(store, "ProccessedTexts", "id, name")) {
        out << text.trimmed();
    }
    QSqlQuery filed = store.exec("SELECT categoryId, textId FROM " + store.quoted("Connect") +
                                 " ORDER BY textId");
    while (filed.next()) {
        out << filed.value(0).toString() + "|" + filed.value(1).toString();
    }
    for (int id = 1; id <= 5; ++id) {
        for (const QString& base : kTables) {
            const QString table = base.chopped(1) + QString::number(id);
            out << table << (store.tableExists(table) ? rows(store, table) : QStringList{"-"});
        }
    }
    return out;
}

// The corpus's files (writeCorpus) in the order a folder gives them: by their
// paths.
QStringList corpusFiles(const QString& folder) {
    return {folder + "/more/text5.txt", folder + "/text1.txt", folder + "/text2.txt",
            folder + "/text3.txt", folder + "/text4.txt"};
}

// The options of every corpus run: prediction and disambiguation on, so that
// the workers' sessions must do what the library's own state does.
QStringList corpusOptions() {
    return {"analyse", "--category", u8("Проза"), "--user", "anna", "--predict", "--disambiguate"};
}

// Makes anna's account in db.
void addAnna(TempDatabase& db) {
    store::accounts::ensureTable(db.store());
    store::accounts::create(db.store(), "anna", "secret");
}

// The tables of analysing files one at a time (--jobs 1) into db, which has
// anna's account; empty after a failed run.
QStringList singleRuns(TempDatabase& db, const QStringList& files) {
    for (const QString& file : files) {
        const BatchRun run = batch(db.value(), db.folder(),
                                   corpusOptions() << "--save" << db.folder() + "/out"
                                                   << "--jobs"
                                                   << "1" << file);
        if (run.exitCode != 0) {
            ADD_FAILURE() << run.err.toStdString();
            return {};
        }
    }
    return corpusSnapshot(db.store());
}

}  // namespace

// --jobs 2 over a folder gives every text the tables that analysing the
// texts one at a time gives; a text that cannot be read among good ones is
// named with its reason, the others are analysed and the exit code is 1.
TEST(BatchAnalyse, ParallelRunsGiveTheTablesOfSingleRuns) {
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    writeCorpus(texts.path());
    const QStringList files = corpusFiles(texts.path());
    QStringList single;
    {
        TempDatabase db;
        addAnna(db);
        single = singleRuns(db, files);
    }
    ASSERT_GT(single.size(), 100);

    TempDatabase db;
    addAnna(db);
    const BatchRun run = batch(db.value(), db.folder(),
                               corpusOptions() << "--save" << db.folder() + "/out"
                                               << "--jobs"
                                               << "2" << texts.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(corpusSnapshot(db.store()), single);
    EXPECT_FALSE(run.out.contains("notes.md"));
    EXPECT_TRUE(run.out.contains(u8("Текстов: 5, проанализировано: 5, с ошибкой: 0")))
        << run.out.toStdString();

    // A missing file and one that is not text among good ones.
    const QString pdf = texts.path() + "/paper.txt";
    ASSERT_TRUE(writeBytes(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    const BatchRun mixed = batch(db.value(), db.folder(),
                                 {"analyse", "--save", db.folder() + "/out", "--jobs", "2",
                                  files[1], texts.path() + "/missing.txt", pdf, files[2]});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_TRUE(mixed.err.contains("missing.txt")) << mixed.err.toStdString();
    EXPECT_TRUE(mixed.err.contains("PDF")) << mixed.err.toStdString();
    EXPECT_TRUE(mixed.out.contains(u8("Текстов: 4, проанализировано: 2, с ошибкой: 2")))
        << mixed.out.toStdString();
    EXPECT_TRUE(mixed.out.contains("text1.txt") && mixed.out.contains("text2.txt"));

    // --jobs must be a whole number from 1.
    for (const char* bad : {"0", "two", "-3"}) {
        const BatchRun refused =
            batch(db.value(), db.folder(),
                  {"analyse", "--save", db.folder() + "/out", "--jobs", bad, files[0], files[1]});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_TRUE(refused.err.contains("--jobs")) << refused.err.toStdString();
    }
}

namespace {

bool onServer(const TempDatabase& db) {
    return db.settings().kind == store::Settings::Kind::Postgres;
}

// Starts a queue worker with the analysis options the single runs use.
std::unique_ptr<QProcess> startWorker(const TempDatabase& db, const QStringList& extra = {},
                                      const QString& killAfterRows = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", db.value());
    if (!killAfterRows.isEmpty()) {
        env.insert("QUILLON_FILL_KILL_AFTER", killAfterRows);
    }
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(db.folder());
    process->start(QStringLiteral(QUILLON_BATCH),
                   QStringList{"analyse", "--queue", "--save", db.folder() + "/out", "--predict",
                               "--disambiguate"}
                       << extra);
    return process;
}

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished finish(QProcess& process) {
    Finished finished;
    if (process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit) {
        finished.exitCode = process.exitCode();
    }
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// How often each text was reported analysed or failed by the workers' logs.
QMap<QString, int> textsReported(const QStringList& outputs) {
    QMap<QString, int> seen;
    static const QRegularExpression line(QStringLiteral("^Текст (\\S+) \\(id"),
                                         QRegularExpression::MultilineOption);
    for (const QString& out : outputs) {
        for (auto it = line.globalMatch(out); it.hasNext();) {
            ++seen[it.next().captured(1)];
        }
    }
    return seen;
}

}  // namespace

// The queue lives on a server: on SQLite every queue command is refused with
// the reason before anything is written.
TEST(BatchQueue, RefusedOnSqlite) {
    TempDatabase db;
    if (onServer(db)) {
        GTEST_SKIP() << "the queue is refused only on SQLite";
    }
    const QString text = db.folder() + "/mama.txt";
    writeText(text);
    for (const QStringList& args :
         {QStringList{"queue", "add", text}, QStringList{"queue", "status"},
          QStringList{"analyse", "--queue", "--save", db.folder() + "/out"}}) {
        const BatchRun run = batch(db.value(), db.folder(), args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(u8("только на сервере PostgreSQL"))) << run.err.toStdString();
    }
    EXPECT_FALSE(db.store().tableExists("ProccessedTexts"));
    EXPECT_FALSE(db.store().tableExists("Results"));
}

// Workers share the queue's texts: a worker killed in the middle of a text
// leaves it to the next one, two workers at once (one of them on two
// threads) finish the rest, each text is analysed to its end exactly once
// and every table is that of analysing the texts one at a time.
TEST(BatchQueue, WorkersShareTheTextsAndTakeOverADeadWorkersText) {
    QStringList single;
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    writeCorpus(texts.path());
    const QStringList files = corpusFiles(texts.path());
    {
        TempDatabase db;
        if (!onServer(db)) {
            GTEST_SKIP() << "the queue needs a server (QUILLON_TEST_DATABASE)";
        }
        addAnna(db);
        single = singleRuns(db, files);
    }
    ASSERT_GT(single.size(), 100);

    TempDatabase db;
    addAnna(db);
    const BatchRun added =
        batch(db.value(), db.folder(),
              {"queue", "add", "--user", "anna", "--category", u8("Проза"), texts.path()});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(u8("Добавлено в очередь: 5"))) << added.out.toStdString();

    // Killed (SIGKILL) while it writes the rows of its first text.
    auto doomed = startWorker(db, {"--jobs", "1"}, "40");
    ASSERT_TRUE(doomed->waitForFinished(180000));
    ASSERT_EQ(doomed->exitStatus(), QProcess::CrashExit);
    const BatchRun left = batch(db.value(), db.folder(), {"queue", "status"});
    EXPECT_TRUE(left.out.contains(u8("текстов 5; ожидают: 5, анализируются: 0, готово: 0")))
        << left.out.toStdString();
    EXPECT_TRUE(left.out.contains(u8("ожидает снова")) && left.out.contains("text5.txt"))
        << left.out.toStdString();

    auto first = startWorker(db, {"--jobs", "1"});
    auto second = startWorker(db, {"--jobs", "2"});
    const Finished one = finish(*first);
    const Finished two = finish(*second);
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    ASSERT_EQ(two.exitCode, 0) << two.err.toStdString();
    const QMap<QString, int> reported = textsReported({one.out, two.out});
    EXPECT_EQ(reported.keys(),
              QStringList({"text1.txt", "text2.txt", "text3.txt", "text4.txt", "text5.txt"}));
    for (auto it = reported.begin(); it != reported.end(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
    EXPECT_TRUE((one.out + two.out)
                    .contains(u8("Текст text5.txt (id 1, запись очереди 1, "
                                 "взят повторно)")))
        << (one.out + two.out).toStdString();
    EXPECT_EQ(corpusSnapshot(db.store()), single);

    const BatchRun status = batch(db.value(), db.folder(), {"queue", "status"});
    EXPECT_TRUE(
        status.out.contains(u8("текстов 5; ожидают: 0, анализируются: 0, готово: 5, "
                               "с ошибкой: 0")))
        << status.out.toStdString();
}

// A text that a worker cannot read is marked failed with its reason while
// the others are analysed; what is not a text is not queued at all; adding
// finished texts again puts them back in the queue.
TEST(BatchQueue, FailedTextsKeepTheirReason) {
    TempDatabase db;
    if (!onServer(db)) {
        GTEST_SKIP() << "the queue needs a server (QUILLON_TEST_DATABASE)";
    }
    const QString texts = db.folder() + "/texts";
    writeCorpus(texts);
    const QString pdf = db.folder() + "/paper.txt";
    ASSERT_TRUE(writeBytes(pdf, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    const BatchRun added = batch(db.value(), db.folder(),
                                 {"queue", "add", texts + "/text1.txt", pdf, texts + "/text2.txt",
                                  texts + "/text3.txt", db.folder() + "/missing.txt"});
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_TRUE(added.err.contains("paper.txt") && added.err.contains("PDF"))
        << added.err.toStdString();
    EXPECT_TRUE(added.err.contains("missing.txt")) << added.err.toStdString();
    EXPECT_TRUE(
        added.out.contains(u8("Добавлено в очередь: 3, снова: 0, уже были в ней: 0, не "
                              "добавлено: 2")))
        << added.out.toStdString();

    // Changed into something else after it was queued.
    const QByteArray good = fileBytes(texts + "/text2.txt");
    ASSERT_TRUE(writeBytes(texts + "/text2.txt", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    const BatchRun run =
        batch(db.value(), db.folder(), {"analyse", "--queue", "--save", db.folder() + "/out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("text2.txt") && run.err.contains("PDF")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u8("Из очереди проанализировано: 2, с ошибкой: 1")))
        << run.out.toStdString();
    EXPECT_TRUE(db.store().tableExists("words_all_1") && db.store().tableExists("words_all_3"));
    EXPECT_FALSE(db.store().tableExists("words_all_2"));

    const BatchRun status = batch(db.value(), db.folder(), {"queue", "status"});
    EXPECT_EQ(status.exitCode, 0);
    const QStringList lines = status.out.split('\n');
    EXPECT_TRUE(lines.value(0).contains(
        u8("текстов 3; ожидают: 0, анализируются: 0, готово: 2, с ошибкой: 1")))
        << status.out.toStdString();
    EXPECT_TRUE(lines.value(1).startsWith(u8("ошибка")) && lines.value(1).contains("text2.txt") &&
                lines.value(1).contains("PDF"))
        << status.out.toStdString();

    // Mended, and the whole folder added: its new texts and the finished ones
    // are analysed (again).
    ASSERT_TRUE(writeBytes(texts + "/text2.txt", good));
    const BatchRun again = batch(db.value(), db.folder(), {"queue", "add", texts});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(u8("Снова в очереди: ") + texts + "/text2.txt"))
        << again.out.toStdString();
    const BatchRun rest =
        batch(db.value(), db.folder(), {"analyse", "--queue", "--save", db.folder() + "/out"});
    EXPECT_EQ(rest.exitCode, 0) << rest.err.toStdString();
    EXPECT_EQ(textsReported({rest.out}).keys(),
              QStringList({"text1.txt", "text2.txt", "text3.txt", "text4.txt", "text5.txt"}));
    EXPECT_TRUE(db.store().tableExists("words_all_2"));
}

namespace {

struct TerminalRun {
    int exitCode = -1;
    QString out;
    QString err;  // what the terminal was shown
};

// Runs quillon-batch with its stderr on a pseudo-terminal.
TerminalRun runOnTerminal(const TempDatabase& db, const QStringList& args) {
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_DATABASE", db.value());
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QString::fromLocal8Bit(::ptsname(master)));
    process.start(QStringLiteral(QUILLON_BATCH), args);
    QByteArray shown;
    char buffer[4096];
    auto readShown = [&](int timeout) {
        pollfd ready{master, POLLIN, 0};
        while (::poll(&ready, 1, timeout) > 0) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            shown.append(buffer, n);
        }
    };
    while (!process.waitForFinished(100)) {
        readShown(0);
    }
    readShown(100);
    ::close(master);
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromUtf8(shown);
    return run;
}

}  // namespace

// On a terminal the progress line of a parallel run and of a queue worker is
// redrawn in place: a carriage return before it and the rest of the line
// cleared after it, never those escapes written out as text; the summary
// follows on stdout.
TEST(BatchAnalyse, ProgressLineIsRedrawnOnATerminal) {
    TempDatabase db;
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    writeCorpus(texts.path());
    const TerminalRun parallel =
        runOnTerminal(db, {"analyse", "--jobs", "2", "--save", db.folder() + "/out", texts.path()});
    EXPECT_EQ(parallel.exitCode, 0) << parallel.err.toStdString();
    EXPECT_TRUE(parallel.err.contains(u8("\rТексты: 0 из 5, ")) &&
                parallel.err.contains(u8("\rТексты: 5 из 5, ")))
        << parallel.err.toStdString();
    std::vector<TerminalRun> runs = {parallel};

    if (onServer(db)) {
        const BatchRun added = batch(db.value(), db.folder(), {"queue", "add", texts.path()});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        const TerminalRun worker = runOnTerminal(
            db, {"analyse", "--queue", "--jobs", "2", "--save", db.folder() + "/out"});
        EXPECT_EQ(worker.exitCode, 0) << worker.err.toStdString();
        EXPECT_TRUE(worker.err.contains(u8("\rТексты очереди: 0 из 5 (этим процессом: 0), ")))
            << worker.err.toStdString();
        EXPECT_TRUE(worker.err.contains(u8("\rТексты очереди: 5 из 5 (этим процессом: 5), ")) &&
                    worker.err.contains(u8(", осталось 0:00\x1b[K")))
            << worker.err.toStdString();
        EXPECT_TRUE(worker.out.contains(u8("Итог:")) &&
                    worker.out.contains(u8("Из очереди проанализировано: 5, с ошибкой: 0")))
            << worker.out.toStdString();
        runs.push_back(worker);
    }
    for (const TerminalRun& run : runs) {
        EXPECT_TRUE(run.err.contains("\x1b[K"));
        EXPECT_FALSE(run.err.contains("\\r") || run.err.contains("\\x1b")) << run.err.toStdString();
    }
}
