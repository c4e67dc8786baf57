// quillon-batch analyse, then unite and properties, end to end: two small real
// texts with the shipped dictionary and the real library, into the test
// database.

#include <gtest/gtest.h>

#include <QFile>

#include "core/Cp1251.h"
#include "store/Accounts.h"
#include "store/Store.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

using quillon::testing::BatchRun;

// Each test gets a fresh temporary database with one account, "anna", which the first analyse
// names with --user.
class OperationsBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = std::make_unique<quillon::testing::TempDatabase>();
        store::accounts::ensureTable(db_->store());
        store::accounts::create(db_->store(), "anna", "secret");
    }
    QString file(const QString& name) const { return db_->folder() + "/" + name; }

    // Runs the batch executable built at QUILLON_BATCH against this test's database and folder;
    // the caller reads the exit code and the captured out and err text.
    BatchRun batch(const QStringList& args) {
        return quillon::testing::runBatch(QStringLiteral(QUILLON_BATCH), args,
                                          {db_->value(), db_->folder()});
    }

    // The text is written encoded with toCp1251, and EXPECT_TRUE lets the test go on if the file
    // cannot be opened.
    QString text(const QString& name, const char* utf8) {
        const QString path = file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toCp1251(u8(utf8)));
        return path;
    }

    // Counts the rows of Results, which is how the test checks what each command registered.
    int registered() { return db_->store().queryInt("SELECT count(*) FROM Results"); }

    std::unique_ptr<quillon::testing::TempDatabase> db_;
};

TEST_F(OperationsBatch, AnalyseUniteAndTraceBack) {
    const QString save = file("out.frq");
    ASSERT_EQ(batch({"analyse", "--save", save, "--user", "anna", "--category", u8("Проза"),
                     text("a.txt", "Мама мыла раму. Кот спал на окне.\r\n")})
                  .exitCode,
              0);
    // The second analyse passes no --user or --category, so b.txt is filed under no category.
    ASSERT_EQ(batch({"analyse", "--save", save,
                     text("b.txt", "Кот спал на окне. Папа читал газету.\r\n")})
                  .exitCode,
              0);
    // Results 1..6 of a.txt: words_all_1, words_network_1, sentences_1, ...;
    // 7..12 of b.txt.
    ASSERT_EQ(registered(), 12);

    // The sentences as the library gives them, blanks around them included,
    // each united row numbered from 0 before its field.
    const BatchRun sentences = batch({"unite", "--save", save, "--sentences", "3", "9"});
    // On failure, the batch's error output is printed with the assertion.
    ASSERT_EQ(sentences.exitCode, 0) << sentences.err.toStdString();
    // The expected name for a sentences union of 3 and 9 is derived from the save path out.frq,
    // and stdout must name it.
    const QString unnFile = file("outunion3_sentences_3_9.unn");
    EXPECT_TRUE(sentences.out.contains(unnFile)) << sentences.out.toStdString();
    EXPECT_TRUE(sentences.out.contains(u8("Файл успешно создан!")));
    QFile unn(unnFile);
    ASSERT_TRUE(unn.open(QIODevice::ReadOnly));
    // The file is decoded from CP1251 before comparing: four numbered rows, two per operand, with
    // the blanks the library keeps.
    EXPECT_EQ(fromCp1251(unn.readAll()), u8("0   Кот спал на окне.     \r\n"
                                            "1   Папа читал газету.     \r\n"
                                            "2  Кот спал на окне.   \r\n"
                                            "3  Мама мыла раму.   \r\n"));
    EXPECT_EQ(registered(), 13);
    // Uniting the same pair again still exits 0 but registers nothing: the count stays at 13.
    const BatchRun again = batch({"unite", "--save", save, "--sentences", "3", "9"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(registered(), 13);

    ASSERT_EQ(batch({"unite", "--save", save, "--words", "1", "7"}).exitCode, 0);  // 14
    // A parts-of-speech union of 8 and union 14 is refused with exit code 1 and the message on
    // stderr, and nothing is added.
    const BatchRun refused = batch({"unite", "--save", save, "--pos", "8", "14"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u8("Для выбранных результатов операция недопустима!")));
    EXPECT_EQ(registered(), 14);
    // Result 2 (words_network_1) with union 14 gives union 15, whose operand is itself a union.
    ASSERT_EQ(batch({"unite", "--save", save, "--words", "2", "14"}).exitCode, 0);  // 15

    // The history of 15 lists its operands 2 and 14, then a "  " line, then 14's own operands 1
    // and 7; the text fields stay empty for a union.
    const BatchRun nested = batch({"properties", "15"});
    EXPECT_EQ(nested.exitCode, 0);
    EXPECT_EQ(nested.out, u8("Тип результата: Объединение словников по словам\n"
                             "Исходный текст: \n"
                             "Дата последней обработки: \n"
                             "Разделы:\n"
                             "История:\n"
                             "2  words_network_1\n"
                             "14  union1_words_all_1_7\n"
                             "  \n"
                             "1  words_all_1\n"
                             "7  words_all_2\n"));
    // A result taken straight from a.txt shows its text, its category Проза from the first
    // analyse, and the fixed direct-result line.
    const BatchRun direct = batch({"properties", "1"});
    EXPECT_TRUE(direct.out.startsWith(u8("Тип результата: Словник\nИсходный текст: a.txt")))
        << direct.out.toStdString();
    EXPECT_TRUE(direct.out.endsWith(
        u8("Разделы:\nПроза\nИстория:\nРезультат получен напрямую из обрабатываемого текста.\n")));

    // An id with no registered result exits 1 with "Таблица недоступна!".
    const BatchRun missing = batch({"properties", "99"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u8("Таблица недоступна!")));
    // Only one operand: the batch exits 2, unlike the refusal's 1.
    EXPECT_EQ(batch({"unite", "--save", save, "--words", "1"}).exitCode, 2);
}

}  // namespace
