// The three commands end to end: areas, status line and the letters files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "letters/LettersCommands.h"
#include "letters/PositionalFrequency.h"
#include "tests/support/FakeDictionary.h"

using namespace quillon;
using namespace quillon::letters;

namespace {

// Keeps only the most recent status text. After a command, `last` shows whether it reached its
// completion message or stopped on its "in progress" message because it threw.
class StatusRecorder : public NullSink {
  public:
    void status(const QString& text) override { last = text; }
    QString last;
};

// Converts a UTF-16 literal to Windows-1251 bytes with toCp1251. Texts, expected file contents and
// dictionary words are all given in this form.
QByteArray cp(const char16_t* text) {
    return toCp1251(QString::fromUtf16(text));
}

// Returns "<missing>" when the file cannot be opened. A file that was never written then fails a
// comparison with expected bytes instead of reading as empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A save folder with a text file, the session pointing at both.
class LettersCommandsTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp ends the test if the temporary folder could not be made. The default text is
    // three four-letter words followed by CR LF, which the positional test relies on for its
    // average of 4.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        session.lettersFile = {dir.filePath("letters_1.frq"), dir.filePath("letters_2.frq"),
                               dir.filePath("letters_3.frq")};
        setText(cp(u"Мама мыла раму.\r\n"));
    }
    // Truncate makes a shorter text fully replace a longer one. The ASSERT here only returns from
    // this helper, as gtest ASSERTs do in void functions.
    void setText(const QByteArray& bytes) {
        session.textPath = dir.filePath("text.txt");
        QFile f(session.textPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // n is 1-based, matching the letters file names; lettersFile itself is indexed from 0.
    QByteArray file(int n) { return readAll(session.lettersFile[n - 1]); }

    QTemporaryDir dir;
    Session session;
    TextAreas areas;
    StatusRecorder sink;
    // The fake dictionary knows exactly the words of the default text, so the positional count
    // finds a dictionary word ("Мама").
    LexavarApi api = test::fakeDictionary(
        {cp(u"мама").toStdString(), cp(u"мыла").toStdString(), cp(u"раму").toStdString()});
    // The C locale fixes the decimal separator to a point, so expected percentages do not depend
    // on the machine; PercentagesUseTheSystemDecimalSeparator covers the other case.
    LettersCommands commands{session, api, areas, sink, QLocale::c()};
};

}  // namespace

TEST_F(LettersCommandsTest, LetterFrequencyWritesFileOne) {
    // Two letters, one each: both rows show 50 and the remaining letters follow in alphabet order.
    setText(cp(u"аб"));
    commands.letterFrequency();
    QString expected =
        "Частотные характеристики встречаемости букв\r\n"
        "Файл исходных текстов: " +
        session.textPath +
        "\r\n"
        "Всего использовалось букв: 2\r\n"
        "Результаты сохранены в файл: " +
        session.lettersFile[0] +
        "\r\n"
        "\r\n\r\n"
        "Буква  Кол-во       %\r\n"
        "А         1       50\r\n"
        "Б         1       50\r\n";
    // The 30 zero rows. In the file form ъ, ы and ь stay lowercase, and the count column keeps its
    // width for a single digit.
    for (const char16_t* l :
         {u"В", u"Г", u"Д", u"Е", u"Ж", u"З", u"И", u"Й", u"К", u"Л", u"М", u"Н", u"О", u"П", u"Р",
          u"С", u"Т", u"У", u"Ф", u"Х", u"Ц", u"Ч", u"Ш", u"Щ", u"ъ", u"ы", u"ь", u"Э", u"Ю", u"Я"})
        expected += QString::fromUtf16(l) + "         0       0\r\n";
    EXPECT_EQ(file(1), toCp1251(expected));
    EXPECT_EQ(areas.message.last(), "Результаты сохранены в файл: " + session.lettersFile[0]);
    // 33 output lines: the column header plus one row per letter of the 32-letter table.
    EXPECT_EQ(areas.output.size(), 33);
    EXPECT_EQ(sink.last, "Расчет частот букв завершен");

    // A second run starts from zero counts.
    setText(cp(u"я"));
    commands.letterFrequency();
    EXPECT_TRUE(file(1).contains(cp(u"Всего использовалось букв: 1\r\n")));
    // With only Я counted, Я leads at 100%, and the tie order of SortDescending puts А right after
    // it.
    EXPECT_TRUE(file(1).contains(cp(u"Я         1       100\r\nА         0       0\r\n")));
}

// Unlike the positional count, a text that cannot be opened is only a notice here. The command
// still writes file 1 with zero counts and reports completion.
TEST_F(LettersCommandsTest, LetterFrequencyOfUnreadableTextCountsNothing) {
    session.textPath = dir.filePath("missing.txt");
    commands.letterFrequency();
    EXPECT_EQ(areas.notices, QStringList{"Ошибка открытия файла!"});
    EXPECT_TRUE(file(1).contains(cp(u"Всего использовалось букв: 0\r\n")));
    EXPECT_TRUE(file(1).endsWith(cp(u"Я         0       0\r\n")));
    EXPECT_EQ(sink.last, "Расчет частот букв завершен");
}

TEST_F(LettersCommandsTest, PositionalFrequencyWritesFileTwoAndRepeats) {
    commands.positionalFrequency();
    const QByteArray first = file(2);
    const QList<QByteArray> lines = first.split('\n');
    // 6 header lines, 2 blank lines, 30 positions of 34 lines each, plus 1 empty piece after the
    // last '\n' that split yields. Each line keeps its '\r' because only '\n' is split on.
    ASSERT_EQ(lines.size(), 6 + 2 + 30 * 34 + 1);
    EXPECT_EQ(lines[2], cp(u"Средняя длина слова в текстах: 4\r"));
    EXPECT_EQ(lines[5], toCp1251("Результаты сохранены в файл: " + session.lettersFile[1] + "\r"));
    EXPECT_EQ(lines[6], "\r");
    EXPECT_EQ(lines[7], "\r");
    EXPECT_EQ(lines[8], cp(u"Позиция №1\r"));
    // At position 1, М begins two of the three words (Мама, мыла): 2/3 = 66.6666666666667 in the
    // point locale.
    EXPECT_EQ(lines[10], cp(u"М         66.6666666666667\r"));
    EXPECT_EQ(sink.last, "Расчет частот букв по позициям завершен");

    commands.positionalFrequency();  // nothing carried over from the first run
    EXPECT_EQ(file(2), first);
}

// Each failure throws before file 2 is opened. The status stays at the "in progress" text because
// completion is never reached.
TEST_F(LettersCommandsTest, PositionalFrequencyFailuresEndTheCommand) {
    // A text without letters: no average, so no file and no completion.
    setText("12 34\r\n");
    EXPECT_THROW(commands.positionalFrequency(), NoLettersError);
    EXPECT_FALSE(QFile::exists(session.lettersFile[1]));

    session.textPath = dir.filePath("missing.txt");
    try {
        commands.positionalFrequency();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Ошибка открытия файла");
    }
    EXPECT_FALSE(QFile::exists(session.lettersFile[1]));
    EXPECT_EQ(sink.last, "Идет расчет частот букв по позициям...");
}

TEST_F(LettersCommandsTest, UnwritableLettersFileIsAnErrorNamingIt) {
    // The folders on this path do not exist, so none of the three files can be created.
    const QString blocked = dir.filePath("no/such/folder/letters");
    session.lettersFile = {blocked + "_1.frq", blocked + "_2.frq", blocked + "_3.frq"};
    struct Step {
        std::function<void()> run;
        int file;
        // statusLeft is the text the sink must still show after the command threw.
        const char* statusLeft;
    } steps[] = {
        {[&] { commands.letterFrequency(); }, 0, "Идет расчет частот букв..."},
        {[&] { commands.positionalFrequency(); }, 1, "Идет расчет частот букв по позициям..."},
        {[&] { commands.searchCombination("ов"); }, 2, "Идет поиск"},
    };
    for (const Step& s : steps) {
        try {
            s.run();
            ADD_FAILURE() << "no error for file " << s.file + 1;
        } catch (const Error& e) {
            // The error message must include the full path of the file that failed, taken from
            // lettersFile by the 0-based index in s.file.
            EXPECT_TRUE(e.message().contains(session.lettersFile[s.file])) << e.what();
        }
        EXPECT_EQ(sink.last, s.statusLeft);
    }
}

TEST_F(LettersCommandsTest, SearchesAccumulateInFileThree) {
    // Four spellings that differ only in case. After CR LF is folded, the text reads "ОВ Ов\nоВ
    // ов", so "ов" is found 4 times.
    setText(cp(u"ОВ Ов\r\nоВ ов\r\n"));
    areas.setAreas({"old message"}, {"old output"});
    ASSERT_TRUE(commands.searchCombination("ов"));
    // The message area holds only the two header lines of the search; the earlier "old message" is
    // gone.
    EXPECT_EQ(areas.message,
              (QStringList{"Файл исходных текстов: " + session.textPath,
                           "Результаты сохраняютмся в файл: " + session.lettersFile[2]}));
    // Each search line is the combination, two spaces, its count and CR LF.
    EXPECT_EQ(file(3), cp(u"ов  4\r\n"));
    EXPECT_TRUE(session.searchStarted);
    EXPECT_EQ(sink.last, "Поиск завершен");

    ASSERT_TRUE(commands.searchCombination("в о"));
    // "в о" crosses the space twice (ОВ Ов, оВ ов). The line break between the pairs does not
    // match a space, so the count is 2. The new line is appended after the first.
    EXPECT_EQ(file(3), cp(u"ов  4\r\nв о  2\r\n"));

    // A refused string adds the error line with its reason and leaves the
    // file alone.
    for (const QString& refused : {QString(), QStringLiteral("19")}) {
        EXPECT_FALSE(commands.searchCombination(refused));
        EXPECT_TRUE(areas.message.last().startsWith("Ошибка: "))
            << areas.message.last().toStdString();
        // The only colon is the one after "Ошибка". searchStringProblem never puts one into its
        // reason (RefusedStringsSayWhy checks that).
        EXPECT_EQ(areas.message.last().count(':'), 1);
        EXPECT_EQ(sink.last, "Идет поиск");
        EXPECT_EQ(file(3), cp(u"ов  4\r\nв о  2\r\n"));
    }

    // The started flag survives the other commands: the next line goes under
    // their table, and file 3 then holds that table too.
    commands.letterFrequency();
    ASSERT_TRUE(commands.searchCombination("в"));
    const QByteArray three = file(3);
    EXPECT_TRUE(three.startsWith(cp(u"Буква  Кол-во       %\r\n")));
    EXPECT_TRUE(three.endsWith(cp(u"Я         0       0\r\nв  4\r\n")));

    // With the flag cleared, the search starts over: file 3 holds only its own line. The text has
    // no "мыла", so the count is 0.
    session.searchStarted = false;  // a new text was chosen
    ASSERT_TRUE(commands.searchCombination("мыла"));
    EXPECT_EQ(file(3), cp(u"мыла  0\r\n"));
}

TEST_F(LettersCommandsTest, SearchInUnreadableTextIsAnError) {
    session.textPath = dir.filePath("missing.txt");
    // Like the positional count, and unlike letterFrequency, a text that cannot be opened is an
    // error, and file 3 is not created.
    EXPECT_THROW(commands.searchCombination("ов"), Error);
    EXPECT_FALSE(QFile::exists(session.lettersFile[2]));
}

// The same text in any encoding gives the same three letters files; a given
// encoding wins over the decision, and a binary is refused with its reason.
TEST_F(LettersCommandsTest, EveryEncodingGivesTheSameLettersFiles) {
    // Each run clears searchStarted, so file 3 holds only this run's search line. The run returns
    // all three files for comparison.
    const auto run = [&](const QString& fixture, TextEncoding encoding) {
        setText(readAll(QStringLiteral(ENCODING_FIXTURES "/") + fixture));
        session.textEncoding = encoding;
        session.searchStarted = false;
        commands.letterFrequency();
        commands.positionalFrequency();
        commands.searchCombination(QStringLiteral("мама"));
        return QList<QByteArray>{file(1), file(2), file(3)};
    };
    // The Windows-1251 fixture read with detection is the reference the other encodings must
    // reproduce byte for byte.
    const QList<QByteArray> expected = run("text.cp1251.txt", TextEncoding::Detect);
    EXPECT_TRUE(expected[2].startsWith(cp(u"мама  2")));
    for (const char* fixture :
         {"text.utf8.txt", "text.utf8bom.txt", "text.koi8r.txt", "text.cp866.txt"}) {
        EXPECT_EQ(run(fixture, TextEncoding::Detect), expected) << fixture;
    }
    EXPECT_EQ(run("text.koi8r.txt", TextEncoding::Koi8R), expected);
    // Forcing Windows-1251 on KOI8-R bytes changes the files. This shows a given encoding is used
    // as given, not overridden by detection.
    EXPECT_NE(run("text.koi8r.txt", TextEncoding::Windows1251), expected);

    // A PDF header is refused as not text, and the error message names the kind of file.
    setText(QByteArray("%PDF-1.7\n"));
    session.textEncoding = TextEncoding::Detect;
    try {
        commands.letterFrequency();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("PDF")) << e.what();
    }
}

// Run by ctest once under a comma locale and once under a point locale.
TEST(LettersSystemLocale, PercentagesUseTheSystemDecimalSeparator) {
    const QByteArray lcAll = qgetenv("LC_ALL");
    // LC_ALL is empty when the test runs outside ctest, and the expected separator could not be
    // known.
    if (lcAll.isEmpty())
        GTEST_SKIP() << "run through ctest";
    // A locale starting with "ru" is taken to use a comma; any other is taken to use a point.
    const QByteArray point = lcAll.startsWith("ru") ? "," : ".";
    QTemporaryDir dir;
    Session session;
    session.textPath = dir.filePath("t.txt");
    session.lettersFile = {dir.filePath("l_1.frq"), dir.filePath("l_2.frq"),
                           dir.filePath("l_3.frq")};
    QFile f(session.textPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp(u"абб вв ввв"));
    f.close();
    TextAreas areas;
    NullSink sink;
    const LexavarApi api = test::fakeDictionary({});
    // No locale is passed here, so the commands use the system locale, and the expected separator
    // follows LC_ALL.
    LettersCommands commands(session, api, areas, sink);
    commands.letterFrequency();
    commands.positionalFrequency();
    // 8 letters, one of them А: 1/8 = 12.5%, written with the locale's separator.
    EXPECT_TRUE(
        readAll(session.lettersFile[0]).contains(cp(u"А         1       12") + point + "5\r\n"));
    // Words of 3, 2 and 3 letters.
    EXPECT_TRUE(
        readAll(session.lettersFile[1])
            .contains(cp(u"Средняя длина слова в текстах: 2") + point + "66666666666667\r\n"));
}
