/*
 * Tests properties::TypeName, describe and provenance against a temporary database that gets the
 * registry and the text, category and link tables in SetUp. Texts, categories and links are
 * inserted directly, and results through the result helper. describe is checked for results taken
 * straight from a text (name, date, every category filing, the fixed direct line). It is also
 * checked for unions and keywords, whose history lists both operands and then, after a "  " line,
 * the trace of an operand that is itself derived, and for dispersions, whose history names a
 * category. A damaged registry, with a cycle or missing parents, still yields a finite history.
 */
#include <gtest/gtest.h>

#include <memory>

#include "operations/Properties.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

class PropertiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = std::make_unique<quillon::testing::TempDatabase>();
        store_ = &db_->store();
        store_->ensureRegistry();
        store_->createTableIfMissing(store::schema::kProccessedTexts,
                                     store::schema::kProccessedTextsColumns);
        store_->createTableIfMissing(store::schema::kCategories, store::schema::kCategoriesColumns);
        store_->createTableIfMissing(store::schema::kConnect, store::schema::kConnectColumns);
    }
    // Inserts a Results row; p1 and p2 are the operand ids, and the last column is 1 exactly when
    // textId is -1, as for the derived results here.
    void result(int id, const QString& name, int textId, int typeId, int p1 = 0, int p2 = 0) {
        store_->exec("INSERT INTO Results VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {id, name, textId, typeId, p1, p2, textId == -1 ? 1 : 0});
    }
    std::unique_ptr<quillon::testing::TempDatabase> db_;
    store::Store* store_ = nullptr;
};

// Codes outside 0..14, such as 15 and -1, map to an empty name rather than failing.
TEST_F(PropertiesTest, TypeNames) {
    const std::vector<std::pair<int, QString>> cases = {
        {0, "Словник"},
        {3, "Пары слов (номера)"},
        {7, "Распределеие частот"},
        {10, "Объединение списков предложений"},
        {11, "Меры связи слов"},
        {12, "Индекс словоупотреблений"},
        {13, "Ключевые слова"},
        {14, "Распределение по текстам"},
        {15, ""},
        {-1, ""},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(properties::TypeName(code), name) << code;
    }
}

TEST_F(PropertiesTest, DirectResultShowsItsTextAndEveryFiling) {
    // The apostrophe is doubled inside the SQL literal; describe must return it single, as
    // "Д'Артаньян.txt".
    store_->exec("INSERT INTO ProccessedTexts VALUES (1, 'Д''Артаньян.txt', '2026-12-01', '')");
    store_->exec("INSERT INTO ProccessedTexts VALUES (2, 'orphan.txt', '2026-12-02', '')");
    store_->exec("INSERT INTO Categories VALUES (1, 'Проза', '2026-12-01', '')");
    store_->exec("INSERT INTO Categories VALUES (2, 'O''Brien', '2026-12-01', '')");
    // Filed by two users under Проза, once under O'Brien.
    store_->exec("INSERT INTO Connect VALUES (1, 1, 1), (1, 1, 2), (2, 1, 1)");
    result(1, "words_all_1", 1, 0);
    result(2, "sentences_2", 2, 2);

    const auto filed = properties::describe(*store_, 1, 0);
    EXPECT_FALSE(filed.union_);
    EXPECT_EQ(filed.textName, "Д'Артаньян.txt");
    EXPECT_EQ(filed.processedDate, "2026-12-01");
    QStringList categories = filed.categories;
    // Sorted because the test does not fix describe's order; duplicates stay, so Проза appears
    // once per filing, twice here.
    categories.sort();
    EXPECT_EQ(categories, (QStringList{"O'Brien", "Проза", "Проза"}));
    EXPECT_EQ(filed.history, QStringList{properties::kDirectLine});

    // Text 2 exists in ProccessedTexts but has no Connect row; describe then gives empty name,
    // date and categories, while the kind and the direct line remain.
    const auto orphan = properties::describe(*store_, 2, 2);
    EXPECT_TRUE(orphan.textName.isEmpty());
    EXPECT_TRUE(orphan.processedDate.isEmpty());
    EXPECT_TRUE(orphan.categories.isEmpty());
    EXPECT_EQ(orphan.typeId, 2);
    EXPECT_EQ(orphan.history, QStringList{properties::kDirectLine});
}

TEST_F(PropertiesTest, HistoryOfUnions) {
    result(1, "words_all_1", 1, 0);
    result(2, "words_all_2", 2, 0);
    result(3, "union1_words_all_1_2", -1, 8, 1, 2);
    result(4, "words_network_3", 3, 1);
    result(5, "union1_words_network_4_3", -1, 8, 4, 3);
    result(6, "union1_words_all_3_3", -1, 8, 3, 3);

    // A union of two direct results: one "id  name" line per operand, with no separator.
    const auto flat = properties::describe(*store_, 3, 8);
    EXPECT_TRUE(flat.union_);
    EXPECT_EQ(flat.history, (QStringList{"1  words_all_1", "2  words_all_2"}));

    // Operand 3 is itself a union, so its line is followed by "  " and its own operands 1 and 2.
    EXPECT_EQ(properties::describe(*store_, 5, 8).history,
              (QStringList{"4  words_network_3", "3  union1_words_all_1_2", "  ", "1  words_all_1",
                           "2  words_all_2"}));
    // With the same union as both operands, its whole trace appears twice.
    EXPECT_EQ(properties::describe(*store_, 6, 8).history,
              (QStringList{"3  union1_words_all_1_2", "  ", "1  words_all_1", "2  words_all_2",
                           "3  union1_words_all_1_2", "  ", "1  words_all_1", "2  words_all_2"}));
}

TEST_F(PropertiesTest, DamagedRegistryEndsTheWalk) {
    // 7 and 8 name each other as parents; 9 names parents that are gone. A
    // missing operand reads as the line "  " (empty id and name).
    result(7, "union1_words_all_8_1", -1, 8, 8, 1);
    result(8, "union1_words_all_7_1", -1, 8, 7, 1);
    result(9, "union1_words_all_40_41", -1, 8, 40, 41);

    // The walk through 7 and 8, which name each other, still ends, here after eight lines.
    const auto cycle = properties::provenance(*store_, 7, 1);
    EXPECT_EQ(cycle, (QStringList{"7  union1_words_all_8_1", "  ", "8  union1_words_all_7_1", "  ",
                                  "7  union1_words_all_8_1", "  ", "  ", "  "}));
    // Parents 40 and 41 are not registered, so each reads as the line "  ".
    EXPECT_EQ(properties::describe(*store_, 9, 8).history, (QStringList{"  ", "  "}));
    // With 3 as the last argument, the list holds exactly 3 lines.
    EXPECT_EQ(properties::provenance(*store_, 7, 7, 3).size(), 3);
}

}  // namespace

namespace {

// Keywords are traced through their study and reference vocabularies like a
// union; a dispersion names the category whose texts it was computed from.
TEST_F(PropertiesTest, KeywordsAndDispersionHistory) {
    // Keywords 4 has study 1 and reference 3, and reference 3 is a union of 1 and 2.
    result(1, "words_all_1", 1, 0);
    result(2, "words_all_2", 2, 0);
    result(3, "union1_words_all_1_2", -1, 8, 1, 2);
    result(4, "keywords_1_3", -1, store::KindKeywords, 1, 3);
    store_->exec(
        "INSERT INTO Categories (id, name, sdate, description) VALUES (7, ?, "
        "'2026-01-01', '')",
        {QString::fromUtf8("Проза")});
    result(5, "dispersion_7", -1, store::KindDispersion);
    result(6, "dispersion_8", -1, store::KindDispersion);

    // Keywords count as a union here: union_ is true, so the source-text fields will be greyed,
    // and the history walks the study and then the reference with its operands.
    const auto keywords = properties::describe(*store_, 4, store::KindKeywords);
    EXPECT_TRUE(keywords.union_);
    EXPECT_EQ(keywords.history, (QStringList{"1  words_all_1", "3  union1_words_all_1_2", "  ",
                                             "1  words_all_1", "2  words_all_2"}));
    // dispersion_7 gives category 7, whose name is Проза; dispersion_8, which has no category row,
    // gives the bare number 8.
    EXPECT_EQ(properties::describe(*store_, 5, store::KindDispersion).history,
              QStringList{QString::fromUtf8("Результат получен из текстов категории Проза.")});
    // A category deleted since: its number.
    EXPECT_EQ(properties::describe(*store_, 6, store::KindDispersion).history,
              QStringList{QString::fromUtf8("Результат получен из текстов категории 8.")});
}

}  // namespace
