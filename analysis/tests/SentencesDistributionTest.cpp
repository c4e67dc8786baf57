// The sentence list and the frequency distribution.

#include <gtest/gtest.h>

#include "analysis/FrequencyDistribution.h"
#include "analysis/SentenceList.h"
#include "tests/support/FakeLexavar.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {
// Converts a UTF-8 literal to QString so the Cyrillic texts below compare with what the sink and
// the store hold.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}
}  // namespace

TEST(SentenceList, StoresEachTextsSentencesOnceRegistered) {
    TempDatabase db;
    Session session;
    setFakeText(
        {{unit("Он"), unit(" "), unit("сказал"), unit(": "), unit("\"Д'Артаньян\""), unit(". ")},
         {unit("Да"), unit(". ")}});
    session.textId = 1;
    // The build runs twice over the same text and session, and both runs must give the same
    // result: the checks after the loop show the second run replaced the table and its
    // registration rather than adding two more rows or a second registry entry.
    for (int run = 0; run < 2; ++run) {
        RecordingSink sink;
        const auto list =
            analysis::BuildSentenceList(fakeLexavar(), db.store(), session, sink, "text");
        // The fake text holds two sentences, so the list has two entries whatever the run.
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(sink.statuses, QStringList({u8("Получение списка предложений..."),
                                              u8("Сохранение результата..."),
                                              u8("Создание списка предложений завершено")}));
        EXPECT_EQ(sink.logs, QStringList({u8("Время построение списка предложений: 0:00:00"),
                                          u8("Количество предложений: 2"), QString(), QString()}));
    }
    // Quotes of both kinds are stored as they stand.
    EXPECT_EQ(rows(db.store(), "sentences_1"),
              QStringList({u8("1|Он сказал: \"Д'Артаньян\". "), u8("2|Да. ")}));

    // A second text with its own id gets its own table, sentences_2, and leaves the first text's
    // table as it was.
    setFakeText({{unit("Нет"), unit(".")}});
    session.textId = 2;
    NullSink sink;
    analysis::BuildSentenceList(fakeLexavar(), db.store(), session, sink, "other");
    EXPECT_EQ(rows(db.store(), "sentences_2"), QStringList({u8("1|Нет.")}));
    EXPECT_EQ(rows(db.store(), "sentences_1").size(), 2);
    // The registry holds one row per table, so text 1 still has a single row after its two builds.
    EXPECT_EQ(registry(db.store()),
              QStringList({"1|sentences_1|1|2|0|0|0", "2|sentences_2|2|2|0|0|0"}));
}

TEST(FrequencyDistribution, GroupsOfEqualFrequency) {
    struct Case {
        std::vector<int> friquencies;
        std::vector<std::pair<int, int>> groups;  // friquency, wordsnumber
    };
    const Case cases[] = {
        {{5, 5, 3, 3, 3, 2, 1, 1}, {{5, 2}, {3, 3}, {2, 1}, {1, 2}}},
        {{4, 4, 4}, {{4, 3}}},
        {{9, 1}, {{9, 1}, {1, 1}}},
        {{}, {}},
    };
    // For each case, every word must fall in exactly one group. For example, {5,5,3,3,3,2,1,1}
    // gives groups holding 2+3+1+2 = 8 words and 5·2+3·3+2·1+1·2 = 23 occurrences, which is the
    // sum of the input. The empty list gives no groups and zero for both sums.
    for (const Case& c : cases) {
        WordList list(c.friquencies.size());
        int total = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].friquency = c.friquencies[i];
            total += c.friquencies[i];
        }
        const auto groups = analysis::frequencyGroups(list);
        std::vector<std::pair<int, int>> got;
        int words = 0;
        int occurrences = 0;
        for (const auto& g : groups) {
            got.emplace_back(g.friquency, g.wordsnumber);
            words += g.wordsnumber;
            occurrences += g.friquency * g.wordsnumber;
        }
        EXPECT_EQ(got, c.groups);
        EXPECT_EQ(words, static_cast<int>(list.size()));
        EXPECT_EQ(occurrences, total);
    }
}

TEST(FrequencyDistribution, StoresRowsOnceRegistered) {
    TempDatabase db;
    Session session;
    session.textId = 5;
    for (const int f : {5, 5, 3, 3, 3, 2, 1, 1}) {
        WORDS w;
        w.friquency = f;
        session.fullVocabulary.push_back(w);
    }
    // As with the sentence list, a second build of the same text replaces its rows. The table
    // keeps four rows, one per distinct frequency, not eight.
    for (int run = 0; run < 2; ++run) {
        RecordingSink sink;
        analysis::BuildFrequencyDistribution(db.store(), session, sink);
        EXPECT_EQ(sink.statuses,
                  QStringList({u8("Расчет частот..."), u8("Сохранение результата..."),
                               u8("Расчет частот завершен")}));
        EXPECT_EQ(sink.logs, QStringList({u8("Расчет частот завершен"), QString(), QString()}));
    }
    EXPECT_EQ(rows(db.store(), "words_friquency_5"),
              QStringList({"1|5|2", "2|3|3", "3|2|1", "4|1|2"}));
    EXPECT_EQ(registry(db.store()), QStringList({"1|words_friquency_5|5|7|0|0|0"}));
}
