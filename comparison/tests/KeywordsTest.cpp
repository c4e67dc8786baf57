// Keywords and dispersion on the database: the stored figures, the order, the
// registration with parents, unions as operands, the refusals, the filters
// and the CSV export read back.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "comparison/Dispersion.h"
#include "comparison/Keywords.h"
#include "comparison/Statistics.h"
#include "core/Error.h"
#include "store/CsvExport.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

// Turns a UTF-8 literal into a QString, so the Cyrillic words in this file compare equal to what
// the store returns.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

using quillon::testing::fileText;
using quillon::testing::makeCategory;

// One vocabulary entry: type is stored in the type column and frequency in the friquency column of
// a words table.
struct Word {
    const char* word;
    int type;
    qint64 frequency;
};

// Each test gets a fresh temporary database, and the results registry is created before any table
// is registered in it.
class ComparisonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = std::make_unique<quillon::testing::TempDatabase>();
        store_ = &db_->store();
        store_->ensureRegistry();
    }

    // Creates the words table named by the prefix plus the text id and numbers its rows from 1 in
    // the order given, leaving norm_friq at 0. It registers the table under the kind that full
    // selects and returns a Result that describes it.
    Result vocabulary(int textId, const std::vector<Word>& words, bool full = true) {
        const QString table =
            (full ? store::schema::kWordsAllPrefix : store::schema::kWordsNetworkPrefix) +
            QString::number(textId);
        store_->ensureTable(table, store::schema::kWordsColumns);
        int id = 0;
        for (const Word& w : words) {
            store_->exec("INSERT INTO " + table +
                             " (id, word, friquency, type, norm_friq) VALUES (?, ?, ?, ?, 0)",
                         {++id, u8(w.word), w.frequency, w.type});
        }
        const int kind = full ? store::KindWordsAll : store::KindWordsNetwork;
        Result r;
        r.id = store_->registerResult(table, textId, kind);
        r.name = table + "  ";
        r.textId = textId;
        r.typeId = kind;
        return r;
    }

    // The study corpus of 1000 tokens and the reference of 100000 of the
    // statistics fixture.
    Result study() {
        // The counts add up to 10 + 5 + 20 + 965 = 1000 tokens; дельта alone has type 2, which the
        // type filter test relies on.
        return vocabulary(
            1, {{"альфа", 1, 10}, {"гамма", 1, 5}, {"дельта", 2, 20}, {"прочее", 1, 965}});
    }

    // Searches the rows by exact word. A missing word records a non-fatal failure and returns a
    // default row, so the test goes on with zeroed fields.
    keywords::Row row(const std::vector<keywords::Row>& rows, const char* word) {
        for (const keywords::Row& r : rows) {
            if (r.word == u8(word)) {
                return r;
            }
        }
        ADD_FAILURE() << "no row " << word;
        return {};
    }

    // The count of Results rows, compared before and after a call to show that the call registered
    // nothing new.
    int results() { return store_->queryInt("SELECT count(*) FROM Results"); }

    std::unique_ptr<quillon::testing::TempDatabase> db_;
    store::Store* store_ = nullptr;
    NullSink sink_;
};

// The reference adds up to 300 + 500 + 100 + 99100 = 100000 tokens. The union of both vocabularies
// is альфа, гамма, дельта, прочее and бета, which gives the five rows.
TEST_F(ComparisonTest, KeywordsStoredSortedAndRegisteredOnceWithParents) {
    const Result a = study();
    const Result b = vocabulary(
        2, {{"бета", 1, 300}, {"гамма", 1, 500}, {"дельта", 2, 100}, {"прочее", 1, 99100}});
    const keywords::Outcome out = keywords::compute(*store_, a, b, sink_);
    ASSERT_FALSE(out.refused);
    EXPECT_EQ(out.table, "keywords_1_2");
    EXPECT_TRUE(out.registered);
    EXPECT_EQ(out.rows, 5);
    EXPECT_EQ(out.studySize, 1000);
    EXPECT_EQ(out.referenceSize, 100000);

    const std::vector<keywords::Row> rows = keywords::read(*store_, out.table);
    ASSERT_EQ(rows.size(), 5u);
    // The rows come back in descending G² order; equal neighbours are allowed.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GE(rows[i - 1].g2, rows[i].g2);
    }
    // Key words first, the word missing from the study (negative) last.
    EXPECT_EQ(rows.front().word, u8("альфа"));
    EXPECT_EQ(rows.back().word, u8("бета"));

    const struct {
        const char* word;
        qint64 fa, fb;
    } expected[] = {{"альфа", 10, 0}, {"бета", 0, 300}, {"гамма", 5, 500}, {"дельта", 20, 100}};
    for (const auto& e : expected) {
        const keywords::Row r = row(rows, e.word);
        const comparison::Keyness k = comparison::keyness(e.fa, e.fb, 1000, 100000);
        SCOPED_TRACE(e.word);
        EXPECT_EQ(r.fa, e.fa);
        EXPECT_EQ(r.fb, e.fb);
        EXPECT_EQ(r.na, 1000);
        EXPECT_EQ(r.nb, 100000);
        EXPECT_NEAR(r.g2, k.g2, 1e-9);
        EXPECT_NEAR(r.percentDiff, k.percentDiff, 1e-9);
        EXPECT_NEAR(r.logRatio, k.logRatio, 1e-9);
        EXPECT_NEAR(r.p, k.p, 1e-12);
    }
    // альфа has fa 10 and fb 0, so G² = 20·ln 101 ≈ 92.30, the same figure as in the statistics
    // fixture.
    EXPECT_NEAR(row(rows, "альфа").g2, 20 * std::log(101.0), 1e-9);

    {
        // A keywords table joins two texts, so its textId is -1 and its two parents are the ids of
        // the operands in the order they were passed.
        QSqlQuery reg = store_->exec(
            "SELECT textId, typeId, parent1Id, parent2Id FROM Results WHERE name='keywords_1_2'");
        ASSERT_TRUE(reg.next());
        EXPECT_EQ(reg.value(0).toInt(), -1);
        EXPECT_EQ(reg.value(1).toInt(), store::KindKeywords);
        EXPECT_EQ(reg.value(2).toInt(), a.id);
        EXPECT_EQ(reg.value(3).toInt(), b.id);
    }

    // A second compute over the same operands reuses the registration and its id, adds no Results
    // row and leaves the table at five rows instead of appending duplicates.
    const int before = results();
    const keywords::Outcome again = keywords::compute(*store_, a, b, sink_);
    EXPECT_FALSE(again.registered);
    EXPECT_EQ(again.resultId, out.resultId);
    EXPECT_EQ(results(), before);
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM keywords_1_2"), 5);
}

// The reference is split over two texts: 300 + 500 + 49100 = 49900 and 100 + 50000 = 50100,
// together 100000. The figures for дельта must therefore equal those of the single-reference
// fixture.
TEST_F(ComparisonTest, UnionReferenceSumsItsVocabulariesAndOtherKindsAreRefused) {
    const Result a = study();
    const Result b1 = vocabulary(2, {{"бета", 1, 300}, {"гамма", 1, 500}, {"прочее", 1, 49100}});
    const Result b2 = vocabulary(3, {{"дельта", 2, 100}, {"прочее", 1, 50000}});
    Result united;
    united.id = store_->registerUnion("union1_words_all_2_3", store::KindUnionWords, b1.id, b2.id);
    united.name = "union1_words_all_2_3";
    united.textId = -1;
    united.typeId = store::KindUnionWords;
    united.parent1Id = b1.id;
    united.parent2Id = b2.id;
    const keywords::Outcome out = keywords::compute(*store_, a, united, sink_);
    ASSERT_FALSE(out.refused);
    EXPECT_EQ(out.referenceSize, 100000);
    const keywords::Row delta = row(keywords::read(*store_, out.table), "дельта");
    EXPECT_EQ(delta.fb, 100);
    EXPECT_NEAR(delta.g2, comparison::keyness(20, 100, 1000, 100000).g2, 1e-9);

    // A sentence list, a word-pair table or a keywords table is no operand.
    const int before = results();
    // Each kind is tried in both operand positions. The refusal happens before any table is made,
    // as keywords_1_99 never appears and the Results count stays the same.
    for (const int kind : {store::KindSentences, store::KindPares, store::KindKeywords,
                           store::KindDispersion, store::KindUnionSentences}) {
        const Result other{99, "sentences_1", 1, kind, 0, 0};
        EXPECT_TRUE(keywords::compute(*store_, a, other, sink_).refused) << kind;
        EXPECT_TRUE(keywords::compute(*store_, other, a, sink_).refused) << kind;
    }
    EXPECT_EQ(results(), before);
    EXPECT_FALSE(store_->tableExists("keywords_1_99"));

    // A union whose parent is gone cannot give frequencies.
    Result broken = united;
    // 777 is not a registered id. Such a union throws Error rather than returning a refused
    // outcome.
    broken.parent2Id = 777;
    EXPECT_THROW(keywords::compute(*store_, a, broken, sink_), Error);
}

TEST_F(ComparisonTest, KeywordFiltersAndCsvReadBack) {
    const Result a = study();
    const Result b = vocabulary(
        2, {{"бета", 1, 300}, {"гамма", 1, 500}, {"дельта", 2, 100}, {"прочее", 1, 99100}});
    const keywords::Outcome out = keywords::compute(*store_, a, b, sink_);
    // Lists the words that read returns under a filter, in the stored G² order.
    const auto words = [&](const keywords::Filter& f) {
        QStringList list;
        for (const keywords::Row& r : keywords::read(*store_, out.table, f)) {
            list << r.word;
        }
        return list;
    };
    keywords::Filter f;
    f.p = 0.05;  // бета: p 0.0145; гамма: p 1
    const QStringList at05 = words(f);
    EXPECT_TRUE(at05.contains(u8("бета")));
    EXPECT_FALSE(at05.contains(u8("гамма")));
    // At 0.01 бета (p 0.0145) drops out, while альфа, with G² ≈ 92.3, stays far below the bound.
    f.p = 0.01;
    EXPECT_FALSE(words(f).contains(u8("бета")));
    EXPECT_TRUE(words(f).contains(u8("альфа")));
    // Bonferroni over 5 words: 0.05 / 5 = 0.01 also drops бета (p 0.0145).
    f.p = 0.05;
    f.bonferroni = true;
    EXPECT_FALSE(words(f).contains(u8("бета")));
    // Resetting to a default Filter clears every bound before the next check.
    f = {};
    // minStudy is inclusive: альфа (10), дельта (20) and прочее (965) stay, while гамма (5) and
    // бета (0) drop out.
    f.minStudy = 10;
    QStringList frequent = words(f);
    frequent.sort();
    EXPECT_EQ(frequent, QStringList({u8("альфа"), u8("дельта"), u8("прочее")}));
    f = {};
    // type 2 matches only дельта, the single type-2 word in either vocabulary.
    f.type = 2;
    EXPECT_EQ(words(f), QStringList({u8("дельта")}));

    // The export returns its data-row count. The file holds one header line plus five rows, each
    // ending in CRLF.
    const QString path = db_->folder() + "/k.csv";
    EXPECT_EQ(store::exportCsv(*store_, out.table, path), 5);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final CRLF, so exactly six lines remain.
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "id,word,type,fa,fb,na,nb,g2,pdiff,logratio,p");
    const QStringList first = lines[1].split(',');
    EXPECT_EQ(first[1], u8("альфа"));
    EXPECT_NEAR(first[7].toDouble(), 20 * std::log(101.0), 1e-9);
    // Column 9 is logratio. With fb 0 taken as 0.5, (10/1000) / (0.5/100000) = 2000, so the value
    // is log2 2000.
    EXPECT_NEAR(first[9].toDouble(), std::log2(2000.0), 1e-9);
}

// The text sizes are 1 + 3 + 6 = 10, 5 + 95 = 100 and 20 + 7 + 973 = 1000 tokens, so the expected
// shares are 10/1110, 100/1110 and 1000/1110.
TEST_F(ComparisonTest, DispersionOverCategoryOfUnevenTexts) {
    const int cat = makeCategory(*store_, u8("Проза"));
    // Texts of 10, 100 and 1000 tokens; text 4 is filed but was never analysed.
    vocabulary(1, {{"всюду", 1, 1}, {"малое", 1, 3}, {"прочее", 1, 6}});
    vocabulary(2, {{"всюду", 1, 5}, {"прочее", 1, 95}});
    vocabulary(3, {{"всюду", 1, 20}, {"большое", 2, 7}, {"прочее", 1, 973}});
    // Text names come from ProccessedTexts, so its rows must exist before the skipped list and the
    // column names can show t4.txt and the others.
    store_->createTableIfMissing(store::schema::kProccessedTexts,
                                 store::schema::kProccessedTextsColumns);
    for (const int text : {1, 2, 3, 4}) {
        store_->exec(
            "INSERT INTO ProccessedTexts (id, name, sdate, description) VALUES (?, ?, "
            "'2026-01-01', '')",
            {text, QString("t%1.txt").arg(text)});
        fileText(*store_, cat, text);
    }
    // The category lookup trims spaces around the name; an unknown name throws instead of
    // returning an id.
    EXPECT_EQ(dispersion::categoryId(*store_, u8(" Проза ")), cat);
    EXPECT_THROW(dispersion::categoryId(*store_, u8("Поэзия")), Error);

    const dispersion::Outcome out = dispersion::compute(*store_, cat, sink_);
    // Only texts with a words table take part. Text 4 is reported by its file name in skipped, and
    // the four distinct words give four rows.
    EXPECT_EQ(out.textIds, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(out.skipped, QStringList({"t4.txt"}));
    EXPECT_EQ(out.rows, 4);

    // Ordering by id yields the words in descending total frequency: 1074, 26, 7 and 3.
    QSqlQuery query = store_->exec(
        "SELECT word, friquency, textrange, juilland, dp, dpnorm, "
        "f_1, f_2, f_3 FROM " +
        out.table + " ORDER BY id");
    struct Expected {
        const char* word;
        qint64 f, range;
        double d, dp, dpNorm;
        qint64 f1, f2, f3;
    };
    // The expected D and DP for всюду come from the statistics function itself; DPnorm divides DP
    // by 1 minus the smallest share, 10/1110.
    const double d3 = comparison::dispersion({1, 5, 20}, {10, 100, 1000}).juillandD;
    const double dp3 = comparison::dispersion({1, 5, 20}, {10, 100, 1000}).dp;
    const Expected expected[] = {
        {"прочее", 1074, 3, -1, -1, -1, 6, 95, 973},
        {"всюду", 26, 3, d3, dp3, dp3 / (1 - 10 / 1110.0), 1, 5, 20},
        {"большое", 7, 1, 0, 110 / 1110.0, 0.1, 0, 0, 7},
        {"малое", 3, 1, 0, 1100 / 1110.0, 1, 3, 0, 0},
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(query.next());
        SCOPED_TRACE(e.word);
        EXPECT_EQ(query.value(0).toString().trimmed(), u8(e.word));
        EXPECT_EQ(query.value(1).toLongLong(), e.f);
        EXPECT_EQ(query.value(2).toLongLong(), e.range);
        // A negative d marks прочее, whose figures are not checked; only its counts are compared.
        if (e.d >= 0) {
            EXPECT_NEAR(query.value(3).toDouble(), e.d, 1e-9);
            EXPECT_NEAR(query.value(4).toDouble(), e.dp, 1e-9);
            EXPECT_NEAR(query.value(5).toDouble(), e.dpNorm, 1e-9);
        }
        EXPECT_EQ(query.value(6).toLongLong(), e.f1);
        EXPECT_EQ(query.value(7).toLongLong(), e.f2);
        EXPECT_EQ(query.value(8).toLongLong(), e.f3);
    }
    EXPECT_FALSE(query.next());
    EXPECT_NEAR(0.5882352941176472, d3, 1e-9);

    // The per-text columns name their texts, a text no longer registered by
    // its id.
    store_->exec("DELETE FROM ProccessedTexts WHERE id=2");
    QStringList columns;
    for (const dispersion::TextColumn& c : dispersion::textColumns(*store_, out.table))
        columns << QString("%1 %2 %3").arg(c.column).arg(c.textId).arg(c.name);
    EXPECT_EQ(columns, QStringList({"f_1 1 t1.txt", "f_2 2 2", "f_3 3 t3.txt"}));

    // Recomputing the same category registers nothing new, and the table keeps the dispersion
    // kind.
    const int before = results();
    dispersion::compute(*store_, cat, sink_);
    EXPECT_EQ(results(), before);
    EXPECT_EQ(store_->queryInt("SELECT typeId FROM Results WHERE name=?", {out.table}),
              store::KindDispersion);

    // A category of one text: D and DPnorm are undefined (NULL).
    const int single = makeCategory(*store_, u8("Один"));
    fileText(*store_, single, 2);
    const dispersion::Outcome one = dispersion::compute(*store_, single, sink_);
    EXPECT_EQ(store_->queryInt("SELECT count(*) FROM " + one.table + " WHERE juilland IS NULL"), 2);
    // A category with no analysed text says so and stores nothing.
    const int empty = makeCategory(*store_, u8("Пусто"));
    fileText(*store_, empty, 4);
    EXPECT_THROW(dispersion::compute(*store_, empty, sink_), Error);
    EXPECT_FALSE(store_->tableExists(dispersion::tableName(empty)));
}

}  // namespace
