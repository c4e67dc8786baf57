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

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

class Driver : public ::testing::Test {
  protected:
    void SetUp() override {
        setFakeText({{unit("Кот", "кот:1"), unit(" "), unit("спит", "спать:5"), unit(". ")},
                     {unit("Кот", "кот:1"), unit(" "), unit("ест", "есть:5")}});
        session.textId = 1;
        session.textPath = "text";
        driver.pairsOptions.diagnosticsPath = db.folder() + "/errors.txt";
        driver.onVocabularyBuilt = [this] { ++vocabularyBuilds; };
    }

    TempDatabase db;
    Session session;
    RecordingSink sink;
    LexavarApi api = fakeLexavar();
    analysis::AnalysisDriver driver{api, db.store(), session, sink};
    int vocabularyBuilds = 0;
};

}  // namespace

TEST_F(Driver, FullAnalysisRunsEveryBuilderInOrder) {
    driver.fullAnalysis({});
    EXPECT_EQ(registry(db.store()),
              QStringList({"1|words_all_1|1|0|0|0|0", "2|words_network_1|1|1|0|0|0",
                           "3|sentences_1|1|2|0|0|0", "4|pares_1|1|5|0|0|0",
                           "5|network_1|1|6|0|0|0", "6|words_friquency_1|1|7|0|0|0"}));
    EXPECT_EQ(rows(db.store(), "words_all_1", "word, friquency"),
              QStringList({u8("кот|2"), u8("спать|1"), u8("есть|1")}));
    EXPECT_EQ(rows(db.store(), "network_1", "word1Id, word2Id, weight"),
              QStringList({u8("кот|спать|4"), u8("кот|есть|4")}));
    EXPECT_EQ(rows(db.store(), "words_friquency_1"), QStringList({"1|2|1", "2|1|2"}));
    EXPECT_EQ(vocabularyBuilds, 1);
    EXPECT_EQ(sink.statuses.first(), u8("Идет анализ текста..."));
    EXPECT_EQ(sink.statuses.last(), u8("Анализ текста завершен."));
    EXPECT_EQ(sink.logs.mid(sink.logs.size() - 2),
              QStringList({u8("АНАЛИЗ ЗАВЕРШЕН"), u8("Общее время анализа: 0:00:00")}));
}

TEST_F(Driver, FullAnalysisWithEveryBoxOffOnlyLogsItsEnd) {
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
    EXPECT_EQ(vocabularyBuilds, 1);
}

TEST_F(Driver, SingleStepsReportTheirOwnStatusAndTime) {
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
        sink.statuses.clear();
        sink.logs.clear();
        (driver.*step.command)();
        EXPECT_EQ(sink.statuses.first(), u8(step.before));
        EXPECT_EQ(sink.statuses.last(), u8(step.after));
        EXPECT_EQ(sink.logs.last(), u8(step.timing) + "0:00:00");
    }
    EXPECT_EQ(vocabularyBuilds, 1);
    EXPECT_EQ(registry(db.store()).size(), 6);
}

namespace {

// "стали" is read by its context: the verb in the first sentence, the noun
// in the second.
void setContextText() {
    setFakeText({{unit("Мы", "*мы:6"), unit(" "), unit("стали", "сталь:1 *стать:5"), unit(" "),
                  unit("друзьями", "*друг:1"), unit(". ")},
                 {unit("Нож", "*нож:1"), unit(" "), unit("из", "*из:19"), unit(" "),
                  unit("стали", "*сталь:1 стать:5"), unit(".")}});
}

// The words of each stored pair by their places: "sentence: place=word
// place=word", the smaller place first, sorted.
QStringList pairPlaces(store::Store& store, const QString& table) {
    QStringList out;
    for (const QString& row :
         rows(store, table, "predlId, word1InSent, word1Id, word2InSent, word2Id")) {
        const QStringList f = row.split('|');
        const QString a = f[1] + "=" + f[2];
        const QString b = f[3] + "=" + f[4];
        out << f[0] + ": " + (f[1].toInt() < f[3].toInt() ? a + " " + b : b + " " + a);
    }
    out.sort();
    return out;
}

int sumOfFrequencies(store::Store& store, const QString& table) {
    int sum = 0;
    for (const QString& f : rows(store, table, "friquency")) {
        sum += f.toInt();
    }
    return sum;
}

}  // namespace

// With the choice of readings in context, each word unit counts once with
// its chosen reading: the vocabularies add up to the word units, every place
// of a sentence pairs with one word only, the log says how many ambiguous
// units were resolved, and the library's setting is put back.
TEST_F(Driver, DisambiguatedAnalysisCountsChosenReadingsOnly) {
    setContextText();
    analysis::AnalysisParameters parameters;
    parameters.disambiguate = true;
    driver.fullAnalysis(parameters);

    EXPECT_EQ(api.SetDisambiguation(0), 0);
    QStringList words = rows(db.store(), "words_all_1", "word, friquency, type");
    words.sort();
    EXPECT_EQ(words, QStringList({u8("друг|1|1"), u8("из|1|19"), u8("мы|1|6"), u8("нож|1|1"),
                                  u8("сталь|1|1"), u8("стать|1|5")}));
    EXPECT_EQ(sumOfFrequencies(db.store(), "words_all_1"), 6);
    EXPECT_EQ(sumOfFrequencies(db.store(), "words_network_1"), 5);
    EXPECT_EQ(pairPlaces(db.store(), "pares_1"),
              QStringList({u8("0: 0=мы 2=стать"), u8("0: 0=мы 4=друг"), u8("0: 2=стать 4=друг"),
                           u8("1: 0=нож 4=сталь")}));
    EXPECT_EQ(rows(db.store(), "network_1").size(), 4);
    const qsizetype total = sink.logs.indexOf(u8("Всего слов: 6"));
    ASSERT_GE(total, 0) << sink.logs.join('\n').toStdString();
    EXPECT_EQ(sink.logs.value(total + 1), u8("Омонимия снята: 2 слов из 2"));
}

// Unchecked, marked choices change nothing; with a library that has no
// context model, the log says so and every reading counts as unchecked.
TEST_F(Driver, WithoutTheChoiceEveryReadingCounts) {
    setContextText();
    driver.fullAnalysis({});
    EXPECT_FALSE(sink.logs.join('\n').contains(u8("Омонимия")));
    EXPECT_EQ(sumOfFrequencies(db.store(), "words_all_1"), 8);
    EXPECT_EQ(pairPlaces(db.store(), "pares_1").size(), 7);

    api.GetContextModel = [] { return 0; };
    sink.logs.clear();
    session.textId = 2;
    analysis::AnalysisParameters parameters;
    parameters.disambiguate = true;
    driver.fullAnalysis(parameters);
    EXPECT_EQ(api.SetDisambiguation(0), 0);
    EXPECT_TRUE(sink.logs.first().startsWith(u8("Омонимия не снимается: ")))
        << sink.logs.join('\n').toStdString();
    EXPECT_FALSE(sink.logs.join('\n').contains(u8("Омонимия снята")));
    for (const char* table : {"words_all_", "words_network_", "network_"}) {
        EXPECT_EQ(rows(db.store(), table + QString::number(2)),
                  rows(db.store(), table + QString::number(1)))
            << table;
    }
    EXPECT_EQ(pairPlaces(db.store(), "pares_2"), pairPlaces(db.store(), "pares_1"));
}
