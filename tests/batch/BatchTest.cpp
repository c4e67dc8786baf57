// quillon-batch writes the letters files byte for byte as the main window's
// Statistics menu does for the same text and save path, and refuses bad
// arguments with a message and a non-zero exit code.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/OutputNames.h"
#include "letters/gui/LettersPanel.h"
#include "shell/TForm2.h"
#include "tests/support/BatchRun.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;
using quillon::testing::control;

namespace {

QByteArray readAll(const QString& path) {
    return testing::fileBytes(path);
}

using Run = testing::BatchRun;

// Starts the executable whose path comes from the QUILLON_BATCH definition, with a one-minute
// limit. Every batch-side check in this test goes through here.
Run batch(const QStringList& args) {
    testing::BatchCall call;
    call.timeoutMs = 60000;
    return testing::runBatch(QStringLiteral(QUILLON_BATCH), args, call);
}

}  // namespace

// Runs the window's commands in this process and the batch executable as a child process. Both
// sides share one temporary folder, one save path and the session's letters file names, so the
// files each side leaves can be compared byte for byte.
class BatchTest : public QObject {
    Q_OBJECT

  private slots:
    // The order matters. The form needs the workbench, and the panel must exist before its actions
    // are looked up by name. The output names are derived from save_, so session().lettersFile
    // holds the same paths the batch derives from --save.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        bench_ = std::make_unique<testing::TestWorkbench>();
        text_ = QDir(dir_.path()).absoluteFilePath("text.txt");
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/text.txt"), text_));
        save_ = QDir(dir_.path()).absoluteFilePath("out.frq");
        binary_ = QDir(dir_.path()).absoluteFilePath("paper.txt");
        QFile binary(binary_);
        QVERIFY(binary.open(QIODevice::WriteOnly));
        // This file begins like a PDF, so the "not a text" row can check that the batch refuses it
        // with exit code 1.
        binary.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        form_ = std::make_unique<TForm2>(bench_->workbench);
        new LettersPanel(*form_);
        // When lexavar is not usable, the test stops here with the workbench's own problem text as
        // the message.
        QVERIFY2(bench_->workbench.lexavarUsable(), qPrintable(bench_->workbench.lexavarProblem()));
        bench_->workbench.session().textPath = text_;
        applyOutputNames(bench_->workbench.session(), deriveOutputNames(save_));
        // The actions are enabled by hand because a disabled QAction ignores trigger().
        for (QAction* a : {control<QAction>(*form_, "N37"), control<QAction>(*form_, "N38"),
                           control<QAction>(*form_, "N39")})
            a->setEnabled(true);
    }

    // The window's two letters actions write lettersFile[0] and [1]. Each file is read and removed
    // before the batch runs, so the comparison is against the batch's fresh writes rather than
    // leftovers.
    void lettersWritesTheWindowsBytes() {
        control<QAction>(*form_, "N37")->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        control<QAction>(*form_, "N38")->trigger();
        form_->runner().waitForIdle();  // the counts run in the background
        const QByteArray one = takeFile(0), two = takeFile(1);
        QCOMPARE(messages_.errors, QStringList());
        // A size above 1000 bytes keeps both sides from passing by writing the same empty or
        // trivial file.
        QVERIFY(two.size() > 1000);

        const Run r = batch({"letters", "--save", save_, text_});
        QCOMPARE(r.exitCode, 0);
        // The batch's standard output must name both files it wrote under the same save path.
        QVERIFY(r.out.contains(bench_->workbench.session().lettersFile[0]));
        QVERIFY(r.out.contains(bench_->workbench.session().lettersFile[1]));
        QCOMPARE(takeFile(0), one);
        QCOMPARE(takeFile(1), two);
    }

    void combinationWritesTheWindowsBytes() {
        const QStringList strings = {QStringLiteral("ов"), QStringLiteral("Мыла раму"),
                                     QStringLiteral("ё")};
        bench_->workbench.session().searchStarted = false;
        control<QAction>(*form_, "N39")->trigger();
        // Each string is typed into Edit3 and submitted with Button12, waiting for the background
        // run to go idle before the next one. Three strings give three lines in lettersFile[2], as
        // the newline count below checks.
        for (const QString& s : strings) {
            control<QLineEdit>(*form_, "Edit3")->setText(s);
            control<QPushButton>(*form_, "Button12")->click();
            form_->runner().waitForIdle();
        }
        const QByteArray three = takeFile(2);
        QVERIFY(three.count('\n') == 3);

        // The batch gets the same strings, in the same order, as trailing arguments after the
        // text.
        const Run r = batch(QStringList{"combination", "--save", save_, text_} + strings);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(bench_->workbench.session().lettersFile[2]));
        QCOMPARE(takeFile(2), three);
    }

    // The same text in another encoding writes the same letters files, found
    // by itself or named with --encoding; a wrong name changes them.
    void lettersReadsAnyEncoding() {
        const QString text = QDir(dir_.path()).absoluteFilePath("encoded.txt");
        // Copies one encoding fixture over the same path and runs letters on it. On success it
        // returns the two letters files. Otherwise it returns a one-element list holding the error
        // output or a copy marker, so a failure shows its reason in the comparison.
        const auto lettersOf = [&](const char* fixture, const QStringList& options) {
            QFile::remove(text);
            if (!QFile::copy(QStringLiteral(ENCODING_FIXTURES "/") + fixture, text))
                return QList<QByteArray>{"<no copy>"};
            const Run r =
                batch(QStringList{"letters", "--save", save_} + options + QStringList{text});
            if (r.exitCode != 0)
                return QList<QByteArray>{r.err.toUtf8()};
            return QList<QByteArray>{takeFile(0), takeFile(1)};
        };
        // The Windows-1251 copy sets the expected pair; a size of 2 proves that run succeeded.
        const QList<QByteArray> expected = lettersOf("text.cp1251.txt", {});
        QCOMPARE(expected.size(), 2);
        QCOMPARE(lettersOf("text.utf8.txt", {}), expected);
        QCOMPARE(lettersOf("text.koi8r.txt", {"--encoding", "koi8-r"}), expected);
        QCOMPARE(lettersOf("text.cp866.txt", {"--encoding=auto"}), expected);
        // Naming cp1251 for a KOI8-R file must give different files, showing that the named
        // encoding is the one used.
        QVERIFY(lettersOf("text.koi8r.txt", {"--encoding", "cp1251"}) != expected);
    }

    // Each row gives the arguments, the exit code and a fragment the error output must contain.
    // Argument mistakes expect 2. A text that cannot be read or is not text, or a letters file
    // that cannot be written, expects 1.
    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString missing = dir_.filePath("missing.txt");
        QTest::newRow("no command") << QStringList() << 2 << "команда";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "frobnicate";
        QTest::newRow("no save path") << QStringList{"letters", text_} << 2 << "--save";
        QTest::newRow("two texts")
            << QStringList{"letters", "--save", save_, text_, text_} << 2 << "один файл";
        QTest::newRow("unknown option")
            << QStringList{"letters", "--saev", save_, text_} << 2 << "--saev";
        QTest::newRow("no search string")
            << QStringList{"combination", "--save", save_, text_} << 2 << "строка";
        QTest::newRow("refused search string")
            << QStringList{"combination", "--save", save_, text_, "ов", "19"} << 2 << "«1»";
        QTest::newRow("empty search string")
            << QStringList{"combination", "--save", save_, text_, ""} << 2 << "пуста";
        QTest::newRow("unreadable text")
            << QStringList{"letters", "--save", save_, missing} << 1 << missing;
        QTest::newRow("unreadable text, search")
            << QStringList{"combination", "--save", save_, missing, "ов"} << 1 << missing;
        QTest::newRow("unknown encoding")
            << QStringList{"letters", "--save", save_, "--encoding", "latin9", text_} << 2
            << "latin9";
        QTest::newRow("not a text")
            << QStringList{"letters", "--save", save_, binary_} << 1 << "PDF";
        // The save folder does not exist, so writing fails. The message must name out_3.frq, the
        // third letters file derived from out.frq.
        QTest::newRow("unwritable letters file")
            << QStringList{"combination", "--save", dir_.filePath("absent/out.frq"), text_, "ов"}
            << 1 << dir_.filePath("absent/out_3.frq");
    }
    // No refused run may leave lettersFile[0] or [2] behind. Earlier tests remove these files
    // through takeFile, so any file found here was written by this row.
    void refusesBadArguments() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = batch(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(bench_->workbench.session().lettersFile[0]));
        QVERIFY(!QFile::exists(bench_->workbench.session().lettersFile[2]));
    }

    // The help must list both command lines and exit code 130 for Ctrl+C. --help given after a
    // command must also exit with 0.
    void helpListsTheCommands() {
        const Run r = batch({"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("quillon-batch letters --save PATH [--encoding ENC] TEXT"));
        QVERIFY(r.out.contains(
            "quillon-batch combination --save PATH [--encoding ENC] TEXT STRING..."));
        QVERIFY2(r.out.contains("130 - прервано (Ctrl+C)"), qPrintable(r.out));
        QCOMPARE(batch({"letters", "--help"}).exitCode, 0);
    }

    // The form is released here, while the workbench and the temporary folder are still alive.
    void cleanupTestCase() { form_.reset(); }

  private:
    // The letters file's bytes; the file is removed so that the next writer
    // starts from nothing.
    QByteArray takeFile(int index) {
        const QString path = bench_->workbench.session().lettersFile[index];
        const QByteArray bytes = readAll(path);
        QFile::remove(path);
        return bytes;
    }

    // dir_ is declared first, so it is destroyed last, after the form and workbench that use paths
    // inside it.
    QTemporaryDir dir_;
    QString text_, save_, binary_;
    testing::RecordingMessages messages_;
    std::unique_ptr<testing::TestWorkbench> bench_;
    std::unique_ptr<TForm2> form_;
};

// QTEST_MAIN creates the application object the form and its widgets need, then runs the private
// slots in declaration order.
QTEST_MAIN(BatchTest)
#include "BatchTest.moc"
