// lexavar-disambcheck: measures Lexavar's first reading against treebanks.
//
//   lexavar-disambcheck [--data DIR] [--show N] [CONLLU ...]
//   lexavar-disambcheck [--data DIR] [--show N] --text FILE
//
// Loads the dictionary and the context model from DIR (default: the build
// tree's data folder), switches prediction on and, for each CoNLL-U file
// (default: ru_gsd-ud-dev.conllu and ru_taiga-ud-dev.conllu of
// ../shared/corpus beside the checkout), rebuilds every sentence's text
// from its tokens (SpaceAfter=No respected), segments it with GrafAnalys
// and aligns the units with the tokens by their place in the text. Over
// the Cyrillic non-punctuation tokens (Cyrillic letters and hyphens only),
// it reports with context disambiguation off and on:
//   coverage  the gold lemma is among the normal forms of the unit's variants;
//   lemma     the first variant's normal form is the gold lemma;
//   POS       the first variant's type code stands for the gold UD part of
//             speech (data/README, "Type codes and UD parts of speech").
// Lemmas are compared in lower case with ё read as е. A token that no unit
// covers exactly (the segmenter cut it otherwise) counts as wrong on all
// three, except where one unit covers exactly a run of tokens (a hyphenated
// word that the treebank splits: я - то, повести - сказке): each word token of
// the run is then measured against the unit, with the run's lemmas joined by
// hyphens as its lemma (я-то, повесть-сказка) and the part of speech of the
// run's first word. It then breaks the lemma errors with disambiguation on down:
// tokens without any variant, tokens whose gold lemma is not among the
// readings, and wrong choices (another type, or the same type and another
// normal form); --show N lists the N most frequent confusions of each file,
// and the N most frequent part-of-speech errors, by type code and by word
// (marked "choice" where a reading of the unit has a type code of the gold
// part of speech, "class" where none has); with the environment variable
// LEXAVAR_SHOW_POS set, every "choice" error is printed with its sentence.
// The part of speech is also given with the tokens counted as right whose
// chosen normal form is the gold lemma while no reading of the unit with
// that normal form has a type code of the gold part of speech (the
// dictionary classes the word otherwise than UD).
//
// With --text, it reads a plain text instead (as GrafAnalysFile does) and,
// with prediction and disambiguation on, lists the N (default 100)
// commonest word forms whose chosen reading in context is not the reading
// the form has most often in the model's corpus (NormolWord's first
// reading, without context): how often each such choice was made, and the
// form's other choices. It shows where the context overrules the
// frequencies, and so where a choice that a reader would see as wrong
// (a rare, archaic or particle reading of a common word) comes from.
// Exit status: 0, or 1 when a file cannot be read.
#include <lexavar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Conllu.h"

using namespace lexavar;

namespace {

struct Figures {
    long tokens = 0, unaligned = 0, runs = 0, covered = 0, lemma = 0, pos = 0;
    // Part of speech wrong with the lemma right, where no reading of the
    // unit with that lemma has a type code of the gold part of speech: the
    // dictionary classes the word otherwise, and no choice could agree.
    long posClass = 0;
    long noVariants = 0, notAmong = 0, otherType = 0, sameType = 0;
    std::map<std::string, long> confusions;
    std::map<std::string, long> posConfusions;  // gold part of speech -> type code
    std::map<std::string, long> posWords;       // the same, with the word's form
    long convention[6] = {};                    // lemma errors that are differences of convention
};

// Lemma conventions on which UD and the dictionary (OpenCorpora) differ
// systematically; -1 when the error is none of them.
const char* const kConventions[] = {
    "possessive его/её/их (DET): UD keeps the form, the dictionary has он/она/они",
    "substantive то/всё/все/это (PRON): the dictionary has тот/весь/этот",
    "comparative as adverb (ADV): the dictionary has the adjective",
    "predicative in -о (ADJ in UD): the dictionary has the adverb or predicative",
    "passive in -ся (VERB): UD drops -ся",
    "noun as adverb (зимой, летом; NOUN in UD): the dictionary has the adverb",
};

int Convention(const std::string& gold, const std::string& pos, const std::string& first, int type,
               const std::string& form) {
    auto cp = [](const char* utf8) {
        std::string out;
        conllu::ToCp1251(utf8, out);
        return out;
    };
    auto in = [&](const std::string& x, std::initializer_list<const char*> list) {
        for (const char* w : list)
            if (x == cp(w))
                return true;
        return false;
    };
    if (pos == "DET" && in(gold, {"его", "ее", "их"}) && in(first, {"он", "она", "они"}))
        return 0;
    if (pos == "PRON" && in(gold, {"то", "все", "это"}) && in(first, {"тот", "весь", "этот"}))
        return 1;
    if (pos == "ADV" && type == 5)
        return 2;
    if (pos == "ADJ" && (type == 8 || type == 10) && first == form)
        return 3;
    if ((pos == "VERB" || pos == "AUX") && first.size() > 2 && first == gold + cp("ся"))
        return 4;
    if (pos == "NOUN" && type == 8 && first == form)
        return 5;
    return -1;
}

double Percent(long a, long b) {
    return b ? 100.0 * a / b : 0.0;
}

struct Aligned {
    int unit;  // -1: no unit covers the token exactly
    std::string gold, pos, formUtf8, goldUtf8, form;
    bool run = false;  // one of a run of tokens that the unit covers
};

void Measure(const std::vector<std::pair<std::string, std::vector<Aligned>>>& sentences,
             Figures& f) {
    for (const auto& [text, tokens] : sentences) {
        GrafAnalys(text.c_str());
        for (const Aligned& a : tokens) {
            ++f.tokens;
            if (a.unit < 0) {
                ++f.unaligned;
                ++f.confusions["unaligned  " + a.formUtf8 + " (" + a.pos + ")"];
                continue;
            }
            f.runs += a.run;
            const int n = NormolWordByNom(a.unit, 1);
            bool covered = false;
            for (int v = 0; v < n && !covered; ++v)
                covered = conllu::Folded(GetMainForm(v)) == a.gold;
            const std::string first = n > 0 ? conllu::Folded(GetMainForm(0)) : std::string();
            const int type = n > 0 ? GetType(0) : -1;
            const std::vector<int> types = conllu::TypesOfPos(a.pos);
            f.covered += covered;
            f.lemma += n > 0 && first == a.gold;
            const bool posRight =
                n > 0 && std::find(types.begin(), types.end(), type) != types.end();
            f.pos += posRight;
            if (!posRight && n > 0 && first == a.gold) {
                bool expressible = false;
                for (int v = 0; v < n && !expressible; ++v)
                    expressible = conllu::Folded(GetMainForm(v)) == a.gold &&
                                  std::find(types.begin(), types.end(), GetType(v)) != types.end();
                f.posClass += !expressible;
            }
            if (!posRight) {
                // Whether any reading of the unit has a type of the gold part
                // of speech: a wrong choice, or else a class the dictionary
                // does not give the word.
                bool choice = false;
                for (int v = 0; v < n && !choice; ++v)
                    choice = std::find(types.begin(), types.end(), GetType(v)) != types.end();
                ++f.posConfusions[a.pos + " as type " + std::to_string(type)];
                ++f.posWords[(choice ? "choice " : "class  ") + a.pos + " as type " +
                             std::to_string(type) + "  " + a.form];
                if (std::getenv("LEXAVAR_SHOW_POS") && choice && GetChosenCount(a.unit) >= 0)
                    std::printf("POS  %s as %d  %s  | %s\n", a.pos.c_str(), type,
                                a.formUtf8.c_str(), conllu::ToUtf8(text).c_str());
            }
            if (n > 0 && first == a.gold)
                continue;
            if (n > 0) {
                const int c = Convention(a.gold, a.pos, first, type, a.form);
                if (c >= 0)
                    ++f.convention[c];
            }
            if (n == 0) {
                ++f.noVariants;
                ++f.confusions["no variant  " + a.formUtf8 + " (" + a.pos + ")"];
                continue;
            }
            if (!covered) {
                ++f.notAmong;
                ++f.confusions["absent  " + a.goldUtf8 + " <- " + a.formUtf8 + " (" + a.pos +
                               "), given " + conllu::ToUtf8(first)];
                continue;
            }
            bool sameType = false;
            for (int v = 0; v < n; ++v)
                if (conllu::Folded(GetMainForm(v)) == a.gold && GetType(v) == type)
                    sameType = true;
            (sameType ? f.sameType : f.otherType) += 1;
            ++f.confusions["chosen  " + conllu::ToUtf8(first) + " for " + a.goldUtf8 + " <- " +
                           a.formUtf8 + " (" + a.pos + ")"];
        }
    }
}

std::string ReadingName(int v) {
    std::string name = conllu::ToUtf8(GetMainForm(v)) + "/" + std::to_string(GetType(v));
    if (GetProch2(v) != 0)
        name += "." + std::to_string(GetProch2(v));
    return name;
}

// The --text listing: forms whose reading in context differs from their
// commonest reading out of context.
int ListOverruled(const std::string& path, int show) {
    SetPrediction(1);
    SetDisambiguation(1);
    const int count = GrafAnalysFile(path.c_str());
    if (count < 0) {
        std::fprintf(stderr, "lexavar-disambcheck: cannot read %s\n", path.c_str());
        return 1;
    }
    // form -> chosen reading -> count; form -> reading out of context.
    std::map<std::string, std::map<std::string, long>> chosen;
    std::map<std::string, std::string> prior;
    long words = 0;
    for (int u = 0; u < count; ++u) {
        const int n = NormolWordByNom(u, 1);
        if (n <= 0 || GetChosenCount(u) <= 0)
            continue;
        ++words;
        const std::string form = conllu::Folded(GetWord(u));
        ++chosen[form][ReadingName(0)];
        if (!prior.count(form))
            prior[form] = NormolWord(GetWord(u)) > 0 ? ReadingName(0) : std::string();
    }
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [form, readings] : chosen) {
        long overruled = 0;
        std::string line;
        for (const auto& [reading, n] : readings) {
            line += "  " + reading + " " + std::to_string(n);
            if (reading != prior[form])
                overruled += n;
        }
        if (overruled > 0)
            rows.push_back(
                {overruled, conllu::ToUtf8(form) + ": out of context " + prior[form] + ";" + line});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::printf("%s: %ld words with a reading\n", path.c_str(), words);
    for (int k = 0; k < show && k < static_cast<int>(rows.size()); ++k)
        std::printf("  %6ld  %s\n", rows[k].first, rows[k].second.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = QUILLON_DISAMB_DATA;
    int show = 0;
    std::vector<std::string> files;
    std::string text;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--data" && k + 1 < argc)
            data = argv[++k];
        else if (a == "--show" && k + 1 < argc)
            show = std::atoi(argv[++k]);
        else if (a == "--text" && k + 1 < argc)
            text = argv[++k];
        else
            files.push_back(a);
    }
    if (files.empty()) {
        files.push_back(std::string(QUILLON_DISAMB_CORPUS) + "/ru_gsd-ud-dev.conllu");
        files.push_back(std::string(QUILLON_DISAMB_CORPUS) + "/ru_taiga-ud-dev.conllu");
    }
    if (!Start((data + "/main.dic").c_str(), (data + "/end.mdl").c_str(),
               (data + "/types.chn").c_str())) {
        std::fprintf(stderr, "lexavar-disambcheck: cannot read the dictionary in %s\n",
                     data.c_str());
        return 1;
    }
    std::printf("context model: %d weights\n", GetContextModel());
    if (!text.empty())
        return ListOverruled(text, show > 0 ? show : 100);
    SetPrediction(1);
    for (const std::string& path : files) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "lexavar-disambcheck: cannot read %s\n", path.c_str());
            return 1;
        }
        // Each sentence's text and its tokens aligned with the units.
        std::vector<std::pair<std::string, std::vector<Aligned>>> sentences;
        conllu::Sentence sentence;
        std::string cp;
        while (conllu::ReadSentence(in, sentence)) {
            std::string text;
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            for (const conllu::Token& t : sentence) {
                conllu::ToCp1251(t.form, cp);
                spans.push_back({text.size(), text.size() + cp.size()});
                text += cp;
                if (t.spaceAfter)
                    text += ' ';
            }
            const int count = GrafAnalys(text.c_str());
            // Unit offsets: units cover the text one after another.
            std::map<std::pair<std::size_t, std::size_t>, int> units;
            std::map<std::size_t, std::pair<std::size_t, int>> unitAt;  // start: end, unit
            std::size_t offset = 0;
            for (int u = 0; u < count; ++u) {
                const std::size_t len = std::string(GetWord(u)).size();
                units[{offset, offset + len}] = u;
                unitAt[offset] = {offset + len, u};
                offset += len;
            }
            // Tokens by their start and end, for runs of tokens one unit covers.
            std::map<std::size_t, std::size_t> tokenAt, tokenEnd;
            for (std::size_t k = 0; k < spans.size(); ++k) {
                tokenAt.emplace(spans[k].first, k);
                tokenEnd[spans[k].second] = k;
            }
            std::vector<Aligned> aligned;
            for (std::size_t k = 0; k < sentence.size(); ++k) {
                const conllu::Token& t = sentence[k];
                if (t.pos == "PUNCT")
                    continue;
                const bool whole = conllu::ToCp1251(t.form, cp);
                if (!whole || !conllu::IsCyrillicWord(cp))
                    continue;
                std::string gold;
                conllu::ToCp1251(t.lemma, gold);
                const auto it = units.find(spans[k]);
                if (it != units.end()) {
                    aligned.push_back({it->second, conllu::Folded(gold), t.pos, t.form, t.lemma,
                                       conllu::Folded(cp)});
                    continue;
                }
                // A hyphenated word that the treebank splits (я - то, повести - сказке)
                // and the segmenter keeps whole: when one unit covers exactly a run of
                // tokens, each word token of the run is compared with the unit as the
                // run's lemmas joined by hyphens, and its part of speech is the run's
                // first word's.
                auto u = unitAt.upper_bound(spans[k].first);
                int unit = -1;
                std::size_t first = 0, last = 0;
                if (u != unitAt.begin()) {
                    --u;
                    const std::size_t from = u->first, to = u->second.first;
                    const auto a = tokenAt.find(from);
                    const auto b = tokenEnd.find(to);
                    if (to >= spans[k].second && a != tokenAt.end() && b != tokenEnd.end() &&
                        b->second > a->second) {
                        unit = u->second.second;
                        first = a->second;
                        last = b->second;
                    }
                }
                if (unit < 0) {
                    aligned.push_back(
                        {-1, conllu::Folded(gold), t.pos, t.form, t.lemma, conllu::Folded(cp)});
                    continue;
                }
                std::string joined, joinedUtf8, form, formUtf8, pos, part;
                for (std::size_t q = first; q <= last; ++q) {
                    const conllu::Token& p = sentence[q];
                    formUtf8 += p.form;
                    if (p.form == "-" || p.pos == "PUNCT")
                        continue;
                    conllu::ToCp1251(p.lemma, part);
                    if (!joined.empty()) {
                        joined += '-';
                        joinedUtf8 += '-';
                    }
                    joined += part;
                    joinedUtf8 += p.lemma;
                    if (pos.empty())
                        pos = p.pos;
                }
                conllu::ToCp1251(formUtf8, form);
                aligned.push_back({unit, conllu::Folded(joined), pos, formUtf8, joinedUtf8,
                                   conllu::Folded(form), true});
            }
            sentences.push_back({text, std::move(aligned)});
        }
        const std::string name = path.substr(path.rfind('/') + 1);
        Figures off, on;
        SetDisambiguation(0);
        Measure(sentences, off);
        SetDisambiguation(1);
        Measure(sentences, on);
        SetDisambiguation(0);
        std::printf(
            "%s: %ld tokens, %ld not aligned with a unit, %ld in runs of tokens a unit "
            "covers\n",
            name.c_str(), on.tokens, on.unaligned, on.runs);
        std::printf("  %-28s %8s %8s %8s\n", "", "coverage", "lemma", "POS");
        for (const auto& [label, f] :
             {std::pair<const char*, const Figures&>{"disambiguation off", off},
              {"disambiguation on", on}})
            std::printf("  %-28s %7.2f%% %7.2f%% %7.2f%%\n", label, Percent(f.covered, f.tokens),
                        Percent(f.lemma, f.tokens), Percent(f.pos, f.tokens));
        std::printf(
            "  POS, where the dictionary classes the lemma otherwise than UD counted as "
            "agreement: off %.2f%%, on %.2f%%\n",
            Percent(off.pos + off.posClass, off.tokens), Percent(on.pos + on.posClass, on.tokens));
        const long wrong = on.tokens - on.lemma;
        std::printf("  lemma errors with disambiguation on: %ld\n", wrong);
        std::printf("    not aligned with a unit        %6ld\n", on.unaligned);
        std::printf("    no variant                     %6ld\n", on.noVariants);
        std::printf("    gold lemma not among readings  %6ld\n", on.notAmong);
        std::printf("    chose another type             %6ld\n", on.otherType);
        std::printf("    chose another normal form of the same type %ld\n", on.sameType);
        long conventions = 0;
        std::printf("  of all these, differences of lemma convention:\n");
        for (int c = 0; c < 6; ++c) {
            std::printf("    %6ld  %s\n", on.convention[c], kConventions[c]);
            conventions += on.convention[c];
        }
        std::printf("  lemma, these conventions counted as agreement: %.2f%%\n",
                    Percent(on.lemma + conventions, on.tokens));
        std::printf(
            "  lemma over the tokens aligned with a unit: %.2f%% (%.2f%% with the "
            "conventions)\n",
            Percent(on.lemma, on.tokens - on.unaligned),
            Percent(on.lemma + conventions, on.tokens - on.unaligned));
        if (show > 0) {
            std::vector<std::pair<long, std::string>> top;
            for (const auto& [what, n] : on.confusions)
                top.push_back({n, what});
            std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            for (int k = 0; k < show && k < static_cast<int>(top.size()); ++k)
                std::printf("    %5ld  %s\n", top[k].first, top[k].second.c_str());
            top.clear();
            for (const auto& [what, n] : on.posConfusions)
                top.push_back({n, what});
            std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            std::printf("  part-of-speech errors with disambiguation on:\n");
            for (int k = 0; k < show && k < static_cast<int>(top.size()); ++k)
                std::printf("    %5ld  %s\n", top[k].first, top[k].second.c_str());
            top.clear();
            for (const auto& [what, n] : on.posWords)
                top.push_back({n, what});
            std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            std::printf("  part-of-speech errors by word (form in lower case):\n");
            for (int k = 0; k < show && k < static_cast<int>(top.size()); ++k)
                std::printf("    %5ld  %s\n", top[k].first, conllu::ToUtf8(top[k].second).c_str());
        }
    }
    return 0;
}
