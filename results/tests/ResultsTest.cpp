/*
 * Checks the results side of the program: browsing from category to text to result, showing a
 * table in a grid with Russian captions, formatting single values, and exporting tables to
 * Windows-1251 files. Each test gets a fixture store holding the texts table, the result registry
 * and the category tables, with two texts and a word list and a sentence list registered for text
 * 1. `ResultsBrowser` records every choice in the shared `Session` (`textId`, `browsedResults`,
 * `openResult`), and the exports read those names and report progress through a `CommandSink`.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <memory>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/OutputNames.h"
#include "results/Categories.h"
#include "results/ResultExport.h"
#include "results/ResultKinds.h"
#include "results/ResultsBrowser.h"
#include "store/ColumnCaptions.h"
#include "store/RowsModel.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

// Keeps each status text and each progress maximum. `position` counts the steps made since the
// last reset.
class RecordingSink : public CommandSink {
  public:
    void status(const QString& text) override { statuses << text; }
    void progressReset(int maximum) override {
        resets << maximum;
        // Resetting the count lets the export test check where progress ends after its final
        // reset.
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
    // The texts table and the registry must exist before texts are added and results registered.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = &db_.store();
        store_->createTableIfMissing(store::schema::kProccessedTexts,
                                     store::schema::kProccessedTextsColumns);
        store_->ensureRegistry();
        categories::ensureTables(*store_);
        // The apostrophe in the name checks that every query quotes or binds its values.
        addText(1, "d'artagnan.txt");
        addText(2, "other.txt");
        const int novels = categories::create(*store_, "Романы 'XIX'");
        categories::create(*store_, "Пусто");
        categories::fileText(*store_, novels, 1, 1);
        // Text 1 is filed twice, so `textsQuery` for this category lists it twice (once per user).
        categories::fileText(*store_, novels, 1, 2);  // the same text filed by a second user
        categories::fileText(*store_, novels, 2, 1);

        // Kind 0 is a word list and kind 2 a sentence list; `chooseText` later reports this table
        // with `typeId` 2.
        words_ = addTable("words_all_1", store::schema::kWordsColumns, 1, 0);
        store_->exec("INSERT INTO words_all_1 VALUES (1, 'д''артаньян', 3, 4, 0.25)");
        // A value this small is what the exponent formatting below is checked against.
        store_->exec("INSERT INTO words_all_1 VALUES (2, 'ёж', 12, 1, 1.25E-6)");
        // The NULL share becomes an empty field in the export, which gives the four spaces after
        // 17.
        store_->exec("INSERT INTO words_all_1 VALUES (3, 'и', 1, 17, NULL)");
        sentences_ = addTable("sentences_1", store::schema::kSentencesColumns, 1, 2);
        store_->exec("INSERT INTO sentences_1 VALUES (1, 'Он сказал: ''Нет''.')");
        store_->exec("INSERT INTO sentences_1 VALUES (2, 'Всё.')");
        // Text 2 gets an empty word list, used to export a table with no rows.
        addTable("words_all_2", store::schema::kWordsColumns, 2, 0);
    }

    void addText(int id, const QString& name) {
        // Only the id and name are bound; the date and the last column are fixed.
        store_->exec("INSERT INTO ProccessedTexts VALUES (?, ?, '2026-01-01', '')", {id, name});
    }
    // Returns the registry id from `registerResult`, which the tests compare with `Session`
    // entries.
    int addTable(const QString& name, const QString& columns, int textId, int kind) {
        store_->ensureTable(name, columns);
        return store_->registerResult(name, textId, kind);
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        // An `EXPECT` rather than an `ASSERT`, so a failed open still returns an empty array and
        // the comparison that follows reports it.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // Turns the first column of a query's rows into strings, so a whole result can be compared
    // with one list.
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

// Walks the browser the way the form does: choose a category, then a text, then a result.
TEST_F(ResultsTest, BrowsesFromCategoryToTextToResults) {
    browse::ResultsBrowser browser(*store_, session_);
    // The categories query gives ids in its first column, in creation order.
    EXPECT_EQ(column(browser.categoriesQuery()), QStringList({"1", "2"}));
    const int novels = browser.categoryId("Романы 'XIX'");
    EXPECT_EQ(novels, 1);
    // An unknown category name gives id 0.
    EXPECT_EQ(browser.categoryId("нет такого"), 0);
    // Id 0 lists nothing here, because every text in the fixture is filed.
    EXPECT_TRUE(column(browser.textsQuery(0)).isEmpty());
    EXPECT_EQ(column(browser.textsQuery(novels)),
              QStringList({"d'artagnan.txt", "d'artagnan.txt", "other.txt"}));

    // Choosing a text returns its id and fills `browsedResults` in registration order: the word
    // list, then the sentence list.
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
    // Each line is the row id, two spaces and the sentence; the doubled quote in the SQL literal
    // is stored as one.
    EXPECT_EQ(shown.lines, QStringList({"1  Он сказал: 'Нет'.", "2  Всё."}));
    shown = browser.chooseResult("words_all_1");
    EXPECT_EQ(session_.openResult.id, words_);
    EXPECT_FALSE(shown.sentences);
    EXPECT_EQ(shown.table, "words_all_1");
    // The count of a table shown in the grid is written out as the record-count caption.
    EXPECT_EQ(browse::recordCountText(shown.rows), "Всего записей: 3");
    EXPECT_EQ(browser.shownTable(), "words_all_1");

    // An unknown text empties the list and still becomes the current text.
    EXPECT_EQ(browser.chooseText("нет.txt"), 0);
    EXPECT_EQ(session_.textId, 0);
    EXPECT_TRUE(session_.browsedResults.isEmpty());
    EXPECT_EQ(session_.openResult.id, words_);  // the open result stays
}

// Table names are trimmed before checking, and a name in the registry whose table is gone is
// refused.
TEST_F(ResultsTest, TableNamesAreTrimmedCheckedAndMustExist) {
    browse::ResultsBrowser browser(*store_, session_);
    browser.chooseText("d'artagnan.txt");
    browser.chooseResult("sentences_1");
    // Leading and trailing spaces are dropped, so the padded name opens the same two-row list.
    EXPECT_EQ(browser.chooseResult("  sentences_1   ").rows, 2);

    // The registry still names `words_all_1`, but its table no longer exists.
    store_->exec("DROP TABLE words_all_1");
    try {
        browser.chooseResult("words_all_1");
        FAIL() << "a dropped table was shown";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Таблица недоступна!");
    }
    // A refused choice changes neither the open result nor the table shown.
    EXPECT_EQ(session_.openResult.id, sentences_);
    EXPECT_EQ(browser.shownTable(), "sentences_1");  // what is shown stays

    for (const char* bad : {"Results; DROP TABLE Results", "x'y", "", "1abc"}) {
        EXPECT_THROW(browser.chooseResult(bad), Error) << bad;
    }
    EXPECT_TRUE(store_->tableExists("Results"));
}

// `deleteRows` takes model row numbers; deleting rows 0 and 2 leaves only the middle word in both
// the model and the table.
TEST_F(ResultsTest, GridShowsTheTableAndDeletesChosenRows) {
    store::RowsModel model;
    browse::showTable(model, *store_, "words_all_1");
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 1).data().toString(), "д'артаньян");
    model.deleteRows({0, 2});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), "ёж");
    EXPECT_EQ(store_->queryInt("SELECT COUNT(*) FROM words_all_1"), 1);
    // `showTable` checks the name too, so a name with a trailing statement is refused.
    EXPECT_THROW(browse::showTable(model, *store_, "words_all_1; --"), Error);
}

// A text filed under no category (its "Разделы" closed without "ОК") is
// still reached: the category list ends with "Без раздела", which lists it.
TEST_F(ResultsTest, UnfiledTextsAreListedUnderTheirOwnRow) {
    browse::ResultsBrowser browser(*store_, session_);
    // Reloads the category grid on each call, so the list shows whatever texts exist at that
    // moment.
    const auto names = [&] {
        store::RowsModel model;
        browser.showCategories(model);
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.value(r, "name").toString() + "#" + model.value(r, "id").toString();
        return out;
    };
    EXPECT_EQ(names(), QStringList({"Романы 'XIX'#1", "Пусто#2"}));
    EXPECT_TRUE(column(browser.textsQuery(browse::kUnfiled)).isEmpty());

    // Texts 3 and 4 are filed under no category.
    addText(3, "lost.txt");
    addText(4, "also lost.txt");
    // The "Без раздела" row, with id 0, is added only once at least one text is unfiled.
    EXPECT_EQ(names(), QStringList({"Романы 'XIX'#1", "Пусто#2", "Без раздела#0"}));
    EXPECT_EQ(column(browser.textsQuery(browse::kUnfiled)),
              QStringList({"lost.txt", "also lost.txt"}));
    store::RowsModel texts;
    browser.showTexts(texts, browse::kUnfiled);
    ASSERT_EQ(texts.rowCount(), 2);
    EXPECT_EQ(texts.value(0, "name").toString(), "lost.txt");
    EXPECT_EQ(browser.chooseText("lost.txt"), 3);
}

// A grid shows Russian captions, never a raw column name (the column's own
// name, which CSV headers keep, is the header's tooltip); part of speech and
// result kind are written out, with the code in the cell's tooltip.
TEST_F(ResultsTest, GridsSpeakRussian) {
    using store::columnCaption;
    // The column names of the collocation measure tables, checked along with every column of the
    // schema lists.
    const QStringList measures = {"word1", "word2", "weight",  "fxy", "fx",     "fy",
                                  "mi",    "t",     "logdice", "ll",  "jaccard"};
    QStringList columns = measures;
    for (const QString& list :
         {store::schema::kWordsColumns, store::schema::kSentencesColumns,
          store::schema::kParesColumns, store::schema::kNetworkColumns,
          store::schema::kWordsFriquencyColumns, store::schema::kUnion1Columns,
          store::schema::kUnion2Columns, store::schema::kUnion3Columns,
          store::schema::kResultsColumns, store::schema::kProccessedTextsColumns,
          store::schema::kCategoriesColumns, store::schema::kConnectColumns,
          store::schema::kKeywordsColumns, store::schema::kDispersionColumns})
        columns += store::schema::columnNames(list);
    // A dispersion table names one column per text, `f_` followed by the text id.
    columns << "f_12";  // a dispersion table's column of one text
    for (const QString& c : columns) {
        if (c != "t" && c != "p") {  // the t-score and the p-value go by their letters
            EXPECT_NE(columnCaption(c), c) << c.toStdString();
        }
    }
    // Only `f_` followed by digits gets a text caption; `f_x` and unknown names are shown as they
    // are.
    const std::pair<const char*, const char*> expected[] = {
        {"id", "№"},
        {"friquency", "Частота"},
        {"norm_friq", "Доля"},
        {"type", "Часть речи"},
        {"word1Id", "Слово 1"},
        {"word2InSent", "Номер в предложении 2"},
        {"predlId", "Предложение"},
        {"wordsnumber", "Число слов"},
        {"weight", "Вес"},
        {"mi", "MI"},
        {"logdice", "logDice"},
        {"ll", "G²"},
        {"jaccard", "Жаккар"},
        {"g2", "G²"},
        {"logratio", "Log Ratio"},
        {"juilland", "D Жюйана"},
        {"f_12", "Частота в тексте 12"},
        {"f_x", "f_x"},
        {"something_else", "something_else"},
    };
    for (const auto& [column, caption] : expected)
        EXPECT_EQ(columnCaption(column), QString::fromUtf8(caption)) << column;

    store::RowsModel words;
    browse::showTable(words, *store_, "words_all_1");
    QStringList headers, tips;
    for (int c = 0; c < words.columnCount(); ++c) {
        headers << words.headerData(c, Qt::Horizontal).toString();
        tips << words.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
    }
    EXPECT_EQ(headers, QStringList({"№", "Слово", "Частота", "Часть речи", "Доля"}));
    EXPECT_EQ(tips, QStringList({"id", "word", "friquency", "type", "norm_friq"}));
    // Part-of-speech code 17 shows as its title, with the code in the tooltip and the raw number
    // under `EditRole`.
    EXPECT_EQ(words.index(2, 3).data().toString(), "союз");
    EXPECT_EQ(words.index(2, 3).data(Qt::ToolTipRole).toString(), "код 17");
    EXPECT_EQ(words.index(2, 3).data(Qt::EditRole).toInt(), 17);
    EXPECT_EQ(words.value(1, "type").toInt(), 1);
    // Fractions with a decimal comma, whatever the system's locale.
    EXPECT_EQ(words.index(0, 4).data().toString(), "0,25");
    // The grid writes a two-digit exponent (`E-06`), while `fieldText` below writes `1,25E-6`.
    EXPECT_EQ(words.index(1, 4).data().toString(), "1,25E-06");
    EXPECT_DOUBLE_EQ(words.index(0, 4).data(Qt::EditRole).toDouble(), 0.25);
    // A code with no title falls back to "код" and the number.
    EXPECT_EQ(store::partOfSpeechTitle(99), "код 99");

    browse::ResultsBrowser browser(*store_, session_);
    store::RowsModel results;
    // The result-name grid shows each kind's title next to its table name, in registration order.
    browser.showResultNames(results, 1);
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.headerData(0, Qt::Horizontal).toString(), "Вид результата");
    EXPECT_EQ(results.headerData(1, Qt::Horizontal).toString(), "Таблица");
    EXPECT_EQ(results.index(0, 0).data().toString(), "Словник");
    EXPECT_EQ(results.index(1, 0).data().toString(), "Список предложений");
    EXPECT_EQ(results.index(1, 1).data().toString(), "sentences_1");
}

// `fieldText` writes integers as they are and doubles with the locale's decimal separator and up
// to 15 significant digits. An exponent is used for 1.25e-6 but not for 1.25e-5. Strings keep
// their trailing spaces, and a null double gives an empty string; `appendField` adds the same text
// followed by two spaces.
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
    // Result kinds 7 and 11 to 14 have titles, and 15 has none; the spellings are checked exactly
    // as the code gives them.
    EXPECT_EQ(browse::TypeName(7), "Распределеие частот");
    EXPECT_EQ(browse::TypeName(11), "Меры связи слов");
    EXPECT_EQ(browse::TypeName(12), "Индекс словоупотреблений");
    EXPECT_EQ(browse::TypeName(13), "Ключевые слова");
    EXPECT_EQ(browse::TypeName(14), "Распределение по текстам");
    EXPECT_EQ(browse::TypeName(15), "");
}

// Output names come from a chosen `.frq` path: the word list is written as `letters_all.wrd` and
// the sentence list as `letters.sen`, beside it.
TEST_F(ResultsTest, ExportWritesRowLinesInWindows1251) {
    applyOutputNames(session_, deriveOutputNames(dir_.filePath("out/letters.frq")));
    // The folder is made by hand, since the export does not create missing folders (see the next
    // test but one).
    QDir(dir_.path()).mkpath("out");
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    RecordingSink sink;

    const Result words = browse::resultById(*store_, words_);
    const QString wordsFile = browse::exportResult(*store_, session_, words, sink, ru);
    EXPECT_EQ(wordsFile, dir_.filePath("out/letters_all.wrd"));
    // Each field is followed by two spaces, and each row ends in CRLF.
    EXPECT_EQ(read(wordsFile), toCp1251("1  д'артаньян  3  4  0,25  \r\n"
                                        "2  ёж  12  1  1,25E-6  \r\n"
                                        "3  и  1  17    \r\n"));
    EXPECT_EQ(sink.statuses.last(), "Запись файла " + wordsFile);
    // Progress is set to the row count (3) before writing and reset to 0 after, leaving the step
    // count at 0.
    EXPECT_EQ(sink.resets, QList<int>({3, 0}));
    EXPECT_EQ(sink.position, 0);

    const QString sentenceFile = browse::exportResult(
        *store_, session_, browse::resultById(*store_, sentences_), sink, QLocale::c());
    EXPECT_EQ(sentenceFile, dir_.filePath("out/letters.sen"));
    EXPECT_EQ(read(sentenceFile), toCp1251("1  Он сказал: 'Нет'.  \r\n2  Всё.  \r\n"));

    // An empty table gives an empty file.
    EXPECT_EQ(browse::exportTable(*store_, "words_all_2", dir_.filePath("empty.txt"), sink), 0);
    EXPECT_EQ(read(dir_.filePath("empty.txt")), QByteArray());
    // An id not in the registry throws rather than returning an empty result.
    EXPECT_THROW(browse::resultById(*store_, 99), Error);
}

// The export reads SQLite directly; its bytes must be those of the values as
// the Qt driver gives them, put through the codec.
TEST_F(ResultsTest, ExportMatchesTheDriversValues) {
    // The column types test text with characters outside the codepage, floats, 64-bit integers and
    // NULLs.
    store_->exec("CREATE TABLE mixed (id INTEGER PRIMARY KEY, a TEXT, b FLOAT, c BIGINT)");
    const QVariantList rows[] = {
        {1, "«Ёлка» — №5…", 2.0, -9000000000LL},
        {2, "emoji 😀 and € ™", 0.1, 0},
        {3, QVariant(), QVariant(), QVariant()},
        {4, "   ", -1.5e20, 255},
    };
    for (const QVariantList& r : rows)
        store_->exec("INSERT INTO mixed VALUES (?, ?, ?, ?)", r);
    // The expected bytes are built from the Qt driver's values through `appendField` and
    // `toCp1251`. Characters the codepage lacks are therefore treated the same way on both sides.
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
    // The float 2.0 is written as "2", and the 64-bit value keeps all its digits.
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
    // A failed export leaves no file at the impossible path.
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A table that fails part way leaves the earlier file as it was.
    const QString earlier = dir_.filePath("earlier.wrd");
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // A table without an `id` column makes the export fail after the file name has been chosen.
    store_->exec("CREATE TABLE noid (word TEXT)");
    EXPECT_THROW(browse::exportTable(*store_, "noid", earlier, sink), Error);
    EXPECT_EQ(read(earlier), "old");
}

// With no save path, the print file goes to the temp folder as `quillon_` plus the table name.
// Once output names are set, it is the file of that result kind.
TEST_F(ResultsTest, PrintFileWithAndWithoutSavePath) {
    browse::ResultsBrowser browser(*store_, session_);
    browser.chooseText("d'artagnan.txt");
    browser.chooseResult("sentences_1");
    EXPECT_EQ(browser.printFile(), QDir(QDir::tempPath()).filePath("quillon_sentences_1.txt"));
    applyOutputNames(session_, deriveOutputNames(dir_.filePath("letters.frq")));
    EXPECT_EQ(browser.printFile(), dir_.filePath("letters.sen"));
}

}  // namespace
