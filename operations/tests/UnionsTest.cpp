/*
 * Tests the unions module on a temporary database with its registry: unite() builds a table named
 * from the operation, the first operand's table prefix and both result ids, fills it with distinct
 * rows numbered from zero and registers it once with both parents. An inadmissible pair is refused
 * without touching the database, and a missing or malformed operand makes it throw without leaving
 * a table or registry row behind. The remaining tests cover the candidate statements and their
 * colours, and the bytes and errors of the union files. Each test gets a fresh database from
 * SetUp(), and the helpers create and register the operand tables before unite() is called.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

#include "core/Error.h"
#include "operations/Unions.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;
using unions::Operation;

namespace {

// A word with its part-of-speech type, written to the table's type column.
struct Word {
    QString word;
    int type;
};

class UnionsTest : public ::testing::Test {
  protected:
    // A new temporary database per test, so result ids restart at 1 in each test.
    void SetUp() override {
        db_ = std::make_unique<quillon::testing::TempDatabase>();
        store_ = &db_->store();
        store_->ensureRegistry();
    }
    QString file(const QString& name) const { return db_->folder() + "/" + name; }

    // A vocabulary table of the text, registered; returns its Result.
    Result vocabulary(const QString& prefix, int textId, const std::vector<Word>& words) {
        // e.g. prefix words_all_ and text 1 give the table words_all_1.
        const QString table = prefix + QString::number(textId);
        store_->ensureTable(table, store::schema::kWordsColumns);
        int id = 0;
        for (const Word& w : words) {
            store_->exec("INSERT INTO " + table +
                             " (id, word, friquency, type, norm_friq) VALUES (?, ?, 1, ?, 0.5)",
                         {++id, w.word, w.type});
        }
        // Any prefix other than the words_all_ one is registered as a network vocabulary.
        const int kind = prefix == store::schema::kWordsAllPrefix ? store::KindWordsAll
                                                                  : store::KindWordsNetwork;
        return registered(table, textId, kind);
    }

    Result sentences(int textId, const QStringList& list) {
        const QString table = store::schema::kSentencesPrefix + QString::number(textId);
        store_->ensureTable(table, store::schema::kSentencesColumns);
        int id = 0;
        for (const QString& s : list) {
            store_->exec("INSERT INTO " + table + " (id, sentence) VALUES (?, ?)", {++id, s});
        }
        return registered(table, textId, store::KindSentences);
    }

    Result registered(const QString& table, int textId, int kind) {
        Result r;
        // The registry assigns the id; the parent fields of the returned Result are left at their
        // defaults.
        r.id = store_->registerResult(table, textId, kind);
        // Names come back from Results as a CHAR column may pad them.
        r.name = table + "   ";
        r.textId = textId;
        r.typeId = kind;
        return r;
    }

    // The union table's rows, each row as its column values in text.
    std::vector<QStringList> rows(Operation op, const QString& table) {
        return unions::unionRows(*store_, op, table);
    }
    int resultRows() { return store_->queryInt("SELECT count(*) FROM Results"); }
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        // EXPECT rather than ASSERT, so a failed open still returns the empty readAll(), and the
        // byte comparison fails as well.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    std::unique_ptr<quillon::testing::TempDatabase> db_;
    store::Store* store_ = nullptr;
    // Passed as the sink to every unite() and writeUnion() call.
    NullSink sink_;
};

TEST_F(UnionsTest, WordUnionsRegisterDistinctRowsNumberedFromZero) {
    const Result a = vocabulary("words_all_", 1, {{"мир", 1}, {"дом", 2}, {"д'Артаньян", 3}});
    const Result b = vocabulary("words_network_", 2, {{"дом", 2}, {"мир", 5}, {"\"кот\"", 1}});

    // Three words on each side with дом and мир shared give four distinct rows.
    const auto words = unions::unite(*store_, Operation::Words, a, b, sink_);
    ASSERT_FALSE(words.refused);
    EXPECT_EQ(words.table, "union1_words_all_1_2");
    EXPECT_TRUE(words.registered);
    EXPECT_EQ(words.rows, 4);
    EXPECT_EQ(rows(Operation::Words, words.table),
              (std::vector<QStringList>{{"\"кот\""}, {"д'Артаньян"}, {"дом"}, {"мир"}}));
    // Rows are numbered from zero, not from one like the operand tables.
    EXPECT_EQ(store_->queryInt("SELECT MIN(id) FROM union1_words_all_1_2"), 0);
    QSqlQuery reg = store_->exec(
        "SELECT id, textId, typeId, parent1Id, parent2Id, operId FROM Results WHERE name=?",
        {words.table});
    ASSERT_TRUE(reg.next());
    EXPECT_EQ(reg.value(0).toInt(), words.resultId);
    // 3, because a and b took results 1 and 2.
    EXPECT_EQ(words.resultId, 3);
    for (const auto& [column, value] : std::vector<std::pair<int, int>>{
             {1, -1}, {2, store::KindUnionWords}, {3, a.id}, {4, b.id}, {5, 1}}) {
        EXPECT_EQ(reg.value(column).toInt(), value) << "column " << column;
    }

    // With parts of speech a word of two types stays twice; the union of
    // unions with types is admissible as a second operand.
    const auto typed = unions::unite(*store_, Operation::WordsWithTypes, a, b, sink_);
    EXPECT_EQ(typed.table, "union2_words_all_1_2");
    EXPECT_EQ(
        rows(Operation::WordsWithTypes, typed.table),
        (std::vector<QStringList>{
            {"\"кот\"", "1"}, {"д'Артаньян", "3"}, {"дом", "2"}, {"мир", "1"}, {"мир", "5"}}));
    EXPECT_EQ(store_->queryInt("SELECT typeId FROM Results WHERE id=?", {typed.resultId}),
              store::KindUnionWordsTypes);
    Result typedResult{typed.resultId, typed.table, -1, store::KindUnionWordsTypes, a.id, b.id};
    const auto nested = unions::unite(*store_, Operation::WordsWithTypes, b, typedResult, sink_);
    // The name takes the first operand's prefix and id (words_network_, 2) and the second
    // operand's id.
    EXPECT_EQ(nested.table, "union2_words_network_2_" + QString::number(typed.resultId));
    // Every word and type pair of b is already in the typed union, so the nested union keeps its
    // five rows.
    EXPECT_EQ(nested.rows, 5);
}

TEST_F(UnionsTest, SentenceUnionKeepsQuotesAndNumbersLinesFromZero) {
    const Result a = sentences(1, {"Он сказал: 'да'.", "Всё.", "Всё."});
    const Result b = sentences(2, {"Всё.", "Д'Артаньян \"ушёл\"."});
    const auto u = unions::unite(*store_, Operation::Sentences, a, b, sink_);
    EXPECT_EQ(u.table, "union3_sentences_1_2");
    // Duplicates within one operand collapse too: "Всё." appears three times in all and stays
    // once, giving three rows.
    EXPECT_EQ(u.rows, 3);
    EXPECT_EQ(unions::sentenceLines(*store_, u.table),
              (QStringList{"0  Всё.", "1  Д'Артаньян \"ушёл\".", "2  Он сказал: 'да'."}));
    EXPECT_EQ(store_->queryInt("SELECT typeId FROM Results WHERE id=?", {u.resultId}),
              store::KindUnionSentences);
}

TEST_F(UnionsTest, SelfUnionRepeatAndOtherOrder) {
    const Result a = vocabulary("words_all_", 1, {{"мир", 1}, {"дом", 2}});
    const Result b = vocabulary("words_all_", 2, {{"кот", 1}});

    // A result united with itself is allowed and gives its own two words.
    const auto self = unions::unite(*store_, Operation::Words, a, a, sink_);
    EXPECT_EQ(self.table, "union1_words_all_1_1");
    EXPECT_EQ(self.rows, 2);

    const auto first = unions::unite(*store_, Operation::Words, a, b, sink_);
    const int registry = resultRows();
    store_->exec(
        "INSERT INTO words_all_2 (id, word, friquency, type, norm_friq) "
        "VALUES (2, 'сад', 1, 1, 0.5)");
    // Repeating a union of the same pair keeps the earlier registration and id, but the rows are
    // rebuilt from the current operands, so the added "сад" shows up.
    const auto again = unions::unite(*store_, Operation::Words, a, b, sink_);
    EXPECT_FALSE(again.registered);
    EXPECT_EQ(again.resultId, first.resultId);
    EXPECT_EQ(resultRows(), registry);
    EXPECT_EQ(rows(Operation::Words, again.table),
              (std::vector<QStringList>{{"дом"}, {"кот"}, {"мир"}, {"сад"}}));

    // The other order is another name, union1_words_all_2_1, and one more registry row.
    const auto swapped = unions::unite(*store_, Operation::Words, b, a, sink_);
    EXPECT_EQ(swapped.table, "union1_words_all_2_1");
    EXPECT_TRUE(swapped.registered);
    EXPECT_EQ(resultRows(), registry + 1);
}

TEST_F(UnionsTest, RefusalsTouchNothing) {
    const Result all = vocabulary("words_all_", 1, {{"мир", 1}});
    const Result sent = sentences(1, {"Всё."});
    const Result byWords{7, "union1_words_all_1_1", -1, store::KindUnionWords, 1, 1};
    const Result typed{8, "union2_words_all_1_1", -1, store::KindUnionWordsTypes, 1, 1};
    const Result sentUnion{9, "union3_sentences_2_2", -1, store::KindUnionSentences, 2, 2};
    struct Case {
        Operation op;
        Result first, second;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {Operation::Words, all, byWords, true},
        {Operation::Words, all, typed, true},
        {Operation::WordsWithTypes, all, typed, true},
        {Operation::WordsWithTypes, all, byWords, false},
        {Operation::Words, all, sent, false},
        {Operation::Sentences, sent, sentUnion, true},
        {Operation::Sentences, sent, all, false},
        {Operation::Sentences, all, all, false},
        {Operation::Words, byWords, all, false},
    };
    for (const Case& c : cases) {
        // Admissibility depends only on the operation and the two kinds: a union by words takes
        // either word union as second operand, a typed union rejects a union by words, and a union
        // by words never comes first.
        EXPECT_EQ(unions::admissible(c.op, c.first.typeId, c.second.typeId), c.allowed)
            << c.first.typeId << " " << c.second.typeId;
    }
    const int registry = resultRows();
    // The refused call returns an empty table name, adds nothing to the registry, and creates no
    // table under the name it would have had (result ids 1 and 7).
    const auto refused = unions::unite(*store_, Operation::WordsWithTypes, all, byWords, sink_);
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.table.isEmpty());
    EXPECT_EQ(resultRows(), registry);
    EXPECT_FALSE(store_->tableExists("union2_words_all_1_7"));
}

TEST_F(UnionsTest, MissingOrForgedOperandTableLeavesNoUnion) {
    const Result a = vocabulary("words_all_", 1, {{"мир", 1}});
    Result gone = vocabulary("words_all_", 2, {{"дом", 1}});
    store_->exec("DROP TABLE words_all_2");
    const int registry = resultRows();
    // The operand's table was dropped while its registry row stayed; unite() throws and leaves
    // neither a union table nor a registry row.
    EXPECT_THROW(unions::unite(*store_, Operation::Words, a, gone, sink_), Error);
    EXPECT_FALSE(store_->tableExists("union1_words_all_1_2"));
    EXPECT_EQ(resultRows(), registry);

    Result forged = a;
    forged.id = 9;
    // A name that is more than a bare table name also makes unite() throw before anything is
    // registered.
    forged.name = "words_all_1 UNION SELECT login FROM Users";
    EXPECT_THROW(unions::unite(*store_, Operation::Words, a, forged, sink_), Error);
    EXPECT_EQ(resultRows(), registry);
}

TEST_F(UnionsTest, CandidatesAndTheirColours) {
    const Result a = vocabulary("words_all_", 1, {{"мир", 1}});
    vocabulary("words_network_", 1, {{"мир", 1}});
    sentences(1, {"Всё."});
    unions::unite(*store_, Operation::Words, a, a, sink_);
    // A result of kind 5 inserted straight into the registry, with all seven columns given.
    store_->exec("INSERT INTO Results VALUES (9, 'pares_1', 1, 5, 0, 0, 0)");

    const auto kinds = [&](const unions::Statement& s) {
        std::vector<int> out;
        for (const auto& c : unions::candidates(*store_, s)) {
            out.push_back(c.typeId);
        }
        return out;
    };
    EXPECT_EQ(kinds(unions::candidateStatement(0)), (std::vector<int>{0, 1, 8}));
    EXPECT_EQ(kinds(unions::candidateStatement(1)), (std::vector<int>{0, 1, 8}));
    // The statement for kind 2 lists only the sentence table, as the check below confirms by name.
    EXPECT_EQ(kinds(unions::candidateStatement(2)), (std::vector<int>{2}));
    EXPECT_EQ(kinds(unions::candidateStatement(5)), (std::vector<int>{5}));
    // After a union with parts of speech only one kind remains admissible as an operand.
    EXPECT_EQ(kinds(unions::candidateStatementAfter(Operation::WordsWithTypes)),
              (std::vector<int>{1}));
    EXPECT_EQ(unions::candidates(*store_, unions::candidateStatement(2)).front().name,
              "sentences_1");

    using unions::Rgb;
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 128, 0}, white{255, 255, 255};
    struct Case {
        int first, row;
        std::optional<Rgb> colour;
    };
    for (const Case& c : std::vector<Case>{{0, 0, red},
                                           {1, 1, blue},
                                           {1, 8, green},
                                           {0, 9, white},
                                           {0, 2, std::nullopt},
                                           {2, 2, blue},
                                           {2, 10, white},
                                           {2, 0, std::nullopt},
                                           {5, 5, std::nullopt}}) {
        // The colour depends on both the first operand's kind and the row's kind, and is empty for
        // rows that get no colour.
        EXPECT_EQ(unions::candidateColour(c.first, c.row), c.colour) << c.first << " " << c.row;
    }
}

TEST_F(UnionsTest, UnionFilesExactBytesAndErrors) {
    const Result a = vocabulary("words_all_", 1, {{"дом", 2}, {"д'Ар", 3}});
    const auto u = unions::unite(*store_, Operation::WordsWithTypes, a, a, sink_);
    // The part of the save name from "_3.frq" on is replaced by the table name and .unn; a save
    // name that is only "_3.frq" leaves just the table name and .unn.
    EXPECT_EQ(unions::unionFilePath("/out/letters_3.frq", u.table),
              "/out/letters" + u.table + ".unn");
    EXPECT_EQ(unions::unionFilePath("_3.frq", u.table), u.table + ".unn");

    const QString numbered = file("numbered.unn");
    // Returns the number of lines written, one per row.
    EXPECT_EQ(unions::writeUnion(*store_, Operation::WordsWithTypes, u.table, numbered,
                                 unions::LineStyle::Numbered, sink_),
              2);
    // Numbered lines begin with a zero-based index; every field is followed by two spaces, and
    // each line ends with CRLF.
    EXPECT_EQ(fileBytes(numbered), QByteArray("0  \xe4'\xc0\xf0  0  3  \r\n"
                                              "1  \xe4\xee\xec  1  2  \r\n"));
    const QString plain = file("plain.unn");
    unions::writeUnion(*store_, Operation::WordsWithTypes, u.table, plain,
                       unions::LineStyle::RowLine, sink_);
    // RowLine drops the index and the field that follows it, keeping the word and its type.
    EXPECT_EQ(fileBytes(plain), QByteArray("\xe4'\xc0\xf0  3  \r\n\xe4\xee\xec  2  \r\n"));

    const QString blocked = file("no/such/folder/x.unn");
    try {
        unions::writeUnion(*store_, Operation::WordsWithTypes, u.table, blocked,
                           unions::LineStyle::Numbered, sink_);
        FAIL() << "no error for an unwritable file";
    } catch (const Error& e) {
        // The error names the path that could not be written.
        EXPECT_TRUE(e.message().contains(blocked)) << e.message().toStdString();
    }
    EXPECT_TRUE(unions::printFilePath().startsWith(QDir::tempPath()));
}

}  // namespace
