/*
 * Tests the category functions against a temporary database: creating, updating and listing
 * category rows, finding or creating one by a trimmed name, and filing a text into a category once
 * per user. The fixture creates the tables before each test. Because gtest builds a new fixture
 * for every test, each test starts from an empty database.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "results/Categories.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

using namespace quillon;

namespace {

class CategoriesTest : public ::testing::Test {
  protected:
    // Runs before every test, so each test can rely on the Categories and Connect tables existing.
    void SetUp() override { categories::ensureTables(*store_); }
    int connectRows() { return store_->queryInt("SELECT count(*) FROM Connect"); }
    quillon::testing::TempDatabase database_;
    // Declared after database_, so it is initialised from a database that already exists.
    store::Store* store_ = &database_.store();
};

TEST_F(CategoriesTest, CreateUpdateAndList) {
    EXPECT_TRUE(store_->tableExists("Connect"));
    EXPECT_TRUE(categories::list(*store_).empty());
    EXPECT_EQ(categories::create(*store_), 1);
    EXPECT_EQ(categories::create(*store_, "Проза"), 2);
    store_->exec("DELETE FROM Categories WHERE id=1");
    EXPECT_EQ(categories::create(*store_), 3);  // MAX(id) + 1, a free lower id stays free

    // Apostrophes and double quotes must come back unchanged, which shows the values are not
    // spliced raw into the SQL.
    categories::update(*store_, 2, "Д'Артаньян", "quote ' and \"");
    const auto all = categories::list(*store_);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, 2);
    EXPECT_EQ(all[0].name, "Д'Артаньян");
    EXPECT_EQ(all[0].description, "quote ' and \"");
    EXPECT_EQ(all[1].name, "");
    EXPECT_FALSE(store_->queryText("SELECT sdate FROM Categories WHERE id=3").isEmpty());
}

TEST_F(CategoriesTest, EnsureCategoryFindsOrCreates) {
    const int poems = categories::ensureCategory(*store_, "Стихи");
    // Surrounding spaces are trimmed, so the existing category's id comes back and no second row
    // is made.
    EXPECT_EQ(categories::ensureCategory(*store_, " Стихи "), poems);
    EXPECT_NE(categories::ensureCategory(*store_, "O'Brien"), poems);
    EXPECT_EQ(categories::list(*store_).size(), 2u);
    EXPECT_THROW(categories::ensureCategory(*store_, "  "), Error);
}

TEST_F(CategoriesTest, FilingTwiceStoresOneRowPerUser) {
    EXPECT_TRUE(categories::fileText(*store_, 1, 7, 1));
    // Filing the same category, text and user a second time returns false and adds no row.
    EXPECT_FALSE(categories::fileText(*store_, 1, 7, 1));
    EXPECT_TRUE(categories::fileText(*store_, 1, 7, 2));
    EXPECT_TRUE(categories::fileText(*store_, 2, 7, 1));
    // Three distinct category, text and user triples give three rows.
    EXPECT_EQ(connectRows(), 3);
}

}  // namespace
