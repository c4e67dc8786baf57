// Prediction of the readings of words the dictionary lacks.
//
// A word of Cyrillic letters (hyphens allowed between its parts) without a
// dictionary variant is tried by three rules, in this order of trust; the
// first rule that yields readings decides:
//  1. Known productive prefixes (up to kMaxPrefixes of them) followed by a
//     dictionary word of at least kMinPrefixRest letters: the readings of
//     that word, with the prefixes put back on every normal form and stem.
//  2. A hyphenated word whose parts are dictionary or predictable words.
//     A particle after the hyphen (-то, -ка, -таки, -де, -тка) keeps its
//     place behind the normal form of the word before it ("ей-то",
//     "она-то"); «по-» with an adjective's dative singular or a word in
//     -ски, -цки or -ьи is an adverb, its own normal form ("по-западному").
//     Otherwise the readings of its last part, with the parts before it put
//     in front of the normal form. A single first part that inflects like
//     the last one takes its normal form too: nouns in the same case and
//     number ("человека-паука", "человек-паук"), verbs in the same form
//     ("бегает-прыгает", "бегать-прыгать"), adjectives in the same form,
//     case, number and gender; of several such readings, one of the same
//     gender, then a common noun, is preferred ("лесам-колдунам",
//     "лес-колдун"). Otherwise the first parts stay as written
//     ("интернет-магазина", "интернет-магазин"). A last part in small
//     letters gives its name readings last ("человек-гора").
//     A superlative of a word beginning with «наи» has its own superlative
//     as normal form ("наикрутейшего", "наикрутейший"), as the dictionary's
//     words with «наи» do.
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
// At most this many prefixes stand before the dictionary word.
constexpr int kMaxPrefixes = 3;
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

void Dictionary::BuildPrediction() {
    AnalysisState st;  // the attribute cache
    // Per paradigm the superlative item that makes the normal form of a
    // superlative word: masculine (or no gender) singular nominative, of
    // the standard spelling, first in the source's order.
    superlativeItem_.assign(paradigms_.size(), -1);
    for (std::size_t p = 0; p < paradigms_.size(); ++p) {
        const auto& items = paradigms_[p].items;
        std::uint64_t bestRank = ~std::uint64_t{0};
        for (std::size_t j = 0; j < items.size(); ++j) {
            const short* a = Attributes(st, items[j].formKey, items[j].formKey);
            if (a[5] != 4 || a[3] != 1 || a[2] != 1 || a[1] > 1)
                continue;
            const std::uint64_t rank =
                (std::uint64_t{a[13] >= 6} << 32) | static_cast<std::uint32_t>(items[j].formNumber);
            if (rank < bestRank) {
                bestRank = rank;
                superlativeItem_[p] = static_cast<int>(j);
            }
        }
    }
    // The first adverb in «по-» (по-новому): the model of predicted ones.
    adverbEntry_ = -1;
    static const std::string poHyphen = Cp1251("по-");
    for (std::size_t e = 0; e < entries_.size() && adverbEntry_ < 0; ++e) {
        const DictEntry& entry = entries_[e];
        if (!entry.wellFormed || entry.paradigm < 0 ||
            static_cast<std::size_t>(entry.paradigm) >= paradigms_.size() ||
            entry.stem.compare(0, poHyphen.size(), poHyphen) != 0)
            continue;
        const auto& items = paradigms_[entry.paradigm].items;
        for (std::size_t j = 0; j < items.size(); ++j)
            if (items[j].formNumber == 0 &&
                Attributes(st, items[j].formKey, entry.lemmaKey)[0] == 8) {
                adverbEntry_ = static_cast<int>(e);
                adverbItem_ = j;
                break;
            }
    }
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
            group.type = Attributes(st, paradigm.items[0].formKey, entry.lemmaKey)[0];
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

bool Dictionary::FindCandidates(std::string_view w, bool capital,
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

int Dictionary::PredictByEnding(AnalysisState& st, std::string_view w, bool capital, int unitIndex,
                                int unitType, int added) const {
    if (!FindCandidates(w, capital, st.candidates))
        return 0;
    // The best candidate of each part of speech (the first of equals).
    int best[kTypeSlots];
    std::fill(std::begin(best), std::end(best), -1);
    std::uint32_t top = 0;
    for (std::size_t c = 0; c < st.candidates.size(); ++c) {
        const int slot = TypeSlot(groups_[st.candidates[c].group].type, capital);
        if (best[slot] < 0 || st.candidates[c].count > st.candidates[best[slot]].count)
            best[slot] = static_cast<int>(c);
        top = std::max(top, st.candidates[c].count);
    }
    std::vector<int> chosen;
    for (int b : best)
        if (b >= 0 && st.candidates[b].count * kKeepShare >= top)
            chosen.push_back(b);
    std::stable_sort(chosen.begin(), chosen.end(), [&st](int a, int b) {
        return st.candidates[a].count > st.candidates[b].count;
    });
    const int start = added;
    for (int c : chosen) {
        const Candidate& cand = st.candidates[c];
        const PredictionGroup& group = groups_[cand.group];
        const std::string_view stem = w.substr(0, w.size() - cand.endingLength);
        const std::string_view ending = w.substr(stem.size());
        std::string_view normalEnding;
        const int m = FindEnding(static_cast<int>(group.paradigm), cand.endingId, normalEnding);
        if (m < 0 || stem.size() + normalEnding.size() > kMaxWord)
            continue;
        const auto& items = paradigms_[group.paradigm].items;
        for (std::size_t j = m; j < items.size() && items[j].ending == ending; ++j) {
            const ParadigmItem& item = items[j];
            const std::string_view ownEnding = SuperlativeEnding(
                st, w, group.paradigm, j, NormalEnding(paradigms_[group.paradigm], j));
            if (stem.size() + ownEnding.size() > kMaxWord)
                continue;
            const bool ownCode = item.lemmaKey != kNoCode;
            MorphVariant& v = st.variants.emplace_back();
            v.word.assign(w);
            v.unitType = unitType;
            v.number = added;
            v.unitIndex = unitIndex;
            v.entry = static_cast<int>(cand.entry);
            std::memcpy(v.formCode, item.formCode, 3);
            std::memcpy(v.lemmaCode, ownCode ? item.lemmaCode : group.lemmaCode, 3);
            v.normalForm.assign(stem);
            v.normalForm.append(ownEnding);
            v.predicted = true;
            v.ownStem.assign(stem);
            std::memcpy(v.slots,
                        Attributes(st, item.formKey, ownCode ? item.lemmaKey : group.lemmaKey),
                        sizeof v.slots);
            ++added;
        }
    }
    return added - start;
}

std::string_view Dictionary::SuperlativeEnding(AnalysisState& st, std::string_view w,
                                               std::uint32_t p, std::size_t j,
                                               std::string_view normalEnding) const {
    static const std::string nai = Cp1251("наи");
    const int s = superlativeItem_[p];
    if (s < 0 || w.compare(0, nai.size(), nai) != 0)
        return normalEnding;
    const ParadigmItem& item = paradigms_[p].items[j];
    if (Attributes(st, item.formKey, item.formKey)[5] != 4)
        return normalEnding;
    return paradigms_[p].items[s].ending;
}

int Dictionary::PredictByPrefix(AnalysisState& st, std::string_view w, bool capital, int unitIndex,
                                int unitType, int added, int chain) const {
    const std::size_t before = st.variants.size();
    for (const std::string& prefix : Prefixes()) {
        if (w.size() < prefix.size() + kMinPrefixRest || w.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = w.substr(prefix.size());
        if (rest.find('-') != std::string_view::npos)
            continue;
        // Prefixes stack (квазипсевдонаистарейшего: квази-, псевдо-, then the
        // dictionary word наистарейшего).
        if (AnalyseFolded(st, rest, unitIndex, unitType, added) == 0 && chain + 1 < kMaxPrefixes)
            PredictByPrefix(st, rest, capital, unitIndex, unitType, added, chain + 1);
        std::size_t kept = before;
        for (std::size_t k = before; k < st.variants.size(); ++k) {
            MorphVariant& v = st.variants[k];
            if (TypeSlot(v.slots[0], capital) < 0 || prefix.size() + v.normalForm.size() > kMaxWord)
                continue;
            MorphVariant& out = st.variants[kept];
            if (kept != k)
                out = std::move(v);
            out.word.assign(w);
            out.number = added + static_cast<int>(kept - before);
            out.normalForm.insert(0, prefix);
            out.ownStem.insert(0, prefix);
            if (!out.predicted)
                out.ownStem.append(out.stem);
            out.predicted = true;
            ++kept;
        }
        st.variants.resize(kept);
        if (kept > before)
            return static_cast<int>(kept - before);
    }
    return 0;
}

bool Dictionary::Predictable(AnalysisState& st, std::string_view w, bool capital, int depth) const {
    const std::size_t before = st.variants.size();
    const int found = AnalyseFolded(st, w, 0, 2, 0);
    st.variants.resize(before);
    if (found > 0)
        return true;
    if (depth > 1)
        return false;
    std::vector<Candidate> scratch;
    return FindCandidates(w, capital, scratch);
}

namespace {

// Particles written after a hyphen: ей-то, скажи-ка, он-де.
bool IsHyphenParticle(std::string_view part) {
    static const std::vector<std::string> particles = {Cp1251("то"), Cp1251("ка"), Cp1251("таки"),
                                                       Cp1251("де"), Cp1251("тка")};
    for (const std::string& p : particles)
        if (part == p)
            return true;
    return false;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether head reading h inflects like reading v of the last part, so that
// the first part takes its normal form too: nouns (of any noun type) in the
// same case and number (человека-паука), verbs in the same form, tense,
// person and number (бегает-прыгает), adjectives in the same form, case,
// number and gender. 0 when it does not; otherwise higher for the closer
// match (the same gender, a common noun before a name).
int Agreement(const short* h, const short* v) {
    const bool nouns = IsNounType(h[0]) && IsNounType(v[0]);
    if (!nouns && (h[0] != v[0] || (h[0] != 5 && h[0] != 7)))
        return 0;
    if (h[2] != v[2])
        return 0;
    if (nouns || h[0] == 5) {
        if (v[3] == 0 || h[3] != v[3])
            return 0;
    }
    if (h[0] == 5 && (h[5] != v[5] || h[1] != v[1]))
        return 0;
    if (h[0] == 7 && (v[7] == 0 || h[6] != v[6] || h[7] != v[7] || h[8] != v[8]))
        return 0;
    int score = 1;
    if (h[1] != 0 && h[1] == v[1])
        score += 2;
    if (h[0] == 1)
        score += 1;
    return score;
}

}  // namespace

// A hyphenated word: a particle after the hyphen, «по-» with an adjective's
// dative, or parts that inflect together or not (see the header comment).
int Dictionary::PredictHyphenated(AnalysisState& st, std::string_view w, std::string_view original,
                                  int unitIndex, int unitType, int added, int depth) const {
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
        if (!Predictable(st, w.substr(from, to - from), capitalAt(from), depth + 1))
            return 0;
        from = to + 1;
    }
    const std::size_t before = st.variants.size();
    const bool singleHead = head.find('-') == std::string_view::npos;

    // A particle: the readings of the word before it, the particle kept on
    // the normal form (ей-то: она-то).
    if (singleHead && IsHyphenParticle(last)) {
        if (AnalyseFolded(st, head, unitIndex, unitType, added) == 0)
            Predict(st, head, capitalAt(0), unitIndex, unitType, added, depth + 1);
        for (std::size_t k = before; k < st.variants.size(); ++k) {
            MorphVariant& v = st.variants[k];
            const std::string stem(v.Stem());
            v.word.assign(w);
            v.normalForm += '-';
            v.normalForm.append(last);
            v.ownStem = stem;
            v.predicted = true;
        }
        std::size_t kept = before;
        for (std::size_t k = before; k < st.variants.size(); ++k)
            if (st.variants[k].normalForm.size() <= kMaxWord) {
                if (kept != k)
                    st.variants[kept] = std::move(st.variants[k]);
                st.variants[kept].number = added + static_cast<int>(kept - before);
                ++kept;
            }
        st.variants.resize(kept);
        return static_cast<int>(kept - before);
    }

    int got = AnalyseFolded(st, last, unitIndex, unitType, added);
    if (got == 0)
        got = Predict(st, last, capitalAt(cut + 1), unitIndex, unitType, added, depth + 1);
    if (got == 0)
        return 0;

    // «по-» with the dative singular of an adjective, or a word in -ски,
    // -цки or -ьи: an adverb, its own normal form (по-западному, по-японски,
    // по-волчьи), modelled on the dictionary's first adverb in «по-».
    static const std::string po = Cp1251("по");
    if (head == po && adverbEntry_ >= 0) {
        bool adverb = EndsWith(last, Cp1251("ски")) || EndsWith(last, Cp1251("цки")) ||
                      EndsWith(last, Cp1251("ьи"));
        for (std::size_t k = before; k < st.variants.size() && !adverb; ++k) {
            const short* a = st.variants[k].slots;
            adverb = a[0] == 5 && a[3] == 3 && a[2] == 1 && a[5] == 1;
        }
        if (adverb) {
            st.variants.resize(before);
            const DictEntry& entry = entries_[adverbEntry_];
            const ParadigmItem& item = paradigms_[entry.paradigm].items[adverbItem_];
            MorphVariant& v = st.variants.emplace_back();
            v.word.assign(w);
            v.unitType = unitType;
            v.number = added;
            v.unitIndex = unitIndex;
            v.entry = adverbEntry_;
            std::memcpy(v.formCode, item.formCode, 3);
            std::memcpy(v.lemmaCode, entry.lemmaCode, 3);
            v.normalForm.assign(w);
            v.predicted = true;
            v.ownStem.assign(w);
            std::memcpy(v.slots, Attributes(st, item.formKey, entry.lemmaKey), sizeof v.slots);
            return 1;
        }
    }

    // Readings of a single first part, for the parts that inflect together.
    struct Head {
        std::string normalForm;
        short slots[kSlots];
    };
    std::vector<Head> heads;
    if (singleHead) {
        const std::size_t at = st.variants.size();
        AnalyseFolded(st, head, unitIndex, unitType, 0);
        for (std::size_t k = at; k < st.variants.size(); ++k) {
            Head& h = heads.emplace_back();
            h.normalForm = st.variants[k].normalForm;
            std::memcpy(h.slots, st.variants[k].slots, sizeof h.slots);
        }
        st.variants.resize(at);
    }
    std::size_t kept = before;
    for (std::size_t k = before; k < st.variants.size(); ++k) {
        MorphVariant& v = st.variants[k];
        std::string_view front = head;
        int best = 0;
        for (const Head& h : heads)
            if (const int score = Agreement(h.slots, v.slots); score > best) {
                best = score;
                front = h.normalForm;
            }
        if (front.size() + 1 + v.normalForm.size() > kMaxWord)
            continue;
        MorphVariant& out = st.variants[kept];
        if (kept != k)
            out = std::move(v);
        const std::string stem(out.Stem());
        out.word.assign(w);
        out.normalForm.insert(0, 1, '-');
        out.normalForm.insert(0, front);
        out.ownStem.assign(head);
        out.ownStem += '-';
        out.ownStem += stem;
        out.predicted = true;
        ++kept;
    }
    st.variants.resize(kept);
    // A last part written in small letters is a common word first: its
    // readings as a name follow (человек-гора: гора before the name Гор).
    if (!capitalAt(cut + 1))
        std::stable_partition(st.variants.begin() + before, st.variants.end(),
                              [](const MorphVariant& v) {
                                  return v.slots[0] != 3 && v.slots[0] != 4 && v.slots[0] != 23;
                              });
    for (std::size_t k = before; k < st.variants.size(); ++k)
        st.variants[k].number = added + static_cast<int>(k - before);
    return static_cast<int>(kept - before);
}

int Dictionary::Predict(AnalysisState& st, std::string_view w, bool capital, int unitIndex,
                        int unitType, int added, int depth) const {
    if (!PredictableSpelling(w))
        return 0;
    if (int got = PredictByPrefix(st, w, capital, unitIndex, unitType, added))
        return got;
    if (w.find('-') != std::string_view::npos) {
        // The original spelling is needed for the capitals of the parts; the
        // folded word stands in for a part's own analysis.
        if (int got = PredictHyphenated(st, w, st.original, unitIndex, unitType, added, depth))
            return got;
    }
    return PredictByEnding(st, w, capital, unitIndex, unitType, added);
}

}  // namespace lexavar
