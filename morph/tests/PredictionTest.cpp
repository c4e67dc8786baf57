// Prediction of the words a small dictionary lacks (fixtures/predict): one
// table per rule, and prediction off leaving every analysis as it was.
//
// The fixture: nouns стол, стул (paradigm 0) and ламп, рамп (paradigm 1),
// the adjective красн, the verb чит, the surname петр (петров) and the
// preposition в, whose type is not predicted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cp1251.h"
#include "MorphEngine.h"
#include "lexavar.h"

using lexavar::test::Cp;
using lexavar::test::Utf;

namespace {

const std::string kDir = std::string(LEXAVAR_FIXTURES) + "/predict";

// Entry numbers (main.dic lines) of the fixture.
constexpr int kKrasn = 1, kLamp = 2, kPetr = 3, kStol = 5, kChit = 7;

class Prediction : public ::testing::Test {
  protected:
    void SetUp() override {
        lexavar::ProcessTypes().Clear();
        ASSERT_EQ(Start((kDir + "/main.dic").c_str(), (kDir + "/end.mdl").c_str(),
                        (kDir + "/types.chn").c_str()),
                  1);
        previous_ = SetPrediction(1);
    }
    void TearDown() override {
        SetPrediction(previous_);
        lexavar::ProcessTypes().Clear();
    }

    // Every variant as "normal form/form code/lemma code/entry/type rod
    // chislo padezh", marked "*" when predicted.
    static std::vector<std::string> Analyse(const char* word) {
        std::vector<std::string> out;
        const int n = NormolWord(Cp(word).c_str());
        for (int v = 0; v < n; ++v) {
            const LexavarMorphVariant* m = GetMorf(v);
            out.push_back(Utf(GetMainForm(v)) + "/" + Utf(m->formCode) + "/" + Utf(m->lemmaCode) +
                          "/" + std::to_string(GetID(v)) + "/" + std::to_string(GetType(v)) + " " +
                          std::to_string(GetRod(v)) + std::to_string(GetChislo(v)) +
                          std::to_string(GetPadezh(v)) + (IsPredicted(v) == 1 ? "*" : ""));
        }
        return out;
    }

    int previous_ = 0;
};

using V = std::vector<std::string>;
struct Case {
    const char* word;
    V variants;
};

void Check(const std::vector<Case>& cases, std::vector<std::string> (*analyse)(const char*)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(analyse(c.word), c.variants);
    }
}

const std::string kStolId = std::to_string(kStol), kLampId = std::to_string(kLamp);

TEST_F(Prediction, KnownPrefixBeforeADictionaryWord) {
    Check(
        {
            // The readings of стола with the prefix put back.
            {"сверхстола", {"сверхстол/аб/Аа/" + kStolId + "/1 012*"}},
            {"Полустолы", {"полустол/ав/Аа/" + kStolId + "/1 021*"}},
            // The longest prefix first: "недо" before "не".
            {"недостолов", {"недостол/ад/Аа/" + kStolId + "/1 022*"}},
            // The rest must be a dictionary word of three letters or more, of
            // a predicted type: "не" + "в" is no prefixed word.
            {"нев", {}},
        },
        Analyse);
    // The stem of a prefixed reading carries the prefix.
    EXPECT_EQ(Utf(DivWord(Cp("сверхстола").c_str())), "сверхстол");
}

TEST_F(Prediction, HyphenatedWordOfKnownParts) {
    Check(
        {
            // Readings of the last part; two nouns in the same case and
            // number both take their normal form, otherwise the first part
            // stays as written.
            {"столы-лампы",
             {"столы-лампа/аб/Аа/" + kLampId + "/1 012*",
              "стол-лампа/ав/Аа/" + kLampId + "/1 021*"}},
            // A last part that is predicted itself.
            {"стол-клампы",
             {"стол-клампа/аб/Аа/" + kLampId + "/1 012*",
              "стол-клампа/ав/Аа/" + kLampId + "/1 021*"}},
            // The adjective does not agree as a noun: it stays as written.
            {"красный-стол", {"красный-стол/аа/Аа/" + kStolId + "/1 011*"}},
        },
        Analyse);
}

TEST_F(Prediction, LongestKnownEnding) {
    Check(
        {
            // "лампы" ends the word: the noun paradigm of ламп, its two forms
            // in "ы", modelled on ламп.
            {"клампы",
             {"клампа/аб/Аа/" + kLampId + "/1 012*", "клампа/ав/Аа/" + kLampId + "/1 021*"}},
            // "сн" + "ого" as in красного: the adjective.
            {"ужасного", {"ужасный/бб/Ап/" + std::to_string(kKrasn) + "/5 112*"}},
            // "чит" + "ал" as in читал: the verb, normal form by its infinitive.
            {"мечитал", {"мечитать/вб/Аг/" + std::to_string(kChit) + "/7 000*"}},
            // Too short to predict, or not a Cyrillic word.
            {"ды", {}},
            {"кламп1", {}},
            {"-клампы", {}},
        },
        Analyse);
    // The stem of a predicted reading is the word without its ending.
    EXPECT_EQ(Utf(DivWord(Cp("клампы").c_str())), "кламп");
    NormolWord(Cp("клампы").c_str());
    EXPECT_EQ(Utf(GetMorf(1)->stem), "кламп");
    EXPECT_EQ(GetMorf(1)->variantCount, 2);
    EXPECT_EQ(GetMorf(1)->number, 1);
}

TEST_F(Prediction, CapitalisedWordsAlsoConsiderNames) {
    // Only a capitalised word reaches the surname paradigm of петров.
    EXPECT_EQ(Analyse("Сидорова"), V{"сидоров/аб/Аф/" + std::to_string(kPetr) + "/4 012*"});
    for (const std::string& v : Analyse("сидорова"))
        EXPECT_EQ(v.find("/4 "), std::string::npos) << v;
}

// With prediction off nothing is predicted; dictionary words analyse the same
// either way, and IsPredicted tells the two kinds apart.
TEST_F(Prediction, OffChangesNothing) {
    const std::vector<const char*> words = {"стола",  "Петрова",    "красного",   "в",
                                            "клампы", "сверхстола", "столы-лампы"};
    std::vector<V> on;
    for (const char* w : words)
        on.push_back(Analyse(w));
    EXPECT_EQ(SetPrediction(0), 1);
    for (std::size_t k = 0; k < words.size(); ++k) {
        SCOPED_TRACE(words[k]);
        V dictionary;
        for (const std::string& v : on[k])
            if (v.back() != '*')
                dictionary.push_back(v);
        EXPECT_EQ(Analyse(words[k]), dictionary);
        EXPECT_TRUE(dictionary.empty() || dictionary == on[k]);
    }
    NormolWord(Cp("стола").c_str());
    EXPECT_EQ(IsPredicted(0), 0);
    EXPECT_EQ(IsPredicted(1), -1);
    EXPECT_EQ(IsPredicted(-1), -1);
    EXPECT_EQ(SetPrediction(1), 0);
    NormolWord(Cp("клампы").c_str());
    EXPECT_EQ(IsPredicted(0), 1);
}

}  // namespace
