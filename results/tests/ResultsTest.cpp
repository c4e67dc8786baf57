#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <memory>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/OutputNames.h"
#include "results/Categories.h"
#include "results/ResultExport.h"
#include "results/ResultKinds.h"
#include "results/ResultsBrowser.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

class RecordingSink : public CommandSink {
  public:
    void status(const QString& text) override { statuses << text; }
    void progressReset(int maximum) override {
        resets << maximum;
        position = 0;
    }
    void progressStep() override { ++position; }
    void log(const QString&) override {}
    QStringList statuses;
    QList<int> resets;
    int position = 0;
};

// Two texts filed under categories, each with a vocabulary and a sentence
// list registered as the analysis registers them.
class ResultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = &db_.store();
        store_->createTableIfMissing(store::schema::kProccessedTexts,
                                     store::schema::kProccessedTextsColumns);
        store_->ensureRegistry();
        categories::ensureTables(*store_);
        addText(1, "d'artagnan.txt");
        addText(2, "other.txt");
        const int novels = categories::create(*store_, "Романы 'XIX'");
        categories::create(*store_, "Пусто");
        categories::fileText(*store_, novels, 1, 1);
        categories::fileText(*store_, novels, 1, 2);  // the same text filed by a second user
        categories::fileText(*store_, novels, 2, 1);

        words_ = addTable("words_all_1", store::schema::kWordsColumns, 1, 0);
        store_->exec("INSERT INTO words_all_1 VALUES (1, 'д''артаньян', 3, 4, 0.25)");
        store_->exec("INSERT INTO words_all_1 VALUES (2, 'ёж', 12, 1, 1.25E-6)");
        store_->exec("INSERT INTO words_all_1 VALUES (3, 'и', 1, 17, NULL)");
        sentences_ = addTable("sentences_1", store::schema::kSentencesColumns, 1, 2);
        store_->exec("INSERT INTO sentences_1 VALUES (1, 'Он сказал: ''Нет''.')");
        store_->exec("INSERT INTO sentences_1 VALUES (2, 'Всё.')");
        addTable("words_all_2", store::schema::kWordsColumns, 2, 0);
    }

    void addText(int id, const QString& name) {
        store_->exec("INSERT INTO ProccessedTexts VALUES (?, ?, '2026-01-01', '')", {id, name});
    }
    int addTable(const QString& name, const QString& columns, int textId, int kind) {
        store_->ensureTable(name, columns);
        return store_->registerResult(name, textId, kind);
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    static QStringList column(QSqlQuery query) {
        QSqlQueryModel model;
        model.setQuery(std::move(query));
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 0).data().toString();
        return out;
    }

    quillon::testing::TempDatabase db_;
    QTemporaryDir dir_;
    store::Store* store_ = nullptr;
    Session session_;
    int words_ = 0;
    int sentences_ = 0;
};

TEST_F(ResultsTest, BrowsesFromCategoryToTextToResults) {
    browse::ResultsBrowser browser(*store_, session_);
    EXPECT_EQ(column(browser.categoriesQuery()), QStringList({"1", "2"}));
    const int novels = browser.categoryId("Романы 'XIX'");
    EXPECT_EQ(novels, 1);
    EXPECT_EQ(browser.categoryId("нет такого"), 0);
    EXPECT_TRUE(column(browser.textsQuery(0)).isEmpty());
    EXPECT_EQ(column(browser.textsQuery(novels)),
              QStringList({"d'artagnan.txt", "d'artagnan.txt", "other.txt"}));

    EXPECT_EQ(browser.chooseText("d'artagnan.txt"), 1);
    EXPECT_EQ(session_.textId, 1);
    ASSERT_EQ(session_.browsedResults.size(), 2);
    EXPECT_EQ(session_.browsedResults[1].id, sentences_);
    EXPECT_EQ(session_.browsedResults[1].typeId, 2);
    EXPECT_EQ(column(browser.resultNamesQuery(1)), QStringList({"words_all_1", "sentences_1"}));

    // A sentence list comes as lines, every other kind as a table to show in
    // the grid; both with the table's count.
    browse::ShownResult shown = browser.chooseResult("sentences_1");
    EXPECT_EQ(session_.openResult.id, sentences_);
    EXPECT_TRUE(shown.sentences);
    EXPECT_EQ(shown.rows, 2);
    EXPECT_EQ(shown.lines, QStringList({"1  Он сказал: 'Нет'.", "2  Всё."}));
    shown = browser.chooseResult("words_all_1");
    EXPECT_EQ(session_.openResult.id, words_);
    EXPECT_FALSE(shown.sentences);
    EXPECT_EQ(shown.table, "words_all_1");
    EXPECT_EQ(browse::recordCountText(shown.rows), "Всего записей: 3");
    EXPECT_EQ(browser.shownTable(), "words_all_1");

    // An unknown text empties the list and still becomes the current text.
    EXPECT_EQ(browser.chooseText("нет.txt"), 0);
    EXPECT_EQ(session_.textId, 0);
    EXPECT_TRUE(session_.browsedResults.isEmpty());
    EXPECT_EQ(session_.openResult.id, words_);  // the open result stays
}

TEST_F(ResultsTest, TableNamesAreTrimmedCheckedAndMustExist) {
    browse::ResultsBrowser browser(*store_, session_);
    browser.chooseText("d'artagnan.txt");
    browser.chooseResult("sentences_1");
    EXPECT_EQ(browser.chooseResult("  sentences_1   ").rows, 2);

    store_->exec("DROP TABLE words_all_1");
    try {
        browser.chooseResult("words_all_1");
        FAIL() << "a dropped table was shown";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Таблица недоступна!");
    }
    EXPECT_EQ(session_.openResult.id, sentences_);
    EXPECT_EQ(browser.shownTable(), "sentences_1");  // what is shown stays

    for (const char* bad : {"Results; DROP TABLE Results", "x'y", "", "1abc"}) {
        EXPECT_THROW(browser.chooseResult(bad), Error) << bad;
    }
    EXPECT_TRUE(store_->tableExists("Results"));
}

TEST_F(ResultsTest, GridShowsTheTableAndDeletesChosenRows) {
    QSqlTableModel model(nullptr, store_->database());
    browse::showTable(model, "words_all_1");
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 1).data().toString(), "д'артаньян");
    browse::removeRowsOf(model, {0, 2});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), "ёж");
    EXPECT_EQ(store_->queryInt("SELECT COUNT(*) FROM words_all_1"), 1);
    EXPECT_THROW(browse::showTable(model, "words_all_1; --"), Error);
}

TEST_F(ResultsTest, FieldTextFollowsTheDataLayer) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale c(QLocale::C);
    struct Case {
        QVariant value;
        QString ru, c;
    } cases[] = {
        {QVariant(42), "42", "42"},
        {QVariant(qlonglong(-7)), "-7", "-7"},
        {QVariant(0.25), "0,25", "0.25"},
        {QVariant(1.25e-5), "0,0000125", "0.0000125"},
        {QVariant(1.25e-6), "1,25E-6", "1.25E-6"},
        {QVariant(1.0 / 3), "0,333333333333333", "0.333333333333333"},
        {QVariant(QString("слово   ")), "слово   ", "слово   "},
        {QVariant(QMetaType::fromType<double>()), "", ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(browse::fieldText(k.value, ru), k.ru) << k.ru.toStdString();
        EXPECT_EQ(browse::fieldText(k.value, c), k.c) << k.c.toStdString();
        QString line;
        browse::appendField(line, k.value, ru);
        EXPECT_EQ(line, k.ru + "  ");
    }
    EXPECT_EQ(browse::TypeName(7), "Распределеие частот");
    EXPECT_EQ(browse::TypeName(11), "Меры связи слов");
    EXPECT_EQ(browse::TypeName(13), "Ключевые слова");
    EXPECT_EQ(browse::TypeName(14), "Распределение по текстам");
    EXPECT_EQ(browse::TypeName(15), "");
}

TEST_F(ResultsTest, ExportWritesRowLinesInWindows1251) {
    applyOutputNames(session_, deriveOutputNames(dir_.filePath("out/letters.frq")));
    QDir(dir_.path()).mkpath("out");
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    RecordingSink sink;

    const Result words = browse::resultById(*store_, words_);
    const QString wordsFile = browse::exportResult(*store_, session_, words, sink, ru);
    EXPECT_EQ(wordsFile, dir_.filePath("out/letters_all.wrd"));
    EXPECT_EQ(read(wordsFile), toCp1251("1  д'артаньян  3  4  0,25  \r\n"
                                        "2  ёж  12  1  1,25E-6  \r\n"
                                        "3  и  1  17    \r\n"));
    EXPECT_EQ(sink.statuses.last(), "Запись файла " + wordsFile);
    EXPECT_EQ(sink.resets, QList<int>({3, 0}));
    EXPECT_EQ(sink.position, 0);

    const QString sentenceFile = browse::exportResult(
        *store_, session_, browse::resultById(*store_, sentences_), sink, QLocale::c());
    EXPECT_EQ(sentenceFile, dir_.filePath("out/letters.sen"));
    EXPECT_EQ(read(sentenceFile), toCp1251("1  Он сказал: 'Нет'.  \r\n2  Всё.  \r\n"));

    // An empty table gives an empty file.
    EXPECT_EQ(browse::exportTable(*store_, "words_all_2", dir_.filePath("empty.txt"), sink), 0);
    EXPECT_EQ(read(dir_.filePath("empty.txt")), QByteArray());
    EXPECT_THROW(browse::resultById(*store_, 99), Error);
}

// The export reads SQLite directly; its bytes must be those of the values as
// the Qt driver gives them, put through the codec.
TEST_F(ResultsTest, ExportMatchesTheDriversValues) {
    store_->exec("CREATE TABLE mixed (id INTEGER PRIMARY KEY, a TEXT, b FLOAT, c BIGINT)");
    const QVariantList rows[] = {
        {1, "«Ёлка» — №5…", 2.0, -9000000000LL},
        {2, "emoji 😀 and € ™", 0.1, 0},
        {3, QVariant(), QVariant(), QVariant()},
        {4, "   ", -1.5e20, 255},
    };
    for (const QVariantList& r : rows)
        store_->exec("INSERT INTO mixed VALUES (?, ?, ?, ?)", r);
    QByteArray expected;
    QSqlQuery q = store_->exec("SELECT * FROM mixed ORDER BY id");
    while (q.next()) {
        QString line;
        for (int c = 0; c < 4; ++c)
            browse::appendField(line, q.value(c));
        expected += toCp1251(line) + "\r\n";
    }
    NullSink sink;
    browse::exportTable(*store_, "mixed", dir_.filePath("mixed.txt"), sink);
    EXPECT_EQ(read(dir_.filePath("mixed.txt")), expected);
    EXPECT_TRUE(expected.startsWith(toCp1251("1  «Ёлка» — №5…  2  -9000000000  \r\n")));
}

TEST_F(ResultsTest, ExportFailureNamesTheFileAndKeepsTheOldOne) {
    NullSink sink;
    const QString missingFolder = dir_.filePath("no/such/folder/out.wrd");
    try {
        browse::exportTable(*store_, "words_all_1", missingFolder, sink);
        FAIL() << "no error for an impossible file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(missingFolder)) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith("Не удалось создать файл"));
        EXPECT_TRUE(e.message().contains("не существует")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A table that fails part way leaves the earlier file as it was.
    const QString earlier = dir_.filePath("earlier.wrd");
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    store_->exec("CREATE TABLE noid (word TEXT)");
    EXPECT_THROW(browse::exportTable(*store_, "noid", earlier, sink), Error);
    EXPECT_EQ(read(earlier), "old");
}

TEST_F(ResultsTest, PrintFileWithAndWithoutSavePath) {
    browse::ResultsBrowser browser(*store_, session_);
    browser.chooseText("d'artagnan.txt");
    browser.chooseResult("sentences_1");
    EXPECT_EQ(browser.printFile(), QDir(QDir::tempPath()).filePath("quillon_sentences_1.txt"));
    applyOutputNames(session_, deriveOutputNames(dir_.filePath("letters.frq")));
    EXPECT_EQ(browser.printFile(), dir_.filePath("letters.sen"));
}

}  // namespace
