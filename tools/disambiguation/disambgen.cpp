// lexavar-disambgen: trains Lexavar's context model (disamb.bin).
//
//   lexavar-disambgen [--data DIR] [--epochs N] [--seed N] --out FILE CORPUS
//
// CORPUS is a CoNLL-U file of hand-disambiguated sentences ("-": standard
// input), such as the OpenCorpora corpus unpacked by
// tools/disambiguation/build-model.sh. DIR holds main.dic, end.mdl and
// types.chn (default: the build tree's data folder).
//
// Every word token is analysed with the dictionary, prediction on, as
// Lexavar analyses a unit of a text when it disambiguates (with the context
// readings of MorphEngine.h); its gold reading is the reading whose
// normal form is the token's lemma (lower case, ё read as е) with a type
// code that stands for its UD part of speech (the usual one first), or
// failing that the only reading with that normal form; a token of no part
// of speech (X: a word the corpus's dictionary lacked, with its form as the
// lemma) has none unless it is a capitalised word in и, у, ю, о, е or э,
// which is taken as an indeclinable name. A short adjective of
// the corpus that the dictionary also reads as a short participle (the
// corpus makes no difference between them) is taken as the participle,
// a form of its verb. Tokens without a gold reading still serve
// as context. A word whose form (lower case, ё read as е) occurs only once
// in the corpus is analysed as if the dictionary lacked it: with prediction
// and the reading as itself only, as Lexavar reads a word it does not know,
// so that the model learns how such guesses fare in context. An averaged
// perceptron then learns, over N passes (default 5) in a fixed order, to
// choose each ambiguous word's gold reading greedily from left to right
// with the features of morph/src/Context.h, leaving out the readings that
// agreement rules out (RuledOutReadings) as Lexavar does. The file
// also holds how often each form had each reading (forms with more than
// one reading) and each reading, for ordering without context; these
// frequencies are also features of a reading, and each token is left out of
// them while its own choice is learnt.
//
// The result depends only on the corpus and the dictionary: the sentence
// order of each pass comes from a fixed seed (--seed gives another, to see
// how much a figure owes to the order), and the weights are written sorted
// by key.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Conllu.h"
#include "Context.h"
#include "MorphEngine.h"
#include "Segmenter.h"

using namespace lexavar;

namespace {

struct Example {
    std::vector<ContextToken> tokens;
    std::vector<int> gold;  // per token: gold reading, -1 none
};

struct Weight {
    float w = 0.0f;
    double total = 0.0;
    long stamp = 0;
};

class Perceptron {
  public:
    float Score(std::uint64_t key) const {
        const auto it = weights_.find(key);
        return it == weights_.end() ? 0.0f : it->second.w;
    }
    void Update(std::uint64_t key, float delta) {
        Weight& x = weights_[key];
        x.total += static_cast<double>(now_ - x.stamp) * x.w;
        x.stamp = now_;
        x.w += delta;
    }
    void Tick() { ++now_; }
    std::vector<std::pair<std::uint64_t, float>> Averaged(float threshold) const {
        std::vector<std::pair<std::uint64_t, float>> out;
        for (const auto& [key, x] : weights_) {
            const double total = x.total + static_cast<double>(now_ - x.stamp) * x.w;
            const float avg = static_cast<float>(total / std::max<long>(now_, 1));
            if (std::fabs(avg) >= threshold)
                out.push_back({key, avg});
        }
        return out;
    }

  private:
    std::unordered_map<std::uint64_t, Weight> weights_;
    long now_ = 0;
};

std::uint64_t ReadingHash(const std::string& lemma, int type) {
    return Mix64(HashBytes(lemma) + static_cast<std::uint64_t>(type));
}

// Kind of a token as the segmenter would make it: a word, punctuation, a
// number, Latin, or nothing (characters the segmenter turns into blanks).
bool TokenOf(const std::string& cp, ContextToken& t, bool& word) {
    word = false;
    if (cp.empty())
        return false;
    const int cls = CharClass(static_cast<unsigned char>(cp[0]));
    if (conllu::IsCyrillicWord(cp)) {
        word = true;
        return true;
    }
    if (cls == 7 || cls == 8) {
        t.value = PunctuationValue(static_cast<unsigned char>(cp[0]));
        return true;
    }
    bool digits = true, latin = true;
    for (const char ch : cp) {
        const int c = CharClass(static_cast<unsigned char>(ch));
        digits = digits && c == 6;
        latin = latin && (c == 4 || c == 5);
    }
    if (cls == 0 || cls == 1)
        return false;
    t.value = OtherValue(digits ? kUnitNumber : latin ? kUnitSmallLatin : kUnitMixed);
    return true;
}

// Whether a word of no part of speech (X: one the corpus's own dictionary
// lacked, given with its form as the lemma) is learnt as itself: a name
// that ends in и, у, ю, о, е or э, as the foreign names that do not
// decline do (Кити, Сырбу, Бовари, Додо). The others are mostly oblique
// forms (Сикейроса, фобократии, авиаудары), whose form is no normal form.
bool IndeclinableName(const FormInfo& f, const std::string& cp) {
    if (!f.capital || cp.empty())
        return false;
    const unsigned char last = static_cast<unsigned char>(cp.back());
    return last == 0xE8 || last == 0xF3 || last == 0xFE || last == 0xEE || last == 0xE5 ||
           last == 0xFD;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = QUILLON_DISAMB_DATA, out, corpus;
    int epochs = 5;
    float threshold = 0.02f;
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;  // of the sentence order
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--data" && k + 1 < argc)
            data = argv[++k];
        else if (a == "--out" && k + 1 < argc)
            out = argv[++k];
        else if (a == "--epochs" && k + 1 < argc)
            epochs = std::max(1, std::atoi(argv[++k]));
        else if (a == "--seed" && k + 1 < argc)
            seed = std::strtoull(argv[++k], nullptr, 0) | 1;
        else if (a == "--threshold" && k + 1 < argc)
            threshold = std::strtof(argv[++k], nullptr);
        else if (corpus.empty())
            corpus = a;
        else {
            std::fprintf(stderr,
                         "usage: lexavar-disambgen [--data DIR] [--epochs N] [--seed N] --out FILE "
                         "CORPUS\n");
            return 2;
        }
    }
    if (out.empty() || corpus.empty()) {
        std::fprintf(stderr,
                     "usage: lexavar-disambgen [--data DIR] [--epochs N] [--seed N] --out FILE "
                     "CORPUS\n");
        return 2;
    }
    MorphEngine engine((data + "/main.dic").c_str(), (data + "/end.mdl").c_str(),
                       (data + "/types.chn").c_str());
    if (engine.filesMissing()) {
        std::fprintf(stderr, "lexavar-disambgen: cannot read the dictionary in %s\n", data.c_str());
        return 1;
    }
    // The readings Lexavar offers the model when it disambiguates.
    engine.SetContextReadings(true);
    std::ifstream file;
    if (corpus != "-") {
        file.open(corpus);
        if (!file) {
            std::fprintf(stderr, "lexavar-disambgen: cannot read %s\n", corpus.c_str());
            return 1;
        }
    }
    std::istream& in = corpus == "-" ? std::cin : file;

    FormTable forms(nullptr);
    std::vector<Example> examples;
    std::unordered_map<std::uint64_t, float> counts;
    long words = 0, golden = 0, ambiguous = 0;
    // Words that occur once in the corpus are analysed as if the dictionary
    // lacked them, so that the model learns how Lexavar's guesses for
    // unknown words (prediction and the word itself) read in context.
    std::vector<conllu::Sentence> sentences;
    std::unordered_map<std::string, int> formCounts;
    {
        conllu::Sentence s;
        std::string key;
        while (conllu::ReadSentence(in, s)) {
            for (const conllu::Token& tok : s) {
                conllu::ToCp1251(tok.form, key);
                ++formCounts[conllu::Folded(key)];
            }
            sentences.push_back(std::move(s));
        }
    }
    std::string cp;
    for (const conllu::Sentence& sentence : sentences) {
        Example ex;
        for (const conllu::Token& tok : sentence) {
            conllu::ToCp1251(tok.form, cp);
            ContextToken t;
            bool word = false;
            if (!TokenOf(cp, t, word))
                continue;
            int gold = -1;
            if (word) {
                for (char& ch : cp) {  // the segmenter reads ё as е
                    if (ch == '\xB8')
                        ch = '\xE5';
                    if (ch == '\xA8')
                        ch = '\xC5';
                }
                const bool unknown = formCounts[conllu::Folded(cp)] == 1;
                engine.SetAsUnknown(unknown);
                t.form = forms.Add(engine, cp, true);  // a once-only form is added once
                engine.SetAsUnknown(false);
                const FormInfo& f = forms.form(t.form);
                t.capital = f.capital;
                std::string lemma;
                conllu::ToCp1251(tok.lemma, lemma);
                lemma = conllu::Folded(lemma);
                for (int type : conllu::TypesOfPos(tok.pos)) {
                    const std::uint64_t h = ReadingHash(lemma, type);
                    for (std::uint32_t r = 0; r < f.readingCount && gold < 0; ++r)
                        if (forms.reading(f.firstReading + r).hash == h)
                            gold = static_cast<int>(r);
                    if (gold >= 0)
                        break;
                }
                // Failing that, the only reading with the lemma, of any type
                // (for a token of no part of speech, only if it is an
                // IndeclinableName).
                if (gold < 0 && (tok.pos != "X" || IndeclinableName(f, cp))) {
                    int matches = 0;
                    for (int type = 0; type < 100; ++type) {
                        const std::uint64_t h = ReadingHash(lemma, type);
                        for (std::uint32_t r = 0; r < f.readingCount; ++r)
                            if (forms.reading(f.firstReading + r).hash == h) {
                                gold = static_cast<int>(r);
                                ++matches;
                            }
                    }
                    if (matches != 1)
                        gold = -1;
                }
                // The corpus gives short participles as short adjectives
                // (ОТКРЫТЫЙ for «открыт»); this dictionary, like UD, puts
                // them with their verb when it has them as verb forms.
                const int verbForm =
                    tok.pos == "ADJ" && tok.feats.find("Variant=Short") != std::string::npos ? 4
                                                                                             : 0;
                for (std::uint32_t r = 0; verbForm && r < f.readingCount; ++r) {
                    const FormReading& reading = forms.reading(f.firstReading + r);
                    if (reading.type != 7)
                        continue;
                    const VariantTag* tags = forms.tags(reading);
                    for (std::uint32_t k = 0; k < reading.tagCount; ++k)
                        if (tags[k].verbForm == verbForm)
                            gold = static_cast<int>(r);
                }
                ++words;
                golden += gold >= 0;
                if (gold >= 0) {
                    const FormReading& g = forms.reading(f.firstReading + gold);
                    counts[FeatureKey(kCountReading, g.hash)] += 1.0f;
                    if (f.readingCount > 1) {
                        ++ambiguous;
                        counts[FeatureKey(kCountFormReading, f.form, g.hash)] += 1.0f;
                    }
                }
            }
            ex.tokens.push_back(t);
            ex.gold.push_back(gold);
        }
        if (!ex.tokens.empty())
            examples.push_back(std::move(ex));
    }
    std::fprintf(stderr,
                 "%zu sentences, %ld words, %ld with a gold reading, %ld of them ambiguous\n",
                 examples.size(), words, golden, ambiguous);

    // The readings' frequencies, as the model file gives them to Lexavar.
    for (int k = 0; k < forms.size(); ++k) {
        const FormInfo& f = forms.form(k);
        for (std::uint32_t r = 0; r < f.readingCount; ++r) {
            const std::uint32_t id = f.firstReading + r;
            const std::uint64_t h = forms.reading(id).hash;
            const auto a = counts.find(FeatureKey(kCountFormReading, f.form, h));
            const auto b = counts.find(FeatureKey(kCountReading, h));
            forms.SetCounts(id, f.readingCount > 1 && a != counts.end() ? a->second : 0.0f,
                            b != counts.end() ? b->second : 0.0f);
        }
    }

    Perceptron model;
    std::vector<std::size_t> order(examples.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::vector<std::uint64_t> keys;
    std::vector<std::size_t> keyStart;
    std::vector<char> excluded(256);
    for (int epoch = 0; epoch < epochs; ++epoch) {
        for (std::size_t k = order.size(); k > 1; --k) {  // Fisher-Yates, xorshift
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            std::swap(order[k - 1], order[seed % k]);
        }
        long right = 0, total = 0, goldRuledOut = 0;
        for (std::size_t e : order) {
            Example& ex = examples[e];
            for (std::size_t i = 0; i < ex.tokens.size(); ++i) {
                ContextToken& t = ex.tokens[i];
                t.chosen = 0;
                if (t.form < 0)
                    continue;
                const FormInfo& f = forms.form(t.form);
                if (f.readingCount < 2)
                    continue;
                keys.clear();
                keyStart.assign(1, 0);
                if (excluded.size() < f.readingCount)
                    excluded.resize(f.readingCount);
                const std::uint64_t ruledOut = RuledOutReadings(forms, ex.tokens, i);
                int best = -1;
                float bestScore = 0.0f;
                for (std::uint32_t r = 0; r < f.readingCount; ++r) {
                    const FormReading& reading = forms.reading(f.firstReading + r);
                    // Readings the agreement rule leaves out are never chosen;
                    // their keys stay empty.
                    excluded[r] = r < 64 && (ruledOut >> r & 1);
                    if (excluded[r]) {
                        keyStart.push_back(keys.size());
                        continue;
                    }
                    auto add = [&](std::uint64_t key) { keys.push_back(key); };
                    // Leave the token out of the frequencies it is learnt with.
                    FormReading own = reading;
                    if (static_cast<int>(r) == ex.gold[i]) {
                        own.count = std::max(0.0f, own.count - 1.0f);
                        own.readingCount = std::max(0.0f, own.readingCount - 1.0f);
                    }
                    WordFeatures(f, own, add);
                    ContextFeatures(forms, ex.tokens, i, reading, add);
                    keyStart.push_back(keys.size());
                    float score = 0.0f;
                    for (std::size_t q = keyStart[r]; q < keys.size(); ++q)
                        score += model.Score(keys[q]);
                    if (best < 0 || score > bestScore) {
                        bestScore = score;
                        best = static_cast<int>(r);
                    }
                }
                if (best < 0) {  // none left: the word keeps its first reading
                    t.chosen = 0;
                    continue;
                }
                const int gold = ex.gold[i];
                goldRuledOut += gold >= 0 && excluded[gold];
                if (gold >= 0 && !excluded[gold]) {
                    ++total;
                    right += best == gold;
                    if (best != gold) {
                        for (std::size_t q = keyStart[gold]; q < keyStart[gold + 1]; ++q)
                            model.Update(keys[q], 1.0f);
                        for (std::size_t q = keyStart[best]; q < keyStart[best + 1]; ++q)
                            model.Update(keys[q], -1.0f);
                    }
                    model.Tick();
                }
                t.chosen = best;
            }
        }
        std::fprintf(stderr,
                     "pass %d: %.2f%% of ambiguous words right; %ld gold readings left out by "
                     "agreement\n",
                     epoch + 1, total ? 100.0 * right / total : 0.0, goldRuledOut);
    }
    std::vector<std::pair<std::uint64_t, float>> weights = model.Averaged(threshold);
    const std::size_t learnt = weights.size();
    for (const auto& [key, c] : counts)
        weights.push_back({key, c});
    std::sort(weights.begin(), weights.end());
    // A count and a weight never share a key: their templates differ.
    std::string error;
    if (!ContextModel::Save(out.c_str(), weights, error)) {
        std::fprintf(stderr, "lexavar-disambgen: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "%zu weights and %zu counts written to %s\n", learnt, counts.size(),
                 out.c_str());
    return 0;
}
