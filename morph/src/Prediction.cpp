// Prediction of the readings of words the dictionary lacks.
//
// A word of Cyrillic letters (hyphens allowed between its parts) without a
// dictionary variant is tried by three rules, in this order of trust; the
// first rule that yields readings decides:
//  1. A known productive prefix followed by a dictionary word of at least
//     kMinPrefixRest letters: the readings of that word, with the prefix put
//     back on every normal form and stem.
//  2. A hyphenated word whose parts are dictionary or predictable words: the
//     readings of its last part, with the parts before it put in front of the
//     normal form. Two nouns that agree in case and number both inflect
//     ("человека-паука" has the normal form "человек-паук"); otherwise the
//     first parts stay as written ("интернет-магазина", "интернет-магазин").
//  3. A known ending: the longest ending (at most kTail letters) in which
//     words of productive groups of the dictionary end. Per part of speech,
//     the group (one paradigm, one lemma code) with the most such words
//     gives the readings: the paradigm's items whose ending the word has,
//     its normal form built by the paradigm's form-0 ending, the parts of
//     speech in descending order of those counts. A part of speech whose best
//     group has fewer than a third (1/kKeepShare) of the words of the best of
//     all is left out, and so is a word shorter than kMinWord letters or an
//     ending that would leave fewer than kMinStem letters of stem.
//     Productive are common nouns, adjectives, verbs (with their participles
//     and gerunds) and adverbs; a word with a capital first letter also
//     considers first names, surnames and patronymics, and place names.
//
// Predicted variants have the dictionary variants' layout: the form code and
// lemma code of the group they were modelled on, the attributes those codes
// give, and the entry number of a dictionary entry of that group (for the
// ending rule, the first entry of the group whose stem ends the same way).
#include <algorithm>
#include <array>
#include <cstring>

#include "MorphEngine.h"

namespace lexavar {
namespace {

// Types whose words are predicted (type codes of the shipped types.chn):
// common noun, adjective, verb, adverb; for capitalised words also first
// name, surname or patronymic, and place name.
constexpr int kCommonTypes[] = {1, 5, 7, 8};
constexpr int kNameTypes[] = {3, 4, 23};
constexpr int kTypeSlots = 7;  // common types first, then name types

int TypeSlot(int type, bool capital) {
    for (int k = 0; k < 4; ++k)
        if (kCommonTypes[k] == type)
            return k;
    if (capital)
        for (int k = 0; k < 3; ++k)
            if (kNameTypes[k] == type)
                return 4 + k;
    return -1;
}

bool PredictedType(int type) {
    return TypeSlot(type, true) >= 0;
}

bool IsNounType(int type) {
    return type == 1 || type == 3 || type == 4 || type == 23;
}

// Shortest word the ending rule predicts, and the shortest stem it leaves.
// These limits and kKeepShare were tuned with lexavar-dictcheck --predict
// on treebank text.
constexpr std::size_t kMinWord = 3;
constexpr std::size_t kMinStem = 3;
// The prefix rule needs a dictionary word of at least this many letters.
constexpr std::size_t kMinPrefixRest = 3;
// A part of speech is kept when its best group has at least this share
// (1/kKeepShare) of the words of the best group of all.
constexpr std::uint32_t kKeepShare = 3;
static_assert(kMinWord >= kMinStem);

bool IsSmallCyrillic(unsigned char ch) {
    return ch >= 0xE0 || ch == 0xB8;
}

// A case-folded word that rules may predict: small Cyrillic letters, with
// single hyphens between them.
bool PredictableSpelling(std::string_view w) {
    if (w.empty() || w.front() == '-' || w.back() == '-')
        return false;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const unsigned char ch = static_cast<unsigned char>(w[k]);
        if (IsSmallCyrillic(ch))
            continue;
        if (ch != '-' || w[k + 1] == '-')
            return false;
    }
    return true;
}

std::string Cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i + 1 < utf8.size(); i += 2) {
        const unsigned cp = ((static_cast<unsigned char>(utf8[i]) & 0x1F) << 6) |
                            (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        out += static_cast<char>(cp == 0x451 ? 0xB8 : cp - 0x410 + 0xC0);
    }
    return out;
}

// Productive prefixes, longest first (Windows-1251).
const std::vector<std::string>& Prefixes() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        // Negation, degree and measure, order and time, place, number,
        // and the first parts of compounds that combine with any noun or
        // adjective. Short ones that often begin unrelated words (ре-, де-)
        // are left out.
        for (const char* p : {
                 "не",      "недо",   "без",   "бес",   "анти",   "контр", "противо", "псевдо",
                 "квази",   "сверх",  "супер", "гипер", "ультра", "архи",  "экстра",  "мега",
                 "микро",   "макро",  "мини",  "нано",  "полу",   "пере",  "пред",    "после",
                 "пост",    "пра",    "нео",   "вице",  "экс",    "меж",   "внутри",  "около",
                 "транс",   "суб",    "интер", "дис",   "само",   "много", "мало",    "все",
                 "обще",    "средне", "старо", "ново",  "одно",   "дву",   "двух",    "трех",
                 "четырех", "пяти",   "авто",  "аэро",  "био",    "вело",  "гидро",   "гео",
                 "евро",    "кино",   "мото",  "радио", "теле",   "фото",  "видео",   "электро",
                 "эко",     "полит",  "соц",   "спец",
             }) {
            v.push_back(Cp1251(p));
        }
        std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }();
    return list;
}

// The last j bytes of s as a key: the last byte highest, then backwards.
std::uint64_t TailKey(std::string_view s, int j) {
    std::uint64_t key = 0;
    for (int i = 0; i < j; ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[s.size() - 1 - i]))
               << (56 - 8 * i);
    return key;
}

constexpr std::uint32_t kGroupBits = 24;
constexpr std::uint64_t kGroupMask = (std::uint64_t{1} << kGroupBits) - 1;

// Stable sort of (key, entry) pairs by the given bytes of the key, least
// significant first.
void RadixSort(std::vector<std::pair<std::uint64_t, std::uint32_t>>& v,
               const std::vector<int>& bytes) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tmp(v.size());
    for (int b : bytes) {
        std::array<std::size_t, 257> count{};
        for (const auto& x : v)
            ++count[((x.first >> (8 * b)) & 0xFF) + 1];
        for (int k = 0; k < 256; ++k)
            count[k + 1] += count[k];
        for (const auto& x : v)
            tmp[count[(x.first >> (8 * b)) & 0xFF]++] = x;
        v.swap(tmp);
    }
}

}  // namespace

void MorphEngine::BuildPrediction() {
    groups_.clear();
    groupsByParadigm_.clear();
    paradigmGroupBegin_.assign(paradigms_.size() + 1, 0);
    for (TailTable& t : tails_)
        t = TailTable{};
    // Groups of the entries of predicted types, in line order of their first
    // entry; per paradigm the few lemma codes it is used with.
    std::vector<std::vector<std::pair<CodeKey, std::uint32_t>>> byParadigm(paradigms_.size());
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::vector<std::uint32_t> entryGroup(entries_.size(), kNone);
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const DictEntry& entry = entries_[e];
        if (!entry.wellFormed || entry.paradigm < 0 ||
            static_cast<std::size_t>(entry.paradigm) >= paradigms_.size() ||
            entry.stem.size() > kMaxWord)
            continue;
        const Paradigm& paradigm = paradigms_[entry.paradigm];
        if (paradigm.items.empty())
            continue;
        auto& list = byParadigm[entry.paradigm];
        std::uint32_t g = kNone;
        for (const auto& [key, group] : list)
            if (key == entry.lemmaKey)
                g = group;
        if (g == kNone) {
            if (groups_.size() >= kGroupMask)
                continue;
            PredictionGroup group;
            group.paradigm = static_cast<std::uint32_t>(entry.paradigm);
            group.lemmaKey = entry.lemmaKey;
            std::memcpy(group.lemmaCode, entry.lemmaCode, 3);
            group.type = Attributes(paradigm.items[0].formKey, entry.lemmaKey)[0];
            group.firstEntry = static_cast<std::uint32_t>(e);
            g = static_cast<std::uint32_t>(groups_.size());
            groups_.push_back(group);
            list.push_back({entry.lemmaKey, g});
        }
        if (!PredictedType(groups_[g].type))
            continue;
        ++groups_[g].entries;
        entryGroup[e] = g;
    }
    for (std::size_t p = 0; p < paradigms_.size(); ++p) {
        paradigmGroupBegin_[p] = static_cast<std::uint32_t>(groupsByParadigm_.size());
        for (const auto& [key, group] : byParadigm[p])
            if (groups_[group].entries > 0)
                groupsByParadigm_.push_back(group);
    }
    paradigmGroupBegin_[paradigms_.size()] = static_cast<std::uint32_t>(groupsByParadigm_.size());

    // Per tail length: the distinct (tail, group) keys with their number of
    // entries and the first of them.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs;
    pairs.reserve(entries_.size());
    for (int j = 1; j <= kTail; ++j) {
        pairs.clear();
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            const std::string& stem = entries_[e].stem;
            if (entryGroup[e] == kNone || stem.size() < static_cast<std::size_t>(j))
                continue;
            pairs.push_back({TailKey(stem, j) | entryGroup[e], static_cast<std::uint32_t>(e)});
        }
        std::vector<int> bytes = {0, 1, 2};
        for (int i = j - 1; i >= 0; --i)
            bytes.push_back(7 - i);
        RadixSort(pairs, bytes);
        TailTable& t = tails_[j - 1];
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            if (k > 0 && pairs[k - 1].first == pairs[k].first) {
                ++t.counts.back();
                continue;
            }
            t.keys.push_back(pairs[k].first);
            t.counts.push_back(1);
            t.entries.push_back(pairs[k].second);
        }
    }
}

bool MorphEngine::FindCandidates(std::string_view w, bool capital,
                                 std::vector<Candidate>& out) const {
    out.clear();
    const std::size_t n = w.size();
    if (n < kMinWord || groups_.empty())
        return false;
    const std::size_t maxEnding = n - kMinStem;
    for (std::size_t k = std::min<std::size_t>(kTail, n); k >= 1; --k) {
        // Endings shorter than the tail: the rest of the tail ends the stem.
        for (std::size_t L = 0; L < k && L <= maxEnding; ++L) {
            const std::string_view e = w.substr(n - L);
            const int id = EndingId(e, HashBytes(e));
            if (id < 0)
                continue;
            const int j = static_cast<int>(k - L);
            const std::uint64_t tail = TailKey(w.substr(0, n - L), j);
            const TailTable& t = tails_[j - 1];
            auto it = std::lower_bound(t.keys.begin(), t.keys.end(), tail);
            for (; it != t.keys.end() && (*it & ~kGroupMask) == tail; ++it) {
                const std::uint32_t g = static_cast<std::uint32_t>(*it & kGroupMask);
                const PredictionGroup& group = groups_[g];
                if (TypeSlot(group.type, capital) < 0 || !HasEnding(id, group.paradigm))
                    continue;
                const std::size_t at = it - t.keys.begin();
                out.push_back({g, static_cast<int>(L), id, t.counts[at], t.entries[at]});
            }
        }
        // Endings as long as the tail or longer: every entry of a group whose
        // paradigm has the ending ends that way.
        const std::size_t longest = k == kTail ? std::min(longestEnding_, maxEnding) : k;
        for (std::size_t L = k; L <= longest && L <= maxEnding; ++L) {
            const std::string_view e = w.substr(n - L);
            const int id = EndingId(e, HashBytes(e));
            if (id < 0)
                continue;
            for (std::uint32_t q = endingListBegin_[id]; q < endingListBegin_[id + 1]; ++q) {
                const std::uint32_t p = endingLists_[q].paradigm;
                for (std::uint32_t r = paradigmGroupBegin_[p]; r < paradigmGroupBegin_[p + 1];
                     ++r) {
                    const PredictionGroup& group = groups_[groupsByParadigm_[r]];
                    if (TypeSlot(group.type, capital) < 0)
                        continue;
                    out.push_back({groupsByParadigm_[r], static_cast<int>(L), id, group.entries,
                                   group.firstEntry});
                }
            }
        }
        if (!out.empty())
            return true;
    }
    return false;
}

int MorphEngine::PredictByEnding(std::string_view w, bool capital, int unitIndex, int unitType,
                                 int added) {
    if (!FindCandidates(w, capital, candidates_))
        return 0;
    // The best candidate of each part of speech (the first of equals).
    int best[kTypeSlots];
    std::fill(std::begin(best), std::end(best), -1);
    std::uint32_t top = 0;
    for (std::size_t c = 0; c < candidates_.size(); ++c) {
        const int slot = TypeSlot(groups_[candidates_[c].group].type, capital);
        if (best[slot] < 0 || candidates_[c].count > candidates_[best[slot]].count)
            best[slot] = static_cast<int>(c);
        top = std::max(top, candidates_[c].count);
    }
    std::vector<int> chosen;
    for (int b : best)
        if (b >= 0 && candidates_[b].count * kKeepShare >= top)
            chosen.push_back(b);
    std::stable_sort(chosen.begin(), chosen.end(),
                     [this](int a, int b) { return candidates_[a].count > candidates_[b].count; });
    const int start = added;
    for (int c : chosen) {
        const Candidate& cand = candidates_[c];
        const PredictionGroup& group = groups_[cand.group];
        const std::string_view stem = w.substr(0, w.size() - cand.endingLength);
        const std::string_view ending = w.substr(stem.size());
        std::string_view normalEnding;
        const int m = FindEnding(static_cast<int>(group.paradigm), cand.endingId, normalEnding);
        if (m < 0 || stem.size() + normalEnding.size() > kMaxWord)
            continue;
        const auto& items = paradigms_[group.paradigm].items;
        for (std::size_t j = m; j < items.size() && items[j].ending == ending; ++j) {
            MorphVariant& v = variants_.emplace_back();
            v.word.assign(w);
            v.unitType = unitType;
            v.number = added;
            v.unitIndex = unitIndex;
            v.entry = static_cast<int>(cand.entry);
            std::memcpy(v.formCode, items[j].formCode, 3);
            std::memcpy(v.lemmaCode, group.lemmaCode, 3);
            v.normalForm.assign(stem);
            v.normalForm.append(normalEnding);
            v.predicted = true;
            v.ownStem.assign(stem);
            std::memcpy(v.slots, Attributes(items[j].formKey, group.lemmaKey), sizeof v.slots);
            ++added;
        }
    }
    return added - start;
}

int MorphEngine::PredictByPrefix(std::string_view w, bool capital, int unitIndex, int unitType,
                                 int added) {
    const std::size_t before = variants_.size();
    for (const std::string& prefix : Prefixes()) {
        if (w.size() < prefix.size() + kMinPrefixRest || w.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = w.substr(prefix.size());
        if (rest.find('-') != std::string_view::npos)
            continue;
        AnalyseFolded(rest, unitIndex, unitType, added);
        std::size_t kept = before;
        for (std::size_t k = before; k < variants_.size(); ++k) {
            MorphVariant& v = variants_[k];
            if (TypeSlot(v.slots[0], capital) < 0 || prefix.size() + v.normalForm.size() > kMaxWord)
                continue;
            MorphVariant& out = variants_[kept];
            if (kept != k)
                out = std::move(v);
            out.word.assign(w);
            out.number = added + static_cast<int>(kept - before);
            out.normalForm.insert(0, prefix);
            out.ownStem.assign(prefix);
            out.ownStem.append(out.stem);
            out.predicted = true;
            ++kept;
        }
        variants_.resize(kept);
        if (kept > before)
            return static_cast<int>(kept - before);
    }
    return 0;
}

bool MorphEngine::Predictable(std::string_view w, bool capital, int depth) {
    const std::size_t before = variants_.size();
    const int found = AnalyseFolded(w, 0, 2, 0);
    variants_.resize(before);
    if (found > 0)
        return true;
    if (depth > 1)
        return false;
    std::vector<Candidate> scratch;
    return FindCandidates(w, capital, scratch);
}

int MorphEngine::PredictHyphenated(std::string_view w, std::string_view original, int unitIndex,
                                   int unitType, int added, int depth) {
    const std::size_t cut = w.rfind('-');
    if (cut == std::string_view::npos || depth > 0)
        return 0;
    const std::string_view head = w.substr(0, cut), last = w.substr(cut + 1);
    auto capitalAt = [&](std::size_t k) {
        const unsigned char ch = static_cast<unsigned char>(original[k]);
        return (ch >= 0xC0 && ch <= 0xDF) || ch == 0xA8;
    };
    for (std::size_t from = 0; from < cut;) {
        const std::size_t to = std::min(w.find('-', from), cut);
        if (!Predictable(w.substr(from, to - from), capitalAt(from), depth + 1))
            return 0;
        from = to + 1;
    }
    const std::size_t before = variants_.size();
    int got = AnalyseFolded(last, unitIndex, unitType, added);
    if (got == 0)
        got = Predict(last, capitalAt(cut + 1), unitIndex, unitType, added, depth + 1);
    if (got == 0)
        return 0;
    // Readings of a single first part, for the agreement of two nouns.
    struct Head {
        std::string normalForm;
        short number, kase;
    };
    std::vector<Head> heads;
    if (head.find('-') == std::string_view::npos) {
        const std::size_t at = variants_.size();
        AnalyseFolded(head, unitIndex, unitType, 0);
        for (std::size_t k = at; k < variants_.size(); ++k)
            if (IsNounType(variants_[k].slots[0]))
                heads.push_back(
                    {variants_[k].normalForm, variants_[k].slots[2], variants_[k].slots[3]});
        variants_.resize(at);
    }
    std::size_t kept = before;
    for (std::size_t k = before; k < variants_.size(); ++k) {
        MorphVariant& v = variants_[k];
        std::string_view front = head;
        if (IsNounType(v.slots[0]) && v.slots[3] != 0)
            for (const Head& h : heads)
                if (h.number == v.slots[2] && h.kase == v.slots[3]) {
                    front = h.normalForm;
                    break;
                }
        if (front.size() + 1 + v.normalForm.size() > kMaxWord)
            continue;
        MorphVariant& out = variants_[kept];
        if (kept != k)
            out = std::move(v);
        const std::string stem(out.Stem());
        out.word.assign(w);
        out.number = added + static_cast<int>(kept - before);
        out.normalForm.insert(0, 1, '-');
        out.normalForm.insert(0, front);
        out.ownStem.assign(head);
        out.ownStem += '-';
        out.ownStem += stem;
        out.predicted = true;
        ++kept;
    }
    variants_.resize(kept);
    return static_cast<int>(kept - before);
}

int MorphEngine::Predict(std::string_view w, bool capital, int unitIndex, int unitType, int added,
                         int depth) {
    if (!PredictableSpelling(w))
        return 0;
    if (int got = PredictByPrefix(w, capital, unitIndex, unitType, added))
        return got;
    if (w.find('-') != std::string_view::npos) {
        // The original spelling is needed for the capitals of the parts; the
        // folded word stands in for a part's own analysis.
        if (int got = PredictHyphenated(w, original_, unitIndex, unitType, added, depth))
            return got;
    }
    return PredictByEnding(w, capital, unitIndex, unitType, added);
}

}  // namespace lexavar
