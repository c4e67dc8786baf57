// "Экспорт в CSV…" of a shown result: the offered name, the file written,
// cancelling, and a registered table that is gone.

#include <QFile>
#include <QTest>

#include "core/Error.h"
#include "core/OutputNames.h"
#include "results/gui/CsvExportAction.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/TestWorkbench.h"

using namespace quillon;

// A Qt Test class: each private slot runs as one test case.
class CsvExportActionTest : public QObject {
    Q_OBJECT

  private slots:
    void exportsTheShownResult() {
        testing::RecordingMessages messages;
        testing::TestWorkbench bench;
        store::Store& store = bench.database.store();
        store.ensureTable("words_all_3", store::schema::kWordsColumns);
        store.exec(
            "INSERT INTO words_all_3 (id, word, friquency, type, norm_friq) "
            "VALUES (1, 'дом', 2, 1, 0.5)");
        // A result as it is shown, naming the words_all_3 table that was just filled.
        const Result shown{7, "words_all_3", 3, store::KindWordsAll, 0, 0};
        NullSink sink;

        // Without a save path the table's name is offered; cancelling writes nothing.
        QVERIFY(!chooseResultCsv(nullptr, bench.workbench, shown));
        QCOMPARE(bench.dialogs->lastPreset, QString("words_all_3.csv"));

        const QString base = bench.database.folder() + "/out";
        // Once a save path is derived, the offered name becomes the base plus this kind's suffix,
        // here "_all.csv".
        applyOutputNames(bench.workbench.session(), deriveOutputNames(base + ".frq"));
        const QString path = base + ".csv";
        bench.dialogs->saveAnswers.push_back(path);
        const std::optional<CsvExportJob> job = chooseResultCsv(nullptr, bench.workbench, shown);
        QVERIFY(job);
        QCOMPARE(bench.dialogs->lastPreset, base + "_all.csv");
        QCOMPARE(job->path, path);
        // Writes a header and one line per row as UTF-8 with CRLF endings.
        writeResultCsv(store, *job, sink);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QString("id,word,friquency,type,norm_friq\r\n1,дом,2,1,0.5\r\n"));

        // The table is still registered but gone, so choosing throws Error even with an answer
        // queued.
        store.exec("DROP TABLE words_all_3");
        bench.dialogs->saveAnswers.push_back(path);
        try {
            chooseResultCsv(nullptr, bench.workbench, shown);
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QString("Таблица недоступна!"));
        }
    }
};

// Since Q_OBJECT sits in a .cpp file, the moc output must be included after the class.
QTEST_MAIN(CsvExportActionTest)
#include "CsvExportActionTest.moc"
