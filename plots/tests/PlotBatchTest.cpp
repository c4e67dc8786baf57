// quillon-batch plot: every plot written as SVG and as PNG, from the fixture
// text and from results stored in the test database; the Zipf fit printed;
// wrong arguments and wrong result kinds refused.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

class PlotBatchTest : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the process times out or does not exit normally, so a check for exit code
        // 0 fails in both cases.
        int exitCode = -1;
        QString out, err;
    };

    // Runs the batch program named by QUILLON_BATCH, with QUILLON_DATABASE pointing at the test
    // database added to the inherited environment, and waits up to 60 seconds; both outputs are
    // decoded in the local 8-bit encoding.
    Run batch(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLON_DATABASE"), db_.value());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLON_BATCH), args);
        Run r;
        // A run that has not finished in time returns the default Run: exit code -1 and no output.
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        store::Store& store = db_.store();
        store.ensureRegistry();
        store.ensureTable("words_all_3", store::schema::kWordsColumns);
        // 200 words with frequency 2000 / id in integer division (2000, 1000, 666, 500, …); every
        // id divisible by 3 gets type 7, the rest type 1.
        for (int id = 1; id <= 200; ++id)
            store.exec(
                "INSERT INTO words_all_3 (id, word, friquency, type, norm_friq) VALUES (?, "
                "?, ?, ?, ?);",
                {id, QStringLiteral("w%1").arg(id), 2000 / id, id % 3 ? 1 : 7, 0.0});
        vocabulary_ = store.registerResult("words_all_3", 3, store::KindWordsAll);
        store.ensureTable("words_friquency_3", store::schema::kWordsFriquencyColumns);
        int id = 0;
        // A distribution of 54 words: one word seen 50 times, three seen 7 times, ten seen twice
        // and forty seen once.
        for (const auto& [f, n] :
             std::vector<std::pair<int, int>>{{50, 1}, {7, 3}, {2, 10}, {1, 40}})
            store.exec(
                "INSERT INTO words_friquency_3 (id, friquency, wordsnumber) VALUES (?, ?, ?);",
                {++id, f, n});
        distribution_ = store.registerResult("words_friquency_3", 3, store::KindFrequency);
    }

    // Each row is one plot with its arguments and a piece of the title that must appear in the
    // SVG; text plots read the fixture file, result plots name a stored result id.
    void everyPlotAsSvgAndPng_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        const QString text = QStringLiteral(FIXTURES "/text.txt");
        const QString v = QString::number(vocabulary_), d = QString::number(distribution_);
        QTest::newRow("letters") << QStringList{"letters", text} << "Частоты букв";
        QTest::newRow("positions") << QStringList{"positions", text} << "Позиция в слове";
        QTest::newRow("lengths") << QStringList{"lengths", text} << "Распределение длин слов";
        // Only "Ранг" is checked, since the Zipf title also carries the fitted exponent and R².
        QTest::newRow("zipf vocabulary") << QStringList{"zipf", "--result", v} << "Ранг";
        QTest::newRow("zipf distribution") << QStringList{"zipf", "--result", d} << "Ранг";
        QTest::newRow("spectrum") << QStringList{"spectrum", "--result", d} << "Частотный спектр";
        QTest::newRow("pos") << QStringList{"pos", "--result", v} << "Части речи";
    }
    void everyPlotAsSvgAndPng() {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        for (const char* ext : {"svg", "png"}) {
            // The data tag names the file, so each row and format writes its own output, e.g.
            // "letters.svg".
            const QString out = dir_.filePath(QTest::currentDataTag() + QStringLiteral(".") + ext);
            const Run r = batch(QStringList{"plot"} + args + QStringList{"--out", out});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            // The program must print the path it wrote.
            QVERIFY(r.out.contains(out));
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            if (QByteArray(ext) == "svg") {
                QVERIFY(bytes.contains("<svg"));
                QVERIFY2(QString::fromUtf8(bytes).contains(title), qPrintable(title));
            } else {
                QImage image;
                QVERIFY(image.loadFromData(bytes, "PNG"));
                QVERIFY(image.width() >= 800 && image.height() >= 500);
                // Drawn, not blank: more than a handful of colours.
                QSet<QRgb> colours;
                // Sampling every seventh pixel in both directions keeps the loop short while still
                // crossing the drawn bars and text.
                for (int y = 0; y < image.height(); y += 7)
                    for (int x = 0; x < image.width(); x += 7)
                        colours.insert(image.pixel(x, y));
                // A blank or single-colour image yields one or two colours; more than three means
                // something was drawn.
                QVERIFY(colours.size() > 3);
            }
        }
    }

    // With frequency 2000 / rank the log-log slope is near 1; standard output must give both
    // figures with a decimal point, and R is matched by R\S* so the superscript need not be typed.
    void zipfPrintsExponentAndR2() {
        const Run r = batch({"plot", "zipf", "--result", QString::number(vocabulary_), "--out",
                             dir_.filePath("z.png")});
        QCOMPARE(r.exitCode, 0);
        const auto m =
            QRegularExpression(QStringLiteral("s = (\\d+\\.\\d+), R\\S* = (\\d+\\.\\d+)"))
                .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        // 2000 / rank, rounded down: an exponent near 1.
        QVERIFY(std::abs(m.captured(1).toDouble() - 1.0) < 0.05);
        QVERIFY(m.captured(2).toDouble() > 0.95);
    }

    // Exit code 2 is expected for arguments the command rejects and 1 for failures while it runs:
    // a missing text or result, a result of the wrong kind for the plot, a file that cannot be
    // written.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        const QString text = QStringLiteral(FIXTURES "/text.txt");
        const QString out = dir_.filePath("x.png");
        const QString v = QString::number(vocabulary_), d = QString::number(distribution_);
        QTest::newRow("no out") << QStringList{"letters", text} << 2;
        QTest::newRow("other extension")
            << QStringList{"letters", text, "--out", dir_.filePath("x.jpg")} << 2;
        QTest::newRow("unknown kind") << QStringList{"pie", text, "--out", out} << 2;
        QTest::newRow("result without id") << QStringList{"zipf", "--out", out} << 2;
        QTest::newRow("text plot of a result")
            << QStringList{"letters", "--result", v, "--out", out} << 2;
        QTest::newRow("missing text")
            << QStringList{"letters", dir_.filePath("none.txt"), "--out", out} << 1;
        QTest::newRow("missing result")
            << QStringList{"zipf", "--result", "999", "--out", out} << 1;
        QTest::newRow("spectrum of a vocabulary")
            << QStringList{"spectrum", "--result", v, "--out", out} << 1;
        QTest::newRow("pos of a distribution")
            << QStringList{"pos", "--result", d, "--out", out} << 1;
        // The directory "no" does not exist in the temporary directory, so the file cannot be
        // created.
        QTest::newRow("unwritable file")
            << QStringList{"letters", text, "--out", dir_.filePath("no/x.png")} << 1;
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run r = batch(QStringList{"plot"} + args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
        // Every refusal must leave x.png absent, so no case may leave a partial file behind.
        QVERIFY(!QFile::exists(dir_.filePath("x.png")));
    }

  private:
    // Holds every output file and is removed with its files when the test object is destroyed.
    QTemporaryDir dir_;
    testing::TempDatabase db_;
    // Registry ids of the two stored results, set in initTestCase before the data functions use
    // them to build arguments.
    int vocabulary_ = 0;
    int distribution_ = 0;
};

QTEST_MAIN(PlotBatchTest)
#include "PlotBatchTest.moc"
