// The vocabulary builder: which readings count where, the tie order of the
// frequency sort, the stored tables and their registration.

#include <gtest/gtest.h>

#include "analysis/Sorting.h"
#include "analysis/Vocabulary.h"
#include "core/Cp1251.h"
#include "tests/support/FakeLexavar.h"
#include "tests/support/TestSupport.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

QString u8(const std::string& s) {
    return QString::fromStdString(s);
}

// word|friquency|type|firstUnit|id of every entry, in list order.
QStringList describe(const WordList& list) {
    QStringList out;
    for (const WORDS& w : list) {
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(fromCp1251(w.word))
                   .arg(w.friquency)
                   .arg(w.type)
                   .arg(w.firstUnit)
                   .arg(w.id);
    }
    return out;
}

}  // namespace

TEST(Vocabulary, CountsReadingsByFormTypeAndCapital) {
    setFakeText({
        {unit("Мама", "мама:1"), unit(" "), unit("мыла", "мыть:5 мыло:1 мыть:5"), unit(" "),
         unit("раму", "рама:1 рама:7"), unit(".")},
        {unit("мама", "мама:1"),
         unit("иванов", "иванов:3"),   // small letter, not yet known: not added
         unit("Иванов", "иванов:3"),   // capital: added
         unit("иванов", "иванов:3"),   // small, in the network: counted nowhere
         unit("и", "и:17"),            // excluded type: full vocabulary only
         unit("и", "и:1"),             // counted in the full vocabulary only
         unit("петров", "петров:0"),   // excluded type creates it
         unit("петров", "петров:23"),  // small, full vocabulary only: counted there
         unit("xyz")},
    });
    NullSink sink;
    const auto lists = analysis::collectVocabulary(fakeLexavar(), "text", sink);
    EXPECT_EQ(lists.units, 15);
    // Equal friquencies in the order the Shell sort leaves them.
    EXPECT_EQ(describe(lists.full),
              QStringList({u8("мама|2|1|0|0"), u8("и|2|17|10|1"), u8("петров|2|0|12|2"),
                           u8("рама|2|1|4|3"), u8("иванов|1|3|8|4"), u8("мыть|1|5|2|5"),
                           u8("мыло|1|1|2|6")}));
    EXPECT_EQ(describe(lists.network),
              QStringList({u8("мама|2|1|0|0"), u8("рама|2|1|4|1"), u8("мыть|1|5|2|2"),
                           u8("мыло|1|1|2|3"), u8("иванов|1|3|8|4")}));
    EXPECT_FLOAT_EQ(lists.full[0].norm_friq, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(lists.network[4].norm_friq, 1.0f / 5.0f);
}

TEST(Vocabulary, SortByFrequencyKeepsTheShellSortTieOrder) {
    struct Case {
        std::vector<int> friquencies;  // of entries named a, b, c, ... in creation order
        const char* expected;          // names after the sort
    };
    const Case cases[] = {
        {{1, 3, 3, 2}, "bcda"},
        {{1, 1, 1, 1, 2}, "ebcda"},  // a stable sort would give "eabcd"
        {{4}, "a"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        WordList list;
        for (std::size_t i = 0; i < c.friquencies.size(); ++i) {
            WORDS w;
            w.word = std::string(1, static_cast<char>('a' + i));
            w.friquency = c.friquencies[i];
            list.push_back(w);
        }
        analysis::SortByFrequency(list, static_cast<std::ptrdiff_t>(list.size()));
        std::string order;
        for (const WORDS& w : list) {
            order += w.word;
        }
        EXPECT_EQ(order, c.expected);
    }
}

TEST(Vocabulary, ProgressOverTheUnits) {
    struct Case {
        int units;
        int maximum;
        int advances;
    };
    // Over 100 units the bar has 100 steps of width units / 100.
    for (const Case c : {Case{250, 100, 124}, Case{100, 100, 100}, Case{7, 7, 7}}) {
        setFakeText({FakeSentence(static_cast<std::size_t>(c.units), unit(" "))});
        RecordingSink sink;
        analysis::collectVocabulary(fakeLexavar(), "text", sink);
        ASSERT_EQ(sink.resets.size(), 1u);
        EXPECT_EQ(sink.resets[0], c.maximum) << c.units;
        EXPECT_EQ(sink.steps[0], c.advances) << c.units;
    }
}

TEST(Vocabulary, StoresRegistersAndReplacesBothTables) {
    const std::string longForm(40, 'a');
    setFakeText({{unit("Слово", "слово:1"), unit(" "), unit("о'кей", "о'кей:300"),
                  unit("слово", "слово:1"), unit("и", "и:17"), unit("длинное", longForm + ":1")}});
    TempDatabase db;
    Session session;
    session.textId = 7;
    for (int run = 0; run < 2; ++run) {
        RecordingSink sink;
        analysis::BuildVocabulary(fakeLexavar(), db.store(), session, sink, "text");
        EXPECT_EQ(sink.statuses,
                  QStringList({u8("Получение словника..."), u8("Сохранение результата..."),
                               u8("Создание словников завершено")}));
        ASSERT_EQ(sink.logs.size(), 7);
        EXPECT_TRUE(sink.logs[0].startsWith(u8("Время построение словника: 0:00:0")));
        EXPECT_EQ(sink.logs.mid(1),
                  QStringList({u8("Построение списков слов завершено"),
                               u8("Число 'слов' с учетом пробелов, знаков препинания и чисел в "
                                  "тексте: 6"),
                               u8("Всего слов: 4"), u8("Слов для последующего образования пар: 3"),
                               QString(), QString()}));
    }
    // A quote, a type past 255 and a form past 30 characters are stored as they are.
    EXPECT_EQ(rows(db.store(), "words_all_7", "id, word, friquency, type"),
              QStringList({u8("1|слово|2|1"), u8("2|о'кей|1|300"), u8("3|и|1|17"),
                           u8("4|") + QString::fromStdString(longForm) + u8("|1|1")}));
    EXPECT_EQ(rows(db.store(), "words_network_7", "id, word, friquency, type"),
              QStringList({u8("1|слово|2|1"), u8("2|о'кей|1|300"),
                           u8("3|") + QString::fromStdString(longForm) + u8("|1|1")}));
    EXPECT_EQ(registry(db.store()),
              QStringList({"1|words_all_7|7|0|0|0|0", "2|words_network_7|7|1|0|0|0"}));
    EXPECT_EQ(session.fullVocabulary.size(), 4u);
    EXPECT_EQ(session.networkVocabulary.size(), 3u);
}

TEST(Vocabulary, NormalisedFrequencyIsStoredAsWritten) {
    // Twelve words, the first three times: 3 / 12 = 0.25.
    FakeSentence sentence;
    for (int i = 0; i < 3; ++i) {
        sentence.push_back(unit("а", "а:1"));
    }
    for (int i = 0; i < 11; ++i) {
        const std::string w = "w" + std::string(1, static_cast<char>('a' + i));
        sentence.push_back(unit(w, w + ":1"));
    }
    setFakeText({sentence});
    TempDatabase db;
    Session session;
    session.textId = 1;
    NullSink sink;
    analysis::BuildVocabulary(fakeLexavar(), db.store(), session, sink, "text");
    EXPECT_EQ(rows(db.store(), "words_all_1", "norm_friq").first(), "0.25");
}

TEST(Vocabulary, UnreadableTextGivesEmptyRegisteredTables) {
    setFakeText({{unit("слово", "слово:1")}});
    TempDatabase db;
    Session session;
    session.textId = 3;
    session.fullVocabulary.resize(2);  // an earlier build's lists are replaced
    RecordingSink sink;
    analysis::BuildVocabulary(fakeLexavar(), db.store(), session, sink, "missing");
    EXPECT_TRUE(session.fullVocabulary.empty());
    EXPECT_TRUE(rows(db.store(), "words_all_3").isEmpty());
    EXPECT_TRUE(rows(db.store(), "words_network_3").isEmpty());
    EXPECT_EQ(registry(db.store()).size(), 2);
    EXPECT_TRUE(sink.logs.contains(
        u8("Число 'слов' с учетом пробелов, знаков препинания и чисел в тексте: 0")));
    EXPECT_TRUE(sink.logs.contains(u8("Всего слов: 0")));
}

// Each word unit counts once, with the reading chosen in context: in the full
// vocabulary by normal form and type, in the network vocabulary by normal
// form; the capital rule and the excluded types hold as for every reading.
TEST(Vocabulary, ChosenReadingsCountOncePerUnit) {
    setFakeText({
        {unit("Мы", "мы:6"), unit(" "),
         unit("стали", "сталь:1 *стать:5 *стать:5"),  // chosen after the dictionary's first
         unit("и", "*и:17 и:20"),                     // conjunction
         unit("и", "и:17 *и:20"),                     // particle: an entry of its own
         unit("Роза", "роза:1 *роза:3"),              // a name, capitalised: counted
         unit("роза", "*роза:3 роза:1"),              // a name in small letters: not counted
         unit("роза", "*роза:1 роза:3"),              // the noun: the name's network entry
         unit("мыла", "мыть:5 мыло:1"),               // nothing chosen: the first reading
         unit("дом", "дом:1 дом:1"), unit(".")},      // one reading in two variants
    });
    LexavarApi api = fakeLexavar();
    const int previous = api.SetDisambiguation(1);
    NullSink sink;
    const auto lists =
        analysis::collectVocabulary(api, "text", sink, false, TextEncoding::Detect, true);
    api.SetDisambiguation(previous);

    const auto entries = [](const WordList& list) {
        QStringList out;
        int sum = 0;
        for (const WORDS& w : list) {
            out << QStringLiteral("%1|%2|%3").arg(fromCp1251(w.word)).arg(w.friquency).arg(w.type);
            sum += w.friquency;
        }
        out.sort();
        return std::make_pair(out, sum);
    };
    const auto [full, fullSum] = entries(lists.full);
    EXPECT_EQ(full, QStringList({u8("дом|1|1"), u8("и|1|17"), u8("и|1|20"), u8("мы|1|6"),
                                 u8("мыть|1|5"), u8("роза|1|1"), u8("роза|1|3"), u8("стать|1|5")}));
    EXPECT_EQ(lists.counted, 8);
    EXPECT_EQ(fullSum, lists.counted);
    const auto [network, networkSum] = entries(lists.network);
    EXPECT_EQ(network, QStringList({u8("дом|1|1"), u8("мы|1|6"), u8("мыть|1|5"), u8("роза|2|3"),
                                    u8("стать|1|5")}));
    EXPECT_EQ(networkSum, 6);
    // Ambiguous: стали, и, и, the three розы and мыла; chosen for all but мыла.
    EXPECT_EQ(lists.ambiguous, 7);
    EXPECT_EQ(lists.resolved, 6);
}
