// The analysis commands: the full analysis with all, none and a failing
// builder, and the status texts and timing lines of the single steps.

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/Driver.h"
#include "tests/support/FakeLexavar.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

// u8 turns UTF-8 literals into QString, so the Cyrillic expected values compare directly with the
// QStrings that the sink and rows() return.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Each test gets a fresh temporary database, a session for text 1, a recording sink and a driver
// over the fake Lexavar API, so no state carries from one test to the next.
class Driver : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two fake sentences, each unit a form with an optional "lemma:type" reading; кот stands
        // in both, which gives it the frequency 2 checked below, while спать and есть get 1.
        setFakeText({{unit("Кот", "кот:1"), unit(" "), unit("спит", "спать:5"), unit(". ")},
                     {unit("Кот", "кот:1"), unit(" "), unit("ест", "есть:5")}});
        session.textId = 1;
        session.textPath = "text";
        // The pairs builder's diagnostics file is kept inside the temporary folder.
        driver.pairsOptions.diagnosticsPath = db.folder() + "/errors.txt";
        // Counts how often the vocabulary step reports completion; the tests expect 1, or 0 when
        // every step is off.
        driver.onVocabularyBuilt = [this] { ++vocabularyBuilds; };
    }

    TempDatabase db;
    Session session;
    RecordingSink sink;
    LexavarApi api = fakeLexavar();
    // Declared after api, db, session and sink because members are initialised in declaration
    // order and the driver is built from them.
    analysis::AnalysisDriver driver{api, db.store(), session, sink};
    int vocabularyBuilds = 0;
};

}  // namespace

TEST_F(Driver, FullAnalysisRunsEveryBuilderInOrder) {
    // Empty braces give the default parameters, under which the registry shows all six tables,
    // registered in the order the builders ran.
    driver.fullAnalysis({});
    EXPECT_EQ(registry(db.store()),
              QStringList({"1|words_all_1|1|0|0|0|0", "2|words_network_1|1|1|0|0|0",
                           "3|sentences_1|1|2|0|0|0", "4|pares_1|1|5|0|0|0",
                           "5|network_1|1|6|0|0|0", "6|words_friquency_1|1|7|0|0|0"}));
    EXPECT_EQ(rows(db.store(), "words_all_1", "word, friquency"),
              QStringList({u8("кот|2"), u8("спать|1"), u8("есть|1")}));
    // Each of the two pairs occurs once, between a noun (type 1) and a verb (type 5), and
    // pairWeight(1, 5) gives 4.
    EXPECT_EQ(rows(db.store(), "network_1", "word1Id, word2Id, weight"),
              QStringList({u8("кот|спать|4"), u8("кот|есть|4")}));
    // Consistent with кот at frequency 2 and спать and есть at frequency 1: one word with
    // frequency 2, two words with frequency 1.
    EXPECT_EQ(rows(db.store(), "words_friquency_1"), QStringList({"1|2|1", "2|1|2"}));
    EXPECT_EQ(vocabularyBuilds, 1);
    EXPECT_EQ(sink.statuses.first(), u8("Идет анализ текста..."));
    EXPECT_EQ(sink.statuses.last(), u8("Анализ текста завершен."));
    // The fake run takes under a second, so the total time prints as 0:00:00.
    EXPECT_EQ(sink.logs.mid(sink.logs.size() - 2),
              QStringList({u8("АНАЛИЗ ЗАВЕРШЕН"), u8("Общее время анализа: 0:00:00")}));
}

TEST_F(Driver, FullAnalysisWithEveryBoxOffOnlyLogsItsEnd) {
    // With every step off, only the opening and closing statuses and the two final log lines
    // appear, no Results table is made, and the vocabulary callback never fires.
    driver.fullAnalysis(analysis::AnalysisParameters::none());
    EXPECT_EQ(sink.logs, QStringList({u8("АНАЛИЗ ЗАВЕРШЕН"), u8("Общее время анализа: 0:00:00")}));
    EXPECT_EQ(sink.statuses,
              QStringList({u8("Идет анализ текста..."), u8("Анализ текста завершен.")}));
    EXPECT_FALSE(db.store().tableExists("Results"));
    EXPECT_EQ(vocabularyBuilds, 0);
}

TEST_F(Driver, FailingRunReplacesNoneOfTheTextsTables) {
    // A view in the place of the sentence table: the sentences cannot be put
    // in place, and the log says which table was not replaced. The tables of
    // the run go in place together or not at all: the vocabulary built
    // before stays out too, and no temporary table is left.
    db.store().exec("CREATE VIEW sentences_1 AS SELECT 1 AS id");
    // The error from the blocked sentence table propagates out of fullAnalysis.
    EXPECT_THROW(driver.fullAnalysis({}), Error);
    EXPECT_TRUE(std::any_of(sink.logs.begin(), sink.logs.end(), [](const QString& line) {
        return line.contains(u8("Таблица sentences_1 не заменена"));
    })) << sink.logs.join('\n').toStdString();
    EXPECT_TRUE(registry(db.store()).isEmpty());
    for (const char* table :
         {"words_all_1", "pares_1", "words_all_1__fill", "pares_1__fill", "sentences_1__fill"}) {
        EXPECT_FALSE(db.store().tableExists(table)) << table;
    }
    EXPECT_FALSE(sink.logs.contains(u8("АНАЛИЗ ЗАВЕРШЕН")));
    // The vocabulary was built before the sentence step failed, so its callback still fired once,
    // even though its table was not kept.
    EXPECT_EQ(vocabularyBuilds, 1);
}

TEST_F(Driver, SingleStepsReportTheirOwnStatusAndTime) {
    // Pairs a pointer to a driver command with its expected first status, timing-line prefix and
    // last status.
    struct Step {
        void (analysis::AnalysisDriver::*command)();
        const char* before;
        const char* timing;
        const char* after;
    };
    const Step steps[] = {
        {&analysis::AnalysisDriver::vocabulary, "Идет создание словника...",
         "Общее время построения словника: ", "Создание словника завершено."},
        {&analysis::AnalysisDriver::sentenceList, "Идет построение списка предложений...",
         "Общее время создания списка предложений: ", "Построение списка предложений завершено."},
        {&analysis::AnalysisDriver::network, "Идет построение сети...",
         "Общее время посроения сети: ", "Построение сети завершено."},
        {&analysis::AnalysisDriver::distribution, "Идет получение распределния частот...",
         "Общее время получения распределения частот: ", "Распределение частот получено."},
    };
    for (const Step& step : steps) {
        // Cleared before each command so that first() and last() see only that step's output.
        sink.statuses.clear();
        sink.logs.clear();
        (driver.*step.command)();
        EXPECT_EQ(sink.statuses.first(), u8(step.before));
        EXPECT_EQ(sink.statuses.last(), u8(step.after));
        EXPECT_EQ(sink.logs.last(), u8(step.timing) + "0:00:00");
    }
    // Only the vocabulary command fires the callback; the four commands together register the same
    // six tables as a full run.
    EXPECT_EQ(vocabularyBuilds, 1);
    EXPECT_EQ(registry(db.store()).size(), 6);
}
