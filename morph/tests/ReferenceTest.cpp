// The engine against a plain reading of the analysis: every dictionary line
// whose stem begins the word, shortest stem first, then by line, each giving
// the run of paradigm items from the first one whose ending is the rest.
// Random dictionaries over a small alphabet give long runs of equal stems,
// repeated endings and empty stems. Prediction, switched on, leaves the
// readings of every dictionary word as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MorphEngine.h"
#include "TempPath.h"
#include "lexavar.h"

namespace {

struct Reading {
    std::string normalForm;
    std::string formCode;
    int entry;
    bool operator==(const Reading&) const = default;
};

std::vector<Reading> Reference(const std::vector<std::string>& dic,
                               const std::vector<std::string>& mdl, const std::string& word) {
    std::vector<lexavar::Paradigm> paradigms;
    for (const std::string& line : mdl)
        paradigms.push_back(lexavar::ParseParadigmLine(line));
    std::vector<Reading> out;
    for (std::size_t p = 0; p <= word.size(); ++p) {
        const std::string rest = word.substr(p);
        for (std::size_t e = 0; e < dic.size(); ++e) {
            const lexavar::DictEntry entry = lexavar::ParseDictLine(dic[e]);
            if (!entry.wellFormed || entry.stem != word.substr(0, p))
                continue;
            if (entry.paradigm < 0 || entry.paradigm >= static_cast<int>(paradigms.size()))
                continue;
            const auto& items = paradigms[entry.paradigm].items;
            std::size_t m = 0;
            while (m < items.size() && items[m].ending != rest)
                ++m;
            for (; m < items.size() && items[m].ending == rest; ++m)
                out.push_back({word.substr(0, p) + paradigms[entry.paradigm].normalEnding,
                               items[m].formCode, static_cast<int>(e)});
        }
    }
    return out;
}

TEST(Reference, RandomDictionariesAnalyseAsThePlainReading) {
    std::mt19937 rng(3);
    const std::string alphabet = "\xE0\xE1\xE2";  // а б в
    auto randomString = [&](int maxLength) {
        std::string s;
        for (int n = rng() % (maxLength + 1); n > 0; --n)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    const auto dir = ownTempPath("lexavar-reference");
    std::filesystem::create_directories(dir);
    const std::string dicPath = (dir / "main.dic").string(), mdlPath = (dir / "end.mdl").string();
    // Lemma codes of predicted types (noun, adjective, verb), so that words
    // the dictionary lacks get predicted readings.
    const std::string typesPath = (dir / "types.chn").string();
    std::ofstream(typesPath, std::ios::binary)
        << "c0 x000110000000000\nc1 x000120000000000\nc2 x000210000000000\nc3 x000000000000000\n"
           "l0 x010000000000000\nl1 x050000000000000\nl2 x070000000000000\n";
    lexavar::ProcessTypes().Clear();
    long predicted = 0;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> mdl, dic;
        for (int p = 0, n = 1 + rng() % 6; p < n; ++p) {
            std::string line;
            for (int i = 0, items = rng() % 7; i < items; ++i)
                line += randomString(2) + " c" + std::to_string(i % 4) + " " +
                        std::to_string(rng() % 3) + " ";
            mdl.push_back(line);
        }
        // Few distinct stems, so many lines share one; some paradigm numbers
        // point past the table.
        for (int e = 0, n = 5 + rng() % 40; e < n; ++e)
            dic.push_back(randomString(2) + " " + std::to_string(rng() % 8) + " l" +
                          std::to_string(rng() % 3));
        std::sort(dic.begin(), dic.end());
        std::ofstream(dicPath, std::ios::binary) << [&] {
            std::string s;
            for (const auto& l : dic)
                s += l + "\n";
            return s;
        }();
        std::ofstream(mdlPath, std::ios::binary) << [&] {
            std::string s;
            for (const auto& l : mdl)
                s += l + "\n";
            return s;
        }();
        ASSERT_EQ(Start(dicPath.c_str(), mdlPath.c_str(), typesPath.c_str()), 1);
        for (int w = 0; w < 60; ++w) {
            const std::string word = randomString(4);
            const int n = NormolWord(word.c_str());
            std::vector<Reading> got;
            for (int v = 0; v < n; ++v)
                got.push_back({GetMainForm(v), GetMorf(v)->formCode, GetID(v)});
            ASSERT_EQ(got, Reference(dic, mdl, word)) << "round " << round << " word " << word;
            // Prediction never changes the readings of a dictionary word, and
            // a word without any gets only predicted ones.
            SetPrediction(1);
            const int m = NormolWord(word.c_str());
            SetPrediction(0);
            if (n > 0) {
                std::vector<Reading> on;
                for (int v = 0; v < m; ++v)
                    on.push_back({GetMainForm(v), GetMorf(v)->formCode, GetID(v)});
                ASSERT_EQ(on, got) << "round " << round << " word " << word;
            }
            for (int v = 0; v < m; ++v)
                ASSERT_EQ(IsPredicted(v), n > 0 ? 0 : 1) << word;
            predicted += n == 0 && m > 0;
        }
    }
    EXPECT_GT(predicted, 0);  // the property was put to the test
    lexavar::ProcessTypes().Clear();
    std::filesystem::remove_all(dir);
}

}  // namespace
