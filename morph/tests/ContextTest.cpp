// Context disambiguation with the shipped dictionary and context model
// (data/ of the source tree): readings chosen by their sentence, the order
// of the variants, and what a missing or damaged model does. A program of
// its own, because the types table is read once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Context.h"
#include "Cp1251.h"
#include "TempPath.h"
#include "lexavar.h"

namespace fs = std::filesystem;
using lexavar::test::Cp;

namespace {

const fs::path kData = LEXAVAR_DATA;

struct Variant {
    std::string normalForm;
    int type, id, slots[14];
    bool operator==(const Variant&) const = default;
};

std::vector<Variant> Variants(int n) {
    std::vector<Variant> out;
    for (int v = 0; v < n; ++v) {
        Variant x{GetMainForm(v), GetType(v), GetID(v), {}};
        for (int s = 0; s < 14; ++s)
            x.slots[s] = GetByNom(v, s + 1);
        out.push_back(x);
    }
    return out;
}

// Unit index of the first unit whose text is word (Windows-1251).
int UnitOf(const std::string& word) {
    for (int u = 0; u < 1000; ++u) {
        const std::string w = GetWord(u);
        if (w == word)
            return u;
        if (w.empty() && u > 0 && std::string(GetWord(u + 1)).empty())
            break;
    }
    return -1;
}

class Context : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(Start((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                        (kData / "types.chn").c_str()),
                  1);
        ASSERT_GT(GetContextModel(), 0);
        SetPrediction(1);
    }
    void TearDown() override { SetDisambiguation(0); }
};

// The pairs where the sentence decides between two readings of one spelling.
TEST_F(Context, TheSentenceDecidesTheReading) {
    struct Case {
        const char* text;
        const char* word;
        const char* normalForm;
        int type;
    } cases[] = {
        {"Мы стали друзьями.", "стали", "стать", 7},
        {"Нож из стали.", "стали", "сталь", 1},
        {"Его дом стоит на горе.", "Его", "его", 21},
        {"Я вижу его.", "его", "он", 20},
        {"Это мой брат.", "мой", "мой", 21},
        {"Все были дома.", "были", "быть", 7},
        {"Тем более что он знал.", "Тем", "тем", 17},
        {"Он был тем человеком.", "тем", "тот", 21},
        // Agreement decides where the corpus the model learnt from is silent:
        // a possessive that does not agree with the noun after it is the
        // imperative; a clause's first word that agrees with its verb is
        // its subject, not the adverb «всё»; the adverb stays mid-clause.
        // (The segmenter reads ё as е, in the units' text too.)
        {"Мой руки!", "Мой", "мыть", 7},
        {"Все пришли.", "Все", "весь", 21},
        {"Всё прошло.", "Все", "весь", 21},
        {"Все пришли домой, и всё прошло хорошо.", "все", "весь", 21},
        {"Он всё ходил по комнате.", "все", "все", 8},
        // An adjective that agrees with no form of the noun after it is not
        // chosen; the second locative takes the adjective of the first, and
        // after a number the pair may differ in case and number.
        {"Рабочие завода пришли.", "Рабочие", "рабочий", 1},
        {"Это было в прошлом году.", "прошлом", "прошлый", 5},
        {"Создано три рабочих места.", "рабочих", "рабочий", 5},
        {"Имеет маркер, закрытый специальной шторкой.", "закрытый", "закрыть", 7},
        // The indeclinable possessive before a noun or an adjective, the
        // personal pronoun elsewhere.
        {"Я знаю их новый дом.", "их", "их", 21},
        {"Мы говорили о её книге.", "ее", "ее", 21},
        {"Их было много.", "Их", "они", 20},
        {"Я видел её вчера.", "ее", "она", 20},
        // An infinitive of one verb that is a finite form of another is the
        // infinitive only after a word that can govern it.
        {"У меня есть дом.", "есть", "быть", 7},
        {"Есть ли у вас время?", "Есть", "быть", 7},
        {"Я хочу есть.", "есть", "есть", 7},
        // An unknown name is the nominative it reads as, not the genitive
        // plural of a longer one.
        {"Вчера приехал Митчелл.", "Митчелл", "митчелл", 1},
        // A time of day or a season in the instrumental is the noun.
        {"Зимой здесь холодно.", "Зимой", "зима", 1},
        {"Мы приехали поздно вечером.", "вечером", "вечер", 1},
        // Of readings that differ only in their normal form, the one the
        // corpus has far more often: a form seen once with the rarer one
        // (матерь) does not decide.
        {"Он написал письмо матери.", "матери", "мать", 1},
        {"Он вошёл в большую комнату.", "большую", "большой", 5},
        // A superlative also reads with the nominative of its own series.
        {"Это золото высшей пробы.", "высшей", "высший", 5},
        // A pronoun's readings of another gender only are told apart the
        // same way (него: он, not оно); a word in lower case is no name.
        {"Я пошёл к нему.", "нему", "он", 20},
        {"Мы жили в доме, в котором было тепло.", "котором", "который", 21},
        // An unknown word that reads as an oblique full adjective is that
        // adjective, not an indeclinable word of its own spelling.
        {"Он обедал у Облонского.", "Облонского", "облонский", 5},
        // A capitalised unknown word inside a sentence is a name: in и, у,
        // ю, о, е, э it reads as itself, and never as a guessed verb.
        {"Вчера к нам приехала Кити.", "Кити", "кити", 23},
        {"В частности, спартанец Сосил обучал его.", "Сосил", "сосил", 1},
        // A pronoun's case form after a verb, or after a verb and its
        // subject, is its object; a particle only elsewhere («так себе»).
        {"Он сказал себе правду.", "себе", "себя", 20},
        {"Так, сказал он себе.", "себе", "себя", 20},
        {"Он не верил самому себе.", "себе", "себя", 20},
        {"Жизнь была так себе.", "себе", "себе", 18},
        // A preposition governs its cases: «между», and «с» after
        // «вместе», the instrumental (тот), not the genitive plural of тема.
        {"Между тем он ушёл.", "тем", "тот", 21},
        {"А между тем они уже ждали.", "тем", "тот", 21},
        {"Вместе с тем она знала это.", "тем", "тот", 21},
        // A short adjective is the predicate after an adverb of degree and
        // next to быть with its subject before them; a noun stays a noun.
        {"Она была рада этому.", "рада", "рад", 5},
        {"Я очень рада.", "рада", "рад", 5},
        {"Это были долги.", "долги", "долг", 1},
        // A woman's patronymic or surname reads with its own nominative.
        {"Он сказал Дарье Александровне.", "Александровне", "александровна", 4},
    };
    SetDisambiguation(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_GT(GrafAnalys(Cp(c.text).c_str()), 0);
        const int u = UnitOf(Cp(c.word));
        ASSERT_GE(u, 0);
        ASSERT_GT(NormolWordByNom(u, 1), 1);
        EXPECT_EQ(GetMainForm(0), Cp(c.normalForm));
        EXPECT_EQ(GetType(0), c.type);
    }
}

// On a passage: with disambiguation on every unit has the variants it has
// with it off, reordered so that exactly GetChosenCount of them, one
// reading, come first, and then perhaps the context readings the engine
// adds only when it disambiguates (they follow all of today's variants in
// the analysis); with it off again the variants are those of before, in
// their order, and GetChosenCount is -1.
TEST_F(Context, ChoiceReordersAndOffRestoresTodaysVariants) {
    const std::string text =
        Cp("Все смешалось в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме "
           "француженкою-гувернанткой, и объявила мужу, что не может жить с ним в одном доме. "
           "Мой руки! Стали ли они друзьями? Косой косой косил траву. Звонил Бахаревой "
           "Сырбу, человек без знанья дела.");
    const int units = GrafAnalys(text.c_str());
    ASSERT_GT(units, 50);
    std::vector<std::vector<Variant>> before;
    for (int u = 0; u < units; ++u)
        before.push_back(Variants(NormolWordByNom(u, 1)));
    EXPECT_EQ(GetChosenCount(0), -1);

    ASSERT_EQ(SetDisambiguation(1), 0);
    int reordered = 0, extended = 0;
    for (int u = 0; u < units; ++u) {
        SCOPED_TRACE(u);
        const int chosen = GetChosenCount(u);
        const std::vector<Variant> on = Variants(NormolWordByNom(u, 1));
        // Today's variants, each once, and the context readings.
        std::vector<Variant> extra = on;
        for (const Variant& x : before[u]) {
            const auto it = std::find(extra.begin(), extra.end(), x);
            ASSERT_NE(it, extra.end());
            extra.erase(it);
        }
        ASSERT_EQ(on.size(), before[u].size() + extra.size());
        extended += !extra.empty();
        if (on.empty()) {
            EXPECT_EQ(chosen, 0);
            continue;
        }
        ASSERT_GE(chosen, 1);
        ASSERT_LE(chosen, static_cast<int>(on.size()));
        for (int v = 0; v < static_cast<int>(on.size()); ++v) {
            const bool same = on[v].normalForm == on[0].normalForm && on[v].type == on[0].type;
            EXPECT_EQ(same, v < chosen) << v;
        }
        // The other readings keep their order, the context readings last.
        std::vector<Variant> rest(on.begin() + chosen, on.end()), old;
        for (const std::vector<Variant>* list : {&before[u], &extra})
            for (const Variant& x : *list)
                if (!(x.normalForm == on[0].normalForm && x.type == on[0].type))
                    old.push_back(x);
        EXPECT_EQ(rest, old);
        reordered += on != before[u];
    }
    EXPECT_GT(reordered, 0);
    EXPECT_GE(extended, 3);
    EXPECT_EQ(GetChosenCount(-1), -1);
    EXPECT_EQ(GetChosenCount(units), -1);

    ASSERT_EQ(SetDisambiguation(0), 1);
    EXPECT_EQ(GetChosenCount(0), -1);
    for (int u = 0; u < units; ++u)
        EXPECT_EQ(Variants(NormolWordByNom(u, 1)), before[u]) << u;
}

// Without a context, the most frequent reading comes first.
TEST_F(Context, WithoutContextTheFrequentReadingLeads) {
    SetDisambiguation(1);
    for (const auto& [word, normalForm] :
         {std::pair{"были", "быть"}, std::pair{"тем", "тот"}, std::pair{"стали", "стать"},
          // a woman's patronymic: its own nominative, not the masculine
          std::pair{"Михайловна", "михайловна"}}) {
        ASSERT_GT(NormolWord(Cp(word).c_str()), 1) << word;
        EXPECT_EQ(GetMainForm(0), Cp(normalForm)) << word;
    }
}

// A damaged model file is refused whole: any flipped byte, a cut, a wrong
// header or size. The shipped model reads back.
TEST(ContextModelFile, DamagedFilesAreRefused) {
    std::ifstream in(kData / "disamb.bin", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 24u);
    const fs::path path = ownTempPath("lexavar-context-test.bin");
    auto load = [&](const std::string& bytes, std::string& error) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        lexavar::ContextModel model;
        const bool ok = model.Load(path.c_str(), error);
        EXPECT_EQ(model.empty(), !ok);
        return ok;
    };
    std::string error;
    EXPECT_TRUE(load(good, error)) << error;
    std::mt19937 rng(11);
    std::vector<std::string> damaged = {"",
                                        "LXCM",
                                        good.substr(0, good.size() - 1),
                                        good.substr(0, 16),
                                        good + "x",
                                        std::string(good.size(), '\0')};
    for (int k = 0; k < 40; ++k) {
        std::string bad = good;
        bad[rng() % bad.size()] ^= static_cast<char>(1 + rng() % 255);
        damaged.push_back(bad);
    }
    std::string huge = good;
    huge[8] = huge[9] = huge[10] = '\xFF';  // weight count far beyond the file
    damaged.push_back(huge);
    for (std::size_t k = 0; k < damaged.size(); ++k) {
        error.clear();
        EXPECT_FALSE(load(damaged[k], error)) << k;
        EXPECT_NE(error.find("damaged"), std::string::npos) << k << ": " << error;
    }
    EXPECT_FALSE(lexavar::ContextModel().Load("/nonexistent/disamb.bin", error));
    EXPECT_NE(error.find("not found"), std::string::npos);
    fs::remove(path);
}

// Start with a damaged model beside the dictionary: the dictionary works,
// a warning is written, and disambiguation stays off in effect.
TEST(ContextModelFile, StartWithADamagedModelKeepsDisambiguationOff) {
    const fs::path dir = ownTempPath("lexavar-context-damaged");
    fs::create_directories(dir);
    for (const char* f : {"main.dic", "end.mdl", "types.chn"})
        fs::copy_file(kData / f, dir / f, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "disamb.bin", std::ios::binary | std::ios::trunc) << "LXCM and no more";
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(
        Start((dir / "main.dic").c_str(), (dir / "end.mdl").c_str(), (dir / "types.chn").c_str()),
        1);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Lexavar: context model"), std::string::npos) << warning;
    EXPECT_NE(warning.find("damaged"), std::string::npos) << warning;
    EXPECT_EQ(GetContextModel(), 0);
    SetDisambiguation(1);
    const std::string text = Cp("Нож из стали.");
    GrafAnalys(text.c_str());
    const int u = UnitOf(Cp("стали"));
    EXPECT_EQ(GetChosenCount(u), -1);
    const std::vector<Variant> on = Variants(NormolWordByNom(u, 1));
    SetDisambiguation(0);
    EXPECT_EQ(Variants(NormolWordByNom(u, 1)), on);
    fs::remove(dir / "disamb.bin");
    ::testing::internal::CaptureStderr();
    Start((dir / "main.dic").c_str(), (dir / "end.mdl").c_str(), (dir / "types.chn").c_str());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not found"), std::string::npos);
    EXPECT_EQ(GetContextModel(), 0);
    fs::remove_all(dir);
}

}  // namespace
