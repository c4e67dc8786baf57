// Engines and sessions under threads, with the shipped dictionary and context
// model (data/ of the source tree): threads share one engine, each with
// sessions of its own, and one more thread uses the fixed interface at the
// same time; every thread's results must equal those of a single-threaded
// run of the same text. Built once more with ThreadSanitizer (QUILLON_TSAN).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Cp1251.h"
#include "TempPath.h"
#include "lexavar.h"

namespace fs = std::filesystem;
using lexavar::test::Cp;

namespace {

const fs::path kData = LEXAVAR_DATA;
const fs::path kFixtures = LEXAVAR_FIXTURES;

// Sentences with homonyms, capitals, unknown and hyphenated words, so that
// the dictionary walk, prediction and the choice in context all run.
const char* const kSentences[] = {
    "Мы стали друзьями, а нож из стали лежал на столе.",
    "Мой брат сказал: «Мой руки перед едой!»",
    "Все пришли домой, и всё прошло хорошо.",
    "Его дом стоит у реки; вижу его каждый день.",
    "Квазипсевдонаистарейшего зверя видели по-западному одетые люди.",
    "Человек-гора и лесам-колдунам не страшны ЁЖИКИ.",
    "Анна Каренина ехала в Москву поездом.",
    "Наилучшие пожелания и побольше радости!",
    "Кот бегает-прыгает, а ей-то что?",
    "Это было давно, в тридевятом царстве.",
};
constexpr int kSentenceCount = sizeof kSentences / sizeof *kSentences;

// Text k: the sentences from k on, every (k + 2)-th twice.
std::string Text(int k) {
    std::string text;
    for (int i = 0; i < kSentenceCount; ++i) {
        const char* s = kSentences[(k + i) % kSentenceCount];
        text += Cp(s) + " ";
        if (i % (k + 2) == 0)
            text += Cp(s) + "\n";
    }
    return text;
}

// Everything a session tells about a text: per sentence its units, per unit
// its word, chosen count and variants in order, then the context-free
// analysis of each word.
std::vector<std::string> RunSession(LexavarSession* s, const std::string& text) {
    std::vector<std::string> out;
    const int units = lexavar_segment(s, text.c_str());
    out.push_back(std::to_string(units) + " units, " + std::to_string(lexavar_sentence_count(s)) +
                  " sentences");
    for (int k = 0; k < lexavar_sentence_count(s); ++k) {
        int first = 0;
        const int n = lexavar_sentence(s, k, &first);
        out.push_back(std::to_string(first) + "+" + std::to_string(n));
    }
    std::vector<std::string> words;
    for (int u = 0; u < units; ++u) {
        std::string line = lexavar_word(s, u);
        words.push_back(line);
        line += " " + std::to_string(lexavar_big(s, u)) + " " +
                std::to_string(lexavar_chosen_count(s, u)) + ":";
        const int n = lexavar_analyse_unit(s, u, 1);
        for (int v = 0; v < n; ++v) {
            line += std::string(" ") + lexavar_main_form(s, v) + "/" +
                    std::to_string(lexavar_attribute(s, v, 1));
            for (int slot = 2; slot <= 14; ++slot)
                line += std::to_string(lexavar_attribute(s, v, slot));
            line += lexavar_is_predicted(s, v) == 1 ? "*" : "";
        }
        out.push_back(line);
    }
    for (const std::string& w : words) {
        std::string line = w + ":";
        const int n = lexavar_analyse_word(s, w.c_str());
        for (int v = 0; v < n; ++v)
            line += std::string(" ") + lexavar_main_form(s, v);
        out.push_back(line);
    }
    return out;
}

// The same through the fixed interface and its default session.
std::vector<std::string> RunFixed(const std::string& text) {
    std::vector<std::string> out;
    const int units = GrafAnalys(text.c_str());
    out.push_back(std::to_string(units) + " units, " + std::to_string(GetColSents()) +
                  " sentences");
    for (int k = 0; k < GetColSents(); ++k) {
        int first = 0;
        const int n = GetSent(k, &first);
        out.push_back(std::to_string(first) + "+" + std::to_string(n));
    }
    std::vector<std::string> words;
    for (int u = 0; u < units; ++u) {
        std::string line = GetWord(u);
        words.push_back(line);
        line += " " + std::to_string(GetBig(u)) + " " + std::to_string(GetChosenCount(u)) + ":";
        const int n = NormolWordByNom(u, 1);
        for (int v = 0; v < n; ++v) {
            line += std::string(" ") + GetMainForm(v) + "/" + std::to_string(GetType(v));
            for (int slot = 2; slot <= 14; ++slot)
                line += std::to_string(GetByNom(v, slot));
            line += IsPredicted(v) == 1 ? "*" : "";
        }
        out.push_back(line);
    }
    for (const std::string& w : words) {
        std::string line = w + ":";
        const int n = NormolWord(w.c_str());
        for (int v = 0; v < n; ++v)
            line += std::string(" ") + GetMainForm(v);
        out.push_back(line);
    }
    return out;
}

LexavarSession* NewSession(const LexavarEngine* engine) {
    LexavarSession* s = lexavar_session_new(engine);
    lexavar_set_prediction(s, 1);
    lexavar_set_disambiguation(s, 1);
    return s;
}

TEST(Threads, SessionsOfOneEngineGiveWhatASingleThreadGives) {
    char* error = nullptr;
    LexavarEngine* engine =
        lexavar_engine_open((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                            (kData / "types.chn").c_str(), &error);
    ASSERT_NE(engine, nullptr) << (error ? error : "");
    ASSERT_GT(lexavar_engine_context_model(engine), 0);
    ASSERT_EQ(Start((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                    (kData / "types.chn").c_str()),
              1);
    SetPrediction(1);
    SetDisambiguation(1);

    constexpr int kThreads = 4, kRounds = 3;
    // One thread, one session, text after text.
    std::vector<std::vector<std::string>> expected(kThreads + 1);
    {
        LexavarSession* s = NewSession(engine);
        for (int k = 0; k <= kThreads; ++k)
            expected[k] = RunSession(s, Text(k));
        lexavar_session_free(s);
    }
    // The default session answers as a session does.
    ASSERT_EQ(RunFixed(Text(kThreads)), expected[kThreads]);

    std::vector<std::vector<std::vector<std::string>>> got(
        kThreads + 1, std::vector<std::vector<std::string>>(kRounds));
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            // A session kept over the rounds, and a new one in the last.
            LexavarSession* s = NewSession(engine);
            for (int r = 0; r + 1 < kRounds; ++r)
                got[k][r] = RunSession(s, Text(k));
            lexavar_session_free(s);
            s = NewSession(engine);
            got[k][kRounds - 1] = RunSession(s, Text(k));
            lexavar_session_free(s);
        });
    threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r)
            got[kThreads][r] = RunFixed(Text(kThreads));
    });
    for (std::thread& t : threads)
        t.join();
    lexavar_engine_close(engine);

    for (int k = 0; k <= kThreads; ++k)
        for (int r = 0; r < kRounds; ++r) {
            SCOPED_TRACE("thread " + std::to_string(k) + ", round " + std::to_string(r));
            EXPECT_EQ(got[k][r], expected[k]);
        }
    // The texts differ, so that equal results are no accident.
    EXPECT_NE(expected[0], expected[1]);
    SetPrediction(0);
    SetDisambiguation(0);
}

// Opening engines while others analyse: the types table they share is read
// under its lock.
TEST(Threads, EnginesOpenWhileOthersAnalyse) {
    LexavarEngine* engine =
        lexavar_engine_open((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                            (kData / "types.chn").c_str(), nullptr);
    ASSERT_NE(engine, nullptr);
    LexavarSession* s = NewSession(engine);
    const std::vector<std::string> expected = RunSession(s, Text(1));
    std::thread opener([] {
        LexavarEngine* other =
            lexavar_engine_open((kData / "main.dic").c_str(), (kData / "end.mdl").c_str(),
                                (kData / "types.chn").c_str(), nullptr);
        EXPECT_NE(other, nullptr);
        lexavar_engine_close(other);
    });
    EXPECT_EQ(RunSession(s, Text(1)), expected);
    opener.join();
    lexavar_session_free(s);
    lexavar_engine_close(engine);
}

// An engine opened while another is open over the same files shares its
// dictionary; once the files are rewritten, a new engine reads them anew,
// though the engine over the old ones is still open.
TEST(Threads, RewrittenDictionaryFilesAreReadAnew) {
    const fs::path dir = ownTempPath("lexavar-reread");
    fs::create_directories(dir);
    const char* const files[] = {"main.dic", "end.mdl", "types.chn"};
    auto open = [](const fs::path& folder) {
        return lexavar_engine_open((folder / "main.dic").c_str(), (folder / "end.mdl").c_str(),
                                   (folder / "types.chn").c_str(), nullptr);
    };
    // Without disambiguation: the folder has no context model.
    auto run = [](LexavarEngine* engine) {
        LexavarSession* s = lexavar_session_new(engine);
        lexavar_set_prediction(s, 1);
        std::vector<std::string> out = RunSession(s, Text(0));
        lexavar_session_free(s);
        return out;
    };
    auto copyFrom = [&](const fs::path& folder) {
        for (const char* file : files)
            fs::copy_file(folder / file, dir / file, fs::copy_options::overwrite_existing);
    };
    copyFrom(kFixtures);
    LexavarEngine* small = open(dir);
    LexavarEngine* sameFiles = open(dir);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(sameFiles, nullptr);
    const std::vector<std::string> fromSmall = run(small);
    EXPECT_EQ(run(sameFiles), fromSmall);

    copyFrom(kData);
    LexavarEngine* rewritten = open(dir);
    LexavarEngine* shipped = open(kData);
    ASSERT_NE(rewritten, nullptr);
    ASSERT_NE(shipped, nullptr);
    const std::vector<std::string> fromRewritten = run(rewritten);
    EXPECT_NE(fromRewritten, fromSmall);
    EXPECT_EQ(fromRewritten, run(shipped));
    EXPECT_EQ(run(small), fromSmall);
    lexavar_engine_close(shipped);
    lexavar_engine_close(rewritten);
    lexavar_engine_close(sameFiles);
    lexavar_engine_close(small);
    fs::remove_all(dir);
}

}  // namespace
