// The readings Lexavar adds while it disambiguates, and the verb lexeme the
// dictionary gives a participle as normal form, with the shipped dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Cp1251.h"
#include "lexavar.h"

namespace fs = std::filesystem;
using lexavar::test::Cp;

namespace {

const fs::path kData = LEXAVAR_DATA;

using Reading = std::pair<std::string, int>;  // normal form (UTF-8), type code

std::vector<Reading> Readings(const char* word) {
    std::vector<Reading> out;
    const int n = NormolWord(Cp(word).c_str());
    for (int v = 0; v < n; ++v) {
        Reading r{lexavar::test::Utf(GetMainForm(v)), GetType(v)};
        if (std::find(out.begin(), out.end(), r) == out.end())
            out.push_back(r);
    }
    return out;
}

bool Has(const std::vector<Reading>& list, const Reading& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

class ContextReadings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(Start((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                        (kData / "types.chn").c_str()),
                  1);
        ASSERT_GT(GetContextModel(), 0);
    }
    void SetUp() override { SetPrediction(1); }
    void TearDown() override {
        SetDisambiguation(0);
        SetPrediction(0);
    }
};

// Each word has the reading only with disambiguation on; what it has with
// it off stays among its readings.
TEST_F(ContextReadings, AddedOnlyWhileDisambiguating) {
    struct Case {
        const char* word;
        Reading added;
    } cases[] = {
        {"воздушно-", {"воздушный", 5}},    // the word before a hanging hyphen
        {"малышами-", {"малыш", 1}},        //
        {"Бахаревой", {"бахарева", 4}},     // feminine surname: бахарев
        {"Алексеевны", {"алексеевна", 4}},  // feminine patronymic: алексеевич
        {"знанья", {"знанье", 1}},          // variant spelling of знание
        {"крупнейших", {"крупнейший", 5}},  // superlative of крупный
        {"лучших", {"лучший", 5}},          // superlative of хороший
        {"Сырбу", {"сырбу", 1}},            // unknown: itself
        {"джакузи", {"джакузи", 1}},       {"Даааа", {"да", 18}},  // a letter drawn out: once
        {"Спасиииибо", {"спасибо", 19}},                           //
        {"высшей", {"высший", 5}},                                 // superlative of its own series
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::vector<Reading> off = Readings(c.word);
        EXPECT_FALSE(Has(off, c.added));
        SetDisambiguation(1);
        const std::vector<Reading> on = Readings(c.word);
        SetDisambiguation(0);
        EXPECT_TRUE(Has(on, c.added));
        for (const Reading& r : off)
            EXPECT_TRUE(Has(on, r)) << r.first;
    }
}

// The readings stay where they do not apply: a masculine form of a surname,
// a word prediction already reads as itself, a known word, and an unknown
// word without prediction.
TEST_F(ContextReadings, NotAddedWhereTheyDoNotApply) {
    SetDisambiguation(1);
    EXPECT_FALSE(Has(Readings("Бахаревым"), Reading("бахарева", 4)));
    EXPECT_FALSE(Has(Readings("знания"), Reading("знанье", 1)));
    EXPECT_FALSE(Has(Readings("крупных"), Reading("крупнейший", 5)));
    EXPECT_FALSE(Has(Readings("наилучших"), Reading("лучший", 5)));
    for (const char* word : {"стали", "Сырбуев"}) {
        SCOPED_TRACE(word);
        const std::vector<Reading> on = Readings(word);
        SetDisambiguation(0);
        EXPECT_EQ(Readings(word), on);
        SetDisambiguation(1);
    }
    SetPrediction(0);
    EXPECT_EQ(NormolWord(Cp("Сырбу").c_str()), 0);
    // The hanging hyphen needs no prediction.
    const int plain = NormolWord(Cp("воздушно").c_str());
    EXPECT_GT(plain, 0);
    EXPECT_EQ(NormolWord(Cp("воздушно-").c_str()), plain);
}

// The word read as itself is marked as predicted and names no entry.
TEST_F(ContextReadings, UnknownWordAsItself) {
    SetDisambiguation(1);
    const int n = NormolWord(Cp("Сырбу").c_str());
    int self = -1;
    for (int v = 0; v < n; ++v)
        if (std::string(GetMainForm(v)) == Cp("сырбу") && GetType(v) == 1)
            self = v;
    ASSERT_GE(self, 0);
    EXPECT_EQ(IsPredicted(self), 1);
    EXPECT_EQ(GetID(self), -1);
    EXPECT_EQ(GetByNom(self, 14), 3);
    for (int slot = 2; slot <= 13; ++slot)
        EXPECT_EQ(GetByNom(self, slot), 0) << slot;
}

// содержать: its paradigm marks the participle содержимый as the normal
// form; every form of the lexeme, the participles too, reads as the verb.
TEST_F(ContextReadings, VerbWithAParticipleAsNormalFormReadsAsItsInfinitive) {
    for (int on : {0, 1}) {
        SetDisambiguation(on);
        for (const char* word : {"содержать", "содержит", "содержимого", "содержавший"}) {
            SCOPED_TRACE(word);
            const std::vector<Reading> readings = Readings(word);
            EXPECT_TRUE(Has(readings, Reading("содержать", 7)));
            EXPECT_FALSE(Has(readings, Reading("содержимый", 0)));
        }
    }
}

}  // namespace
