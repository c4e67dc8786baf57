/*
 * Loads a morphological dictionary from three line-based files (types, paradigms and dictionary
 * entries), rewrites some paradigms, builds lookup indexes and analyses words against them. Text
 * goes through ReadLines and the line parsers into a Dictionary, whose constructor runs two repair
 * passes and then the index builders in a fixed order. AnalyseWord folds the case of a word,
 * AnalyseFolded walks the stem trie along it, and at each stem it matches the rest of the word
 * through the ending hash table and per-paradigm lists, appending MorphVariant records to an
 * AnalysisState. The types table is process-wide: it is loaded once under a mutex and copied into
 * each Dictionary, and DecodeAttributes turns its code pairs into numeric slots that each state
 * caches. MorphEngine pairs a shared const Dictionary with its own state, which is stamped with a
 * generation number.
 */
#include "MorphEngine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace lexavar {
namespace {

// Generations are unique across engines, so that a copy made from a released
// engine is never taken for a copy of its successor.
std::uint64_t NextGeneration() {
    // The static atomic counter is shared by every engine and thread; pre-increment makes the
    // first generation 1, so zero is never issued.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The bytes of a token up to its first NUL, at most two of them.
void CopyCode(std::string_view token, char out[3]) {
    // All three bytes are cleared first, so the result is NUL-terminated for an empty token, and
    // out[2] stays NUL because at most two bytes are copied.
    out[0] = out[1] = out[2] = '\0';
    for (std::size_t k = 0; k < token.size() && k < 2 && token[k] != '\0'; ++k)
        out[k] = token[k];
}

}  // namespace

// Packs up to two bytes into a key, the first in the low byte and the second shifted by 8, so "ab"
// gives 'a' | ('b' << 8) and an empty code gives 0. Three or more bytes before a NUL give kNoCode.
CodeKey MakeCodeKey(std::string_view code) {
    // Cutting at the first NUL lets a fixed char[3] buffer, or any longer view, be passed in and
    // still yield the code's own bytes.
    std::size_t n = code.find('\0');
    if (n == std::string_view::npos)
        n = code.size();
    if (n > 2)
        return kNoCode;
    CodeKey k = 0;
    if (n > 0)
        k |= static_cast<unsigned char>(code[0]);
    if (n > 1)
        k |= static_cast<CodeKey>(static_cast<unsigned char>(code[1])) << 8;
    return k;
}

// Reads an optional sign and then the leading decimal digits, stopping at the first other byte; no
// digits give 0, and trailing text is ignored.
int ParseNumber(std::string_view t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // The accumulator saturates at INT_MAX + 1, so it can never overflow long long. After
        // negation that value is exactly INT_MIN: "-2147483648" returns INT_MIN, while
        // "2147483648" and "99999999999" are clamped to INT_MAX.
        if (v > INT_MAX)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool ReadLines(const char* path, std::vector<std::string>& lines) {
    // Cleared first, so every false return leaves the vector empty.
    lines.clear();
    const long long size = RegularFileSize(path);
    // A negative result from RegularFileSize, or a size above kMaxDataFile, is refused before the
    // file is opened.
    if (size < 0 || size > kMaxDataFile)
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::string data;
    char chunk[1 << 16];
    bool failed = false;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        // The limit is checked again while reading, because the file may have grown since its size
        // was taken.
        if (data.size() + got > static_cast<std::size_t>(kMaxDataFile)) {
            failed = true;  // grew past the limit while being read
            break;
        }
        data.append(chunk, got);
        // A short read means end of file or an error, and ferror tells the two apart; a full chunk
        // always leads to another read.
        if (got < sizeof chunk) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed)
        return false;
    // Splits on LF. A CR is dropped only before an LF, empty lines in the middle are kept, and a
    // trailing LF adds no empty last line. For example "a\r\nb\n" gives "a" and "b".
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t lf = data.find('\n', pos);
        const bool last = lf == std::string::npos;
        std::size_t end = last ? data.size() : lf;
        std::size_t cut = end;
        // The cut > pos guard keeps an empty line from looking back at the previous line's LF.
        if (!last && cut > pos && data[cut - 1] == '\r')
            --cut;
        std::string_view line(data.data() + pos, cut - pos);
        // Each line is cut at its first NUL, so the later parsers never see embedded NULs.
        std::size_t nul = line.find('\0');
        if (nul != std::string_view::npos)
            line = line.substr(0, nul);
        lines.emplace_back(line);
        pos = last ? data.size() : lf + 1;
    }
    return true;
}

// ---------------------------------------------------------------- types table

void TypesTable::Clear() {
    // The head and tail arrays keep their size; -1 in them means that no entry has that key.
    entries_.clear();
    next_.clear();
    std::fill(head_.begin(), head_.end(), -1);
    std::fill(tail_.begin(), tail_.end(), -1);
}

// Entries keep insertion order. Each key has a singly linked list through next_, whose tail
// pointer makes appending constant-time and keeps each list in table order, which DecodeAttributes
// relies on.
void TypesTable::Add(const TypeEntry& entry) {
    const int k = static_cast<int>(entries_.size());
    entries_.push_back(entry);
    next_.push_back(-1);
    // An entry whose key is kNoCode or above is stored but linked nowhere: First never finds it,
    // but it still shows up to scans by index through count() and entry().
    if (entry.key >= kNoCode)
        return;
    if (tail_[entry.key] < 0)
        head_[entry.key] = k;
    else
        next_[tail_[entry.key]] = k;
    tail_[entry.key] = k;
}

int TypesTable::First(CodeKey key) const {
    // Returns -1 for a key outside the arrays as well as for a key that has no entry.
    return key < kNoCode ? head_[key] : -1;
}

TypesTable& ProcessTypes() {
    // A function-local static, so every Dictionary in the process shares one table; the
    // constructor touches it only while holding ProcessTypesMutex.
    static TypesTable table;
    return table;
}

std::mutex& ProcessTypesMutex() {
    static std::mutex mutex;
    return mutex;
}

// The code is the text before the first blank and may be at most two bytes long. The attributes
// are the text after the first 'x' of the line, or the whole line if there is none. For example
// "ab x0123" gives code "ab" and attributes "0123".
TypeEntry ParseTypeLine(std::string_view line) {
    TypeEntry e;
    const std::size_t x = line.find('x');
    const std::string_view attributes = x == std::string_view::npos ? line : line.substr(x + 1);
    const std::size_t blank = line.find(' ');
    // A line with no blank, a code longer than two bytes, or attributes longer than 19 bytes
    // yields a default TypeEntry. The 19-byte limit keeps the attributes plus a terminator within
    // the 20-byte buffer that DecodeAttributes copies them into.
    if (blank == std::string_view::npos || blank > 2 || attributes.size() > 19)
        return e;
    CopyCode(line.substr(0, blank), e.code);
    if (!attributes.empty())
        std::memcpy(e.attributes, attributes.data(), attributes.size());
    e.key = MakeCodeKey(line.substr(0, blank));
    return e;
}

bool LoadTypes(const char* path, TypesTable& types) {
    std::vector<std::string> lines;
    // If the read fails, the table is left as it was.
    if (!ReadLines(path, lines))
        return false;
    types.Clear();
    // Every line adds one entry, malformed lines as a default TypeEntry, so entry indexes follow
    // line order.
    for (const std::string& line : lines)
        types.Add(ParseTypeLine(line));
    return true;
}

// Builds the slots of a form code f combined with a lemma code l. The entries of both codes are
// visited in table order: an f entry replaces the whole buffer, and an l entry then overlays its
// non-'0' characters on the first 15 positions.
void DecodeAttributes(const TypesTable& types, CodeKey f, CodeKey l, short slots[kSlots]) {
    char buffer[20] = {};
    int a = types.First(f);
    // When f equals l the list is walked only once; each of its entries then passes both tests
    // below.
    int b = f == l ? -1 : types.First(l);
    // Merge the entries of both codes in table order.
    while (a >= 0 || b >= 0) {
        int k;
        // The lower index is taken first; when f differs from l, an index belongs to only one of
        // the two lists.
        if (b < 0 || (a >= 0 && a < b)) {
            k = a;
            a = types.Next(a);
        } else {
            k = b;
            b = types.Next(b);
        }
        const TypeEntry& e = types.entry(k);
        if (e.key == f)
            std::memcpy(buffer, e.attributes, std::strlen(e.attributes) + 1);
        // The overlay needs a non-empty buffer, so an l entry that comes before every f entry, or
        // a code pair in which f has no entry, has no effect.
        if (e.key == l && buffer[0] != '\0') {
            for (int pos = 0; pos < 15; ++pos)
                if (e.attributes[pos] != '0')
                    buffer[pos] = e.attributes[pos];
        }
    }
    // Slot 1: characters 1 and 2 as a decimal number.
    int p = 0;
    bool negative = false;
    // With a sign, p becomes 1, and the loop below then reads only one digit, because it stops at
    // position 2.
    if (buffer[0] == '-' || buffer[0] == '+')
        negative = buffer[p++] == '-';
    int type = 0;
    for (; p < 2 && buffer[p] >= '0' && buffer[p] <= '9'; ++p)
        type = type * 10 + (buffer[p] - '0');
    // Examples: a buffer starting "07" gives slot 0 = 7, and one starting "-3" gives -3.
    slots[0] = static_cast<short>(negative ? -type : type);
    // Slot s comes from character s + 1, so "0731..." gives slot 1 = 3 and slot 2 = 1; a non-digit
    // gives 0.
    for (int s = 1; s < kSlots; ++s) {
        const char ch = buffer[s + 1];
        slots[s] = static_cast<short>(ch >= '0' && ch <= '9' ? ch - '0' : 0);
    }
}

// ---------------------------------------------------------------- line readers

Paradigm ParseParadigmLine(std::string_view line) {
    // The line is a run of "ending code number" triples separated by single blanks, for example "a
    // Ab 0 s Ac 1". An empty line gives a paradigm with no items, and any incomplete triple
    // discards the whole line.
    Paradigm p;  // returned without items when the line is malformed
    std::vector<ParadigmItem> items;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t b1 = line.find(' ', pos);
        if (b1 == std::string_view::npos)
            return Paradigm{};  // an ending without code
        const std::size_t b2 = line.find(' ', b1 + 1);
        if (b2 == std::string_view::npos)
            return Paradigm{};  // a code without number
        std::size_t b3 = line.find(' ', b2 + 1);
        // Without a blank after the last number, the number runs to the end of the line; a line
        // that ends right after the code's blank has an empty number and is rejected.
        if (b3 == std::string_view::npos) {
            // The blank after the last number may be missing, not the number.
            if (b2 + 1 == line.size())
                return Paradigm{};
            b3 = line.size();
        }
        const std::string_view number = line.substr(b2 + 1, b3 - b2 - 1);
        ParadigmItem item;
        // A blank at pos gives an empty ending, which is allowed.
        item.ending.assign(line.substr(pos, b1 - pos));
        const std::string_view code = line.substr(b1 + 1, b2 - b1 - 1);
        CopyCode(code, item.formCode);
        // The key is built from formCode, which CopyCode has cut to at most two bytes, so an
        // overlong code never yields kNoCode here.
        item.formKey = MakeCodeKey(item.formCode);
        item.formNumber = ParseNumber(number);
        // Form number 0 marks the normal form. If several items carry it, the last one wins.
        if (item.formNumber == 0) {
            p.normalEnding = item.ending;
        }
        items.push_back(std::move(item));
        // A trailing blank puts pos at the end of the line, so the loop stops without reading
        // another triple.
        pos = b3 + 1;
    }
    p.items = std::move(items);
    return p;
}

// Reads "stem paradigm lemmacode", for example "dom 12 Ab". Text after a third blank is ignored,
// and a paradigm field that is not a number parses as 0.
DictEntry ParseDictLine(std::string_view line) {
    DictEntry e;
    const std::size_t b1 = line.find(' ');
    // A line with fewer than two blanks stays not wellFormed, and the later passes and the trie
    // skip it.
    if (b1 == std::string_view::npos)
        return e;
    const std::size_t b2 = line.find(' ', b1 + 1);
    if (b2 == std::string_view::npos)
        return e;
    std::size_t b3 = line.find(' ', b2 + 1);
    if (b3 == std::string_view::npos)
        b3 = line.size();  // the blank appended behind the line
    e.stem.assign(line.substr(0, b1));
    e.paradigm = ParseNumber(line.substr(b1 + 1, b2 - b1 - 1));
    CopyCode(line.substr(b2 + 1, b3 - b2 - 1), e.lemmaCode);
    e.lemmaKey = MakeCodeKey(e.lemmaCode);
    e.wellFormed = true;
    return e;
}

// ---------------------------------------------------------------- engine

Dictionary::Dictionary(const char* dictionaryPath, const char* paradigmPath,
                       const char* typesPath) {
    {
        // The lock covers only the load and the copy. The first constructor loads the table; if
        // that load fails, the table stays empty and the next constructor tries again. The copy in
        // types_ lets analysis run without the lock.
        std::lock_guard<std::mutex> lock(ProcessTypesMutex());
        TypesTable& types = ProcessTypes();
        if (types.empty())
            LoadTypes(typesPath, types);
        types_ = types;
    }
    // Each of these two files that loads lowers filesMissing_ by one; the types file is not
    // counted.
    if (LoadParadigms(paradigmPath))
        --filesMissing_;
    if (LoadDictionary(dictionaryPath))
        --filesMissing_;
    // The order is required. The repair passes change paradigms and entries before they are
    // indexed, and SplitDegreeForms appends paradigms that BuildEndingIndex must see.
    // ResolveOrdinalCodes calls AnalyseFolded, so the trie, the ending index and the group index
    // must exist before it runs.
    RepairVerbLemmas();
    SplitDegreeForms();
    BuildEndingIndex();
    BuildStemTrie();
    BuildGroupIndex();
    ResolveOrdinalCodes();
    BuildPrediction();
}

bool Dictionary::LoadParadigms(const char* path) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    // One paradigm per line, malformed ones included, so a paradigm's number is its 0-based line
    // index.
    paradigms_.reserve(lines.size());
    for (const std::string& line : lines)
        paradigms_.push_back(ParseParadigmLine(line));
    return true;
}

bool Dictionary::LoadDictionary(const char* path) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    entries_.reserve(lines.size());
    // Likewise, an entry's index is its 0-based line index in the dictionary file.
    for (const std::string& line : lines)
        entries_.push_back(ParseDictLine(line));
    return true;
}

// ---------------------------------------------------------------- verb lemmas
//
// A verb's normal form is its infinitive, and its participles and gerunds
// are forms of it with the verb's type code (data/README, "Form codes and
// lemma codes"). The dictionary holds a lexeme that breaks this rule: its
// paradigm marks a participle as the normal form (содержимый for содержать),
// and its lemma code, made for that normal form, has no type. Every
// paradigm whose normal-form item is a participle or gerund while it has an
// infinitive gets the infinitive as its normal form (the first in the
// source's order), and every entry of it whose lemma code has no type takes
// the verb lemma code with the same attributes otherwise, when the types
// table has one. GetID still names the main.dic line.

void Dictionary::RepairVerbLemmas() {
    const TypesTable& types = types_;
    // Slots are decoded with the same key used as both form code and lemma code; slot 7 value 3 is
    // what the loop below takes as the infinitive, and 4 or 5 as a participle or gerund.
    auto slots = [&](CodeKey key, short out[kSlots]) { DecodeAttributes(types, key, key, out); };
    std::vector<char> repaired(paradigms_.size(), 0);
    bool any = false;
    for (std::size_t p = 0; p < paradigms_.size(); ++p) {
        Paradigm& paradigm = paradigms_[p];
        const ParadigmItem* normal = nullptr;
        const ParadigmItem* infinitive = nullptr;
        for (const ParadigmItem& item : paradigm.items) {
            short a[kSlots];
            slots(item.formKey, a);
            if (item.formNumber == 0)
                normal = &item;  // the last one, as the line reader takes it
            // The strict comparison keeps the first item in source order among infinitives with
            // equal numbers.
            if (a[7] == 3 && (!infinitive || item.formNumber < infinitive->formNumber))
                infinitive = &item;
        }
        if (!normal || !infinitive)
            continue;
        short a[kSlots];
        slots(normal->formKey, a);
        // Only a normal form with slot 7 equal to 4 or 5 is replaced. A paradigm whose normal form
        // is already the infinitive, or that lacks one of the two, is left alone.
        if (a[7] != 4 && a[7] != 5)
            continue;
        paradigm.normalEnding = infinitive->ending;
        repaired[p] = 1;
        any = true;
    }
    // The scan over entries and types runs only when some paradigm was repaired.
    if (!any)
        return;
    for (DictEntry& entry : entries_) {
        if (!entry.wellFormed || entry.paradigm < 0 ||
            static_cast<std::size_t>(entry.paradigm) >= paradigms_.size() ||
            !repaired[entry.paradigm])
            continue;
        short own[kSlots];
        slots(entry.lemmaKey, own);
        // Skipped when the lemma code already has a type (slot 0 non-zero), when it is out of
        // range, or when no types line exists for it.
        if (own[0] != 0 || entry.lemmaKey >= kNoCode || types.First(entry.lemmaKey) < 0)
            continue;
        const TypeEntry& line = types.entry(types.First(entry.lemmaKey));
        // A lemma code (capital first letter) with type 07 and the same digits otherwise.
        for (int k = 0; k < types.count(); ++k) {
            const TypeEntry& other = types.entry(k);
            const unsigned char c0 = static_cast<unsigned char>(other.code[0]);
            if (other.key >= kNoCode || c0 < 0xC0 || c0 > 0xDF ||
                std::strncmp(other.attributes, "07", 2) != 0 ||
                std::strcmp(other.attributes + 2, line.attributes + 2) != 0 ||
                std::strlen(line.attributes) < 2)
                continue;
            // Three bytes are copied, so the NUL after the code comes along.
            std::memcpy(entry.lemmaCode, other.code, 3);
            entry.lemmaKey = other.key;
            break;
        }
    }
}

// ---------------------------------------------------------------- degree forms
//
// A comparative with «по» (побольше) or a superlative with «наи» (наибольший)
// is a word of its own, never a form of an entry whose normal form lacks the
// prefix (data/README, "Prefixed forms"); superlatives are never forms of a
// pronominal adjective either: «первейший» belongs to the ordinal «первый»,
// not to «один». The dictionary keeps a few such forms among those of the
// unprefixed lexeme, mostly where the lexeme has no common stem (хороший:
// получше, наилучший; плохой: похуже, наихудший). Each entry with such
// forms gets a copy of its paradigm in which they carry their own normal
// form: per group (the prefix and the first three letters after it, ё read
// as е), the item of the standard spelling, without ё, in the nominative or
// no case, singular or no number, first in the source's order. A
// pronominal adjective's degree forms also take the lemma code of their
// ordinal (ResolveOrdinalCodes), and so its type. The entry keeps its line:
// GetID still names the main.dic line the reading comes from.

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

const char kPo[] = "\xEF\xEE";       // по
const char kNai[] = "\xED\xE0\xE8";  // наи

}  // namespace

// Each entry whose paradigm has degree forms to split gets its own copy of the paradigm, appended
// at the end, with normalItem set on the split items; the original paradigm stays for the other
// entries.
void Dictionary::SplitDegreeForms() {
    const TypesTable& types = ProcessTypes();
    const std::size_t paradigmCount = paradigms_.size();
    // The adjective form of every form code (3 comparative, 4 superlative)
    // and the type of every lemma code, decoded once.
    std::vector<signed char> degree(kNoCode, -1), type(kNoCode, -1);
    auto slotOf = [&](std::vector<signed char>& cache, CodeKey key, int slot) {
        // A key of kNoCode or above reads as 0 and is never cached.
        if (key >= kNoCode)
            return 0;
        if (cache[key] < 0) {
            short slots[kSlots];
            DecodeAttributes(types, key, key, slots);
            cache[key] =
                static_cast<signed char>(slots[slot] >= 0 && slots[slot] < 100 ? slots[slot] : 0);
        }
        return static_cast<int>(cache[key]);
    };
    // Paradigms with degree forms; the others need no look at their entries.
    std::vector<char> degrees(paradigmCount, 0);
    // A paradigm is marked once any of its items has degree 3 or 4, so entries of the other
    // paradigms are skipped without decoding.
    for (std::size_t p = 0; p < paradigmCount; ++p)
        for (const ParadigmItem& item : paradigms_[p].items) {
            const int d = slotOf(degree, item.formKey, 5);
            if (d == 3 || d == 4) {
                degrees[p] = 1;
                break;
            }
        }
    for (DictEntry& entry : entries_) {
        if (!entry.wellFormed || entry.paradigm < 0 ||
            static_cast<std::size_t>(entry.paradigm) >= paradigmCount || !degrees[entry.paradigm])
            continue;
        const Paradigm& paradigm = paradigms_[entry.paradigm];
        // Lemma type 21 is what marks the pronominal adjective of the block comment; for such an
        // entry, all its degree forms are split, prefixed or not.
        const bool ordinal = slotOf(type, entry.lemmaKey, 0) == 21;
        // Whether stem + ending begins with the prefix, and the normal form.
        auto begins = [&](std::string_view ending, std::string_view prefix) {
            // The prefix may lie partly in the stem: with a one-byte stem equal to the prefix's
            // first byte, the ending must start with the prefix's remaining bytes. A stem longer
            // than the prefix must hold all of it, and then any ending passes.
            const std::size_t n = std::min(prefix.size(), entry.stem.size());
            return entry.stem.compare(0, n, prefix.substr(0, n)) == 0 &&
                   StartsWith(ending, prefix.substr(n));
        };
        // Per item: its group key ("" when it stays) and how well it fits as
        // the group's normal form (lower is better).
        struct Split {
            std::string group;
            std::uint64_t rank = 0;
        };
        std::vector<Split> splits;
        bool any = false;
        for (std::size_t j = 0; j < paradigm.items.size(); ++j) {
            const ParadigmItem& item = paradigm.items[j];
            const int d = slotOf(degree, item.formKey, 5);
            if (d != 3 && d != 4)
                continue;
            const std::string_view prefix = d == 3 ? kPo : kNai;
            // A form counts as prefixed only when the lexeme's normal form lacks the prefix, so a
            // lexeme whose normal form already starts with it is never split.
            const bool prefixed =
                begins(item.ending, prefix) && !begins(paradigm.normalEnding, prefix);
            if (!prefixed && !ordinal)
                continue;
            short slots[kSlots];
            DecodeAttributes(types, item.formKey, entry.lemmaKey, slots);
            // Resized only once a form is split; items never reached keep an empty group and stay
            // forms of the entry.
            splits.resize(paradigm.items.size());
            Split& s = splits[j];
            const std::string form = entry.stem + item.ending;
            // The group is the prefix, if any, plus the next three bytes. The '+' or '-' appended
            // after the ё folding keeps prefixed and unprefixed groups apart: a prefixed form
            // starting with a two-byte prefix keys on its first five bytes plus '+'.
            const std::size_t keep = (prefixed ? prefix.size() : 0) + 3;
            s.group = form.substr(0, std::min(keep, form.size()));
            for (char& ch : s.group)
                if (ch == '\xB8')
                    ch = '\xE5';
            s.group += prefixed ? '+' : '-';
            const bool nonStandard = slots[13] >= 6;
            const bool yo = item.ending.find('\xB8') != std::string::npos;
            const bool oblique = slots[3] > 1;
            const bool plural = slots[2] > 1;
            // Each flag outweighs any form number, and the flags weigh non-standard over ё, ё over
            // oblique case, and oblique over plural. For example, a plural nominative with number
            // 3 ranks (1 << 32) | 3, which beats any oblique singular at 1 << 33 or above.
            s.rank = (std::uint64_t{nonStandard} << 35) | (std::uint64_t{yo} << 34) |
                     (std::uint64_t{oblique} << 33) | (std::uint64_t{plural} << 32) |
                     static_cast<std::uint32_t>(item.formNumber);
            any = true;
        }
        if (!any)
            continue;
        Paradigm copy = paradigm;
        for (std::size_t j = 0; j < splits.size(); ++j) {
            if (splits[j].group.empty())
                continue;
            std::size_t best = j;
            // Starting from j itself, the lowest rank in the same group becomes the normal item of
            // item j.
            for (std::size_t k = 0; k < splits.size(); ++k)
                if (splits[k].group == splits[j].group && splits[k].rank < splits[best].rank)
                    best = k;
            copy.items[j].normalItem = static_cast<int>(best);
            if (ordinal) {
                // Keyed by the index the copy will get, which is the current size because the copy
                // is pushed just below.
                ordinalStems_[paradigms_.size()] = entry.stem;
                ordinalItems_.push_back(
                    {static_cast<std::uint32_t>(paradigms_.size()), static_cast<std::uint32_t>(j)});
            }
        }
        // The entry now points to its private copy; several entries of one paradigm each get their
        // own copy.
        entry.paradigm = static_cast<int>(paradigms_.size());
        paradigms_.push_back(std::move(copy));
    }
}

// The lemma code of a pronominal adjective's degree forms: that of the
// adjective whose normal form is the longest start of the form's own normal
// form (without «наи») followed by «ый», «ий» or «ой»: первейший, первый.
void Dictionary::ResolveOrdinalCodes() {
    // A local state is used, so the engine's variants are untouched. AnalyseFolded needs the trie
    // and the ending and group indexes, which the constructor builds before this call.
    AnalysisState st;
    for (const auto& [p, j] : ordinalItems_) {
        ParadigmItem& item = paradigms_[p].items[j];
        std::string base = ordinalStems_[p] + std::string(NormalEnding(paradigms_[p], j));
        // kNai is three bytes, the count erased.
        if (StartsWith(base, kNai))
            base.erase(0, 3);
        bool found = false;
        // n runs from the base length minus 2 down to 3. A base shorter than 5 bytes is not
        // searched, and the n >= 3 test stops the unsigned counter before it can wrap. For the
        // example above, "первейший" has 9 bytes, so n goes 7, 6, 5, 4, and at n = 4 the candidate
        // "первый" is tried.
        for (std::size_t n = base.size() >= 2 ? base.size() - 2 : 0; n >= 3 && !found; --n) {
            for (const char* ending : {"\xFB\xE9", "\xE8\xE9", "\xEE\xE9"}) {  // ый ий ой
                const std::string candidate = base.substr(0, n) + ending;
                const std::size_t before = st.variants.size();
                // Results are appended and then cut back below, so the state never grows across
                // candidates.
                AnalyseFolded(st, candidate, 0, 2, 0);
                for (std::size_t k = before; k < st.variants.size() && !found; ++k) {
                    const MorphVariant& v = st.variants[k];
                    // Only a reading of type 5 whose normal form is the candidate itself is
                    // accepted, so a candidate read only as a form of some other word does not
                    // count.
                    if (v.slots[0] == 5 && v.normalForm == candidate) {
                        std::memcpy(item.lemmaCode, v.lemmaCode, 3);
                        item.lemmaKey = MakeCodeKey(item.lemmaCode);
                        found = true;
                    }
                }
                st.variants.resize(before);
                if (found)
                    break;
            }
        }
    }
    // These lists serve only during construction and are freed once they have been used.
    ordinalItems_.clear();
    ordinalItems_.shrink_to_fit();
    ordinalStems_.clear();
}

// Open addressing with linear probing over a power-of-two table. A slot with a negative id is
// empty. New endings get dense ids in insertion order, which index endingListBegin_, and their
// bytes are stored in endingPool_.
int Dictionary::InsertEnding(std::string_view x, std::uint64_t hash) {
    const std::size_t mask = endingTable_.size() - 1;
    // The probe always ends, because BuildEndingIndex sizes the table above the number of distinct
    // endings.
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        EndingSlot& slot = endingTable_[s];
        if (slot.id < 0) {
            slot.hash = static_cast<std::uint32_t>(hash);
            slot.offset = static_cast<std::uint32_t>(endingPool_.size());
            slot.length = static_cast<std::uint32_t>(x.size());
            slot.id = static_cast<std::int32_t>(endingListBegin_.size());
            endingListBegin_.push_back(0);
            endingPool_.append(x);
            return slot.id;
        }
        // Only the low 32 bits of the hash are stored, so the bytes are compared as well.
        if (slot.hash == static_cast<std::uint32_t>(hash) &&
            std::string_view(endingPool_.data() + slot.offset, slot.length) == x)
            return slot.id;
    }
}

// Follows the same probe sequence as InsertEnding and returns -1 at the first empty slot.
int Dictionary::EndingId(std::string_view x, std::uint64_t hash) const {
    const std::size_t mask = endingTable_.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const EndingSlot& slot = endingTable_[s];
        if (slot.id < 0)
            return -1;
        // The length is checked before the bytes, and an empty x skips memcmp altogether.
        if (slot.hash == static_cast<std::uint32_t>(hash) && slot.length == x.size() &&
            (x.empty() || std::memcmp(endingPool_.data() + slot.offset, x.data(), x.size()) == 0))
            return slot.id;
    }
}

void Dictionary::BuildEndingIndex() {
    // Sized for the distinct endings (far fewer than items), so that the
    // table stays in the cache.
    std::unordered_set<std::string_view> distinct;
    for (const Paradigm& p : paradigms_)
        for (const ParadigmItem& i : p.items)
            distinct.insert(i.ending);
    // The smallest power of two, at least 16, that is no less than 1.5 times the distinct count
    // plus 16. For 1000 endings that is 1516, so the table gets 2048 slots; the free slots
    // guarantee that probes stop.
    std::size_t size = 16;
    while (size < distinct.size() + distinct.size() / 2 + 16)
        size <<= 1;
    endingTable_.assign(size, EndingSlot{});
    endingListBegin_.clear();
    // (ending id, paradigm, first item), one per distinct ending of a paradigm.
    std::vector<std::pair<std::uint32_t, ParadigmFirst>> pairs;
    for (std::size_t k = 0; k < paradigms_.size(); ++k) {
        const auto& list = paradigms_[k].items;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& x = list[i].ending;
            const int id = InsertEnding(x, HashBytes(x));
            pairs.push_back({static_cast<std::uint32_t>(id),
                             {static_cast<std::uint32_t>(k), static_cast<std::int32_t>(i)}});
            longestEnding_ = std::max(longestEnding_, x.size());
        }
    }
    // Sorted by ending, paradigm and item: the first pair of each (ending,
    // paradigm) holds the first item with that ending.
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first)
            return x.first < y.first;
        if (x.second.paradigm != y.second.paradigm)
            return x.second.paradigm < y.second.paradigm;
        return x.second.item < y.second.item;
    });
    const std::size_t endings = endingListBegin_.size();
    // One row of bitWords_ 64-bit words per ending id, with bit p set when paradigm p has that
    // ending; HasEnding reads this bitset.
    bitWords_ = (paradigms_.size() + 63) / 64;
    paradigmBits_.assign(endings * bitWords_, 0);
    endingLists_.clear();
    endingListBegin_.assign(endings + 1, 0);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto& [id, pf] = pairs[k];
        if (k > 0 && pairs[k - 1].first == id && pairs[k - 1].second.paradigm == pf.paradigm)
            continue;
        endingLists_.push_back(pf);
        // Counts go into slot id + 1, and the prefix sum below turns them into starts, so id's
        // list is [begin[id], begin[id + 1]), sorted by paradigm. For example, counts 2 and 3 give
        // starts 0, 2 and 5.
        ++endingListBegin_[id + 1];
        paradigmBits_[id * bitWords_ + pf.paradigm / 64] |= std::uint64_t{1} << (pf.paradigm % 64);
    }
    for (std::size_t id = 0; id < endings; ++id)
        endingListBegin_[id + 1] += endingListBegin_[id];
}

// Returns the index of the first item of the paradigm with the given ending, or -1. normalEnding
// is set whenever the paradigm number is valid, even when the ending is absent.
int Dictionary::FindEnding(int paradigm, int endingId, std::string_view& normalEnding) const {
    if (paradigm < 0 || static_cast<std::size_t>(paradigm) >= paradigms_.size())
        return -1;
    normalEnding = paradigms_[paradigm].normalEnding;
    const std::uint32_t p = static_cast<std::uint32_t>(paradigm);
    if (endingId < 0 || !HasEnding(endingId, p))
        return -1;
    const ParadigmFirst* first = endingLists_.data() + endingListBegin_[endingId];
    const ParadigmFirst* last = endingLists_.data() + endingListBegin_[endingId + 1];
    // The binary search works because each ending's list is sorted by paradigm.
    const ParadigmFirst* it = std::lower_bound(
        first, last, p, [](const ParadigmFirst& pf, std::uint32_t q) { return pf.paradigm < q; });
    return it != last && it->paradigm == p ? it->item : -1;
}

// Breadth first over the entries sorted by stem: the children of a node are
// made one after another, so they lie side by side in nodes_.
void Dictionary::BuildStemTrie() {
    // order_ holds the wellFormed entries whose stems fit kMaxWord, sorted by stem and then by
    // line. The is_sorted check avoids the sort when the file is already in order.
    order_.clear();
    for (std::size_t e = 0; e < entries_.size(); ++e)
        if (entries_[e].wellFormed && entries_[e].stem.size() <= kMaxWord)
            order_.push_back(static_cast<std::uint32_t>(e));
    auto less = [this](std::uint32_t x, std::uint32_t y) {
        const int c = entries_[x].stem.compare(entries_[y].stem);
        return c < 0 || (c == 0 && x < y);
    };
    if (!std::is_sorted(order_.begin(), order_.end(), less))
        std::sort(order_.begin(), order_.end(), less);

    orderParadigm_.resize(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const int p = entries_[order_[k]].paradigm;
        // A paradigm number outside the table becomes kNoParadigm, and both lookup paths skip such
        // entries.
        orderParadigm_[k] = p >= 0 && static_cast<std::size_t>(p) < paradigms_.size()
                                ? static_cast<std::uint32_t>(p)
                                : kNoParadigm;
    }
    nodes_.clear();
    childByte_.clear();
    std::vector<std::uint16_t> depth;
    // Each node covers a range [begin, end) of order_ whose stems share the node's depth-long
    // prefix. Stems exactly that long sort first in the range and are counted as exactCount.
    nodes_.push_back(StemNode{0, static_cast<std::uint32_t>(order_.size()), 0, 0, 0});
    childByte_.push_back(0);
    depth.push_back(0);
    // The loop runs over nodes_ while it grows, so nodes are processed breadth first; depth is a
    // parallel vector.
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
        const std::uint32_t begin = nodes_[k].begin, end = nodes_[k].end;
        const std::size_t d = depth[k];
        std::uint32_t i = begin;
        while (i < end && entries_[order_[i]].stem.size() == d)
            ++i;
        nodes_[k].exactCount = i - begin;
        nodes_[k].firstChild = static_cast<std::uint32_t>(nodes_.size());
        while (i < end) {
            // std::string compares bytes as unsigned, so the children come out in ascending byte
            // order, which the binary search in FindChild needs.
            const unsigned char ch = static_cast<unsigned char>(entries_[order_[i]].stem[d]);
            std::uint32_t j = i + 1;
            while (j < end && static_cast<unsigned char>(entries_[order_[j]].stem[d]) == ch)
                ++j;
            nodes_.push_back(StemNode{i, j, 0, 0, 0});
            childByte_.push_back(ch);
            depth.push_back(static_cast<std::uint16_t>(d + 1));
            i = j;
        }
        nodes_[k].childCount = static_cast<std::uint32_t>(nodes_.size()) - nodes_[k].firstChild;
    }
    // Direct 256-entry table for the root's children. 0 means no child, which is unambiguous
    // because node 0 is the root and never anyone's child.
    std::fill(std::begin(rootChild_), std::end(rootChild_), 0);
    const StemNode& root = nodes_[0];
    for (std::uint32_t c = root.firstChild; c < root.firstChild + root.childCount; ++c)
        rootChild_[childByte_[c]] = c;
    nodes_.shrink_to_fit();
    childByte_.shrink_to_fit();
}

// For every node with at least kBigGroup exact stems, lists per ending id the order_ positions
// whose paradigm has that ending, so AnalyseFolded reads a ready range instead of testing each
// stem.
void Dictionary::BuildGroupIndex() {
    groupMatches_.clear();
    groupPositions_.clear();
    // Distinct ending ids of every paradigm.
    std::vector<std::vector<int>> paradigmEndings(paradigms_.size());
    for (std::size_t k = 0; k < paradigms_.size(); ++k) {
        auto& ids = paradigmEndings[k];
        for (const ParadigmItem& i : paradigms_[k].items)
            ids.push_back(EndingId(i.ending, HashBytes(i.ending)));
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
        const StemNode& node = nodes_[n];
        if (node.exactCount < kBigGroup)
            continue;
        std::vector<std::pair<int, std::uint32_t>> pairs;  // (ending id, position)
        for (std::uint32_t k = node.begin; k < node.begin + node.exactCount; ++k)
            if (orderParadigm_[k] != kNoParadigm)
                for (int id : paradigmEndings[orderParadigm_[k]])
                    pairs.push_back({id, k});
        // The stable sort keeps positions ascending within each id, the same order as the scan in
        // the small-group path.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t a = 0; a < pairs.size();) {
            std::size_t b = a;
            const auto begin = static_cast<std::uint32_t>(groupPositions_.size());
            while (b < pairs.size() && pairs[b].first == pairs[a].first)
                groupPositions_.push_back(pairs[b++].second);
            groupMatches_[GroupKey(n, pairs[a].first)] = {
                begin, static_cast<std::uint32_t>(groupPositions_.size())};
            a = b;
        }
    }
}

// The root uses its table. Up to eight children are scanned linearly, and more are found by binary
// search over their ascending bytes.
int Dictionary::FindChild(std::uint32_t node, unsigned char byte) const {
    if (node == 0)
        return rootChild_[byte] ? static_cast<int>(rootChild_[byte]) : -1;
    const StemNode& n = nodes_[node];
    const unsigned char* first = childByte_.data() + n.firstChild;
    const unsigned char* last = first + n.childCount;
    if (n.childCount <= 8) {
        for (const unsigned char* p = first; p != last; ++p)
            if (*p == byte)
                return static_cast<int>(n.firstChild + (p - first));
        return -1;
    }
    const unsigned char* p = std::lower_bound(first, last, byte);
    return p != last && *p == byte ? static_cast<int>(n.firstChild + (p - first)) : -1;
}

const short* Dictionary::Attributes(AnalysisState& st, CodeKey f, CodeKey l) const {
    // f fills the high 32 bits and l the low ones, so the key tells apart every pair of codes.
    const std::uint64_t key = (static_cast<std::uint64_t>(f) << 32) | l;
    AnalysisState::AttributeCacheLine& line =
        st.attributeCache[(f * 31 + l * 131) & (st.attributeCache.size() - 1)];
    if (line.key != key) {
        DecodeAttributes(types_, f, l, line.slots);
        line.key = key;
    }
    return line.slots;
}

MorphEngine::MorphEngine(const char* dictionaryPath, const char* paradigmPath,
                         const char* typesPath)
    : MorphEngine(std::make_shared<const Dictionary>(dictionaryPath, paradigmPath, typesPath)) {}

MorphEngine::MorphEngine(std::shared_ptr<const Dictionary> dictionary)
    : dictionary_(std::move(dictionary)) {
    state_.generation = NextGeneration();
}

void MorphEngine::ClearVariants() {
    state_.variants.clear();
    // A new generation, so that copies made before the clear are not taken for copies of the
    // current variants.
    state_.generation = NextGeneration();
}

void Dictionary::AnalyseWord(AnalysisState& st, std::string_view w, int unitIndex, int unitType,
                             bool predict) const {
    // Every call takes a new generation, and variants are appended after those already in the
    // state.
    st.generation = NextGeneration();
    const std::size_t before = st.variants.size();
    if (w.size() > kMaxWord)
        return;

    // Unit types 7 and 8 get one variant with the word as its normal form and the slots of the
    // code pair (0, 0), without any lookup.
    if (unitType == 7 || unitType == 8) {
        MorphVariant& v = st.variants.emplace_back();
        v.word.assign(w);
        v.unitType = unitType;
        v.number = 1;
        v.unitIndex = unitIndex;
        v.entry = -1;
        v.normalForm.assign(w);
        v.variantCount = 0;
        std::memcpy(v.slots, Attributes(st, 0, 0), sizeof v.slots);
        return;
    }

    char folded[kMaxWord + 1];
    const std::size_t len = w.size();
    for (std::size_t k = 0; k < len; ++k) {
        unsigned char ch = static_cast<unsigned char>(w[k]);
        // Bytes 0xC0 to 0xDF are shifted down by 0x20 and 0xA8 becomes 0xB8. A byte in 'a'..'z'
        // makes the call add nothing.
        if (ch >= 0xC0 && ch <= 0xDF)
            ch += 0x20;
        else if (ch == 0xA8)
            ch = 0xB8;  // Ё: the one capital outside the block
        if (ch >= 'a' && ch <= 'z')
            return;
        folded[k] = static_cast<char>(ch);
    }
    folded[len] = '\0';
    const std::string_view word(folded, len);
    // Without a trie, only unit types 7 and 8 give readings.
    if (nodes_.empty())
        return;

    // asUnknown skips the dictionary lookups, but prediction may still run.
    int added = st.asUnknown ? 0 : AnalyseFolded(st, word, unitIndex, unitType, 0);
    // A hanging hyphen (воздушно- и космических): the word before it.
    std::string_view part = word, original = w;
    if (added == 0 && st.contextReadings) {
        // Trailing hyphens are stripped unless the one before is also a hyphen, and at least one
        // byte is kept. "abc-" becomes "abc", while "a--" stays.
        while (part.size() > 1 && part.back() == '-' && part[part.size() - 2] != '-') {
            part.remove_suffix(1);
            original.remove_suffix(1);
        }
        if (part.size() < word.size() && !st.asUnknown)
            added = AnalyseFolded(st, part, unitIndex, unitType, 0);
    }
    bool predicted = false;
    if (added == 0 && predict && len > 0) {
        const unsigned char first = static_cast<unsigned char>(w[0]);
        st.original = original;
        // The capital test looks at the first byte before folding, with the same ranges the
        // folding uses.
        added = Predict(st, part, (first >= 0xC0 && first <= 0xDF) || first == 0xA8, unitIndex,
                        unitType, 0, 0);
        predicted = true;
    }
    // A letter drawn out three times or more (Даааа, Спасиииибо), which no
    // spelling has: after the word's own readings, those of the word with
    // the run written once, or else twice.
    if (st.contextReadings && !st.asUnknown && part.size() == word.size() &&
        (added == 0 || predicted)) {
        char drawn[kMaxWord + 1];
        int more = 0;
        for (std::size_t keep = 1; keep <= 2 && more == 0; ++keep) {
            std::size_t n = 0;
            bool cut = false;
            for (std::size_t k = 0; k < len;) {
                std::size_t run = 1;
                while (k + run < len && word[k + run] == word[k])
                    ++run;
                // A run of three or more of the same byte, other than a hyphen, shrinks to keep
                // bytes. The second length is tried only when the first finds nothing. For example
                // "daaaa" tries "da" and then "daa".
                const std::size_t take = run >= 3 && word[k] != '-' ? keep : run;
                cut = cut || take < run;
                for (std::size_t q = 0; q < take; ++q)
                    drawn[n++] = word[k];
                k += run;
            }
            // Nothing was shortened, so the word has no drawn-out run, and neither length is
            // tried.
            if (!cut)
                break;
            const std::size_t from = st.variants.size();
            // added is passed on so that the new variants continue the numbering; they are
            // relabelled with the word as it was written.
            more = AnalyseFolded(st, std::string_view(drawn, n), unitIndex, unitType, added);
            for (std::size_t k = from; k < st.variants.size(); ++k)
                st.variants[k].word.assign(word);
        }
        added += more;
    }
    if (st.contextReadings)
        added += AddContextReadings(st, before, part, predicted && predict, unitIndex, unitType);
    // Every variant of this call gets the call's total count, and the full word is restored where
    // a hanging hyphen was stripped.
    for (std::size_t k = before; k < st.variants.size(); ++k) {
        st.variants[k].variantCount = added;
        if (part.size() < word.size())
            st.variants[k].word.assign(word);
    }
}

namespace {

// Cyrillic small letters (ё included) with hyphens only between them.
bool CyrillicWord(std::string_view w) {
    if (w.empty() || w.front() == '-' || w.back() == '-')
        return false;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const unsigned char ch = static_cast<unsigned char>(w[k]);
        if (ch == '-') {
            // k is at least 1 here, because the first byte is not a hyphen.
            if (w[k - 1] == '-')
                return false;
        } else if (ch < 0xE0 && ch != 0xB8) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns a normal form built from the entry's own paradigm for three cases: feminineName,
// variantNoun and superlative. It returns an empty string when none applies, when no item fits, or
// when the result equals the current normal form.
std::string Dictionary::OwnNominative(AnalysisState& st, const MorphVariant& v) const {
    const int type = v.slots[0];
    const bool feminineName = (type == 3 || type == 4) && v.slots[1] == 2;
    const bool variantNoun =
        (type == 1 || type == 3 || type == 4 || type == 23) && v.slots[13] == 9;
    const bool superlative = type == 5 && v.slots[5] == 4;
    if ((!feminineName && !variantNoun && !superlative) || v.entry < 0 ||
        static_cast<std::size_t>(v.entry) >= entries_.size())
        return {};
    const int p = entries_[v.entry].paradigm;
    if (p < 0 || static_cast<std::size_t>(p) >= paradigms_.size())
        return {};
    const Paradigm& paradigm = paradigms_[p];
    const std::string_view stem = v.Stem();
    // A form that is a word of its own (наибольший) has its own normal form already.
    if (v.normalForm.size() != stem.size() + paradigm.normalEnding.size() ||
        v.normalForm.compare(stem.size(), std::string::npos, paradigm.normalEnding) != 0)
        return {};
    const CodeKey lemmaKey = MakeCodeKey(v.lemmaCode);
    // A lexeme may have superlatives of two series (высокий: высший and
    // высочайший); a superlative takes the nominative of its own series, the
    // one whose ending begins as the word's ending does (высшей: высший).
    const std::string_view ending =
        v.word.size() >= stem.size() && std::string_view(v.word).substr(0, stem.size()) == stem
            ? std::string_view(v.word).substr(stem.size())
            : std::string_view();
    auto shared = [&](std::string_view e) {
        std::size_t n = 0;
        while (n < e.size() && n < ending.size() && e[n] == ending[n])
            ++n;
        return n;
    };
    const ParadigmItem* best = nullptr;
    std::size_t bestShared = 0;
    for (const ParadigmItem& item : paradigm.items) {
        const short* a = Attributes(st, item.formKey, lemmaKey);
        // A candidate must have the reading's type, slots 2 and 3 equal to 1, and no split normal
        // item.
        if (a[0] != type || a[2] != 1 || a[3] != 1 || item.normalItem >= 0)
            continue;
        if (feminineName && (a[1] != 2 || a[13] >= 6))
            continue;
        if (variantNoun && a[13] != 9)
            continue;
        if (superlative && (a[5] != 4 || a[1] != 1 || a[13] >= 6))
            continue;
        const std::size_t n = superlative ? shared(item.ending) : 0;
        // The longest shared start of the ending wins (always 0 outside superlatives), then the
        // lowest form number.
        if (!best || n > bestShared || (n == bestShared && item.formNumber < best->formNumber)) {
            best = &item;
            bestShared = n;
        }
    }
    if (!best || stem.size() + best->ending.size() > kMaxWord)
        return {};
    std::string own(stem);
    own += best->ending;
    return own == v.normalForm ? std::string() : own;
}

int Dictionary::AddContextReadings(AnalysisState& st, std::size_t first, std::string_view word,
                                   bool predicted, int unitIndex, int unitType) const {
    const std::size_t end = st.variants.size();
    int added = 0;
    // Numbering continues after the variants already present for the word.
    int number = static_cast<int>(end - first);
    // Only the variants present on entry are visited, so the appended copies are not processed
    // again.
    for (std::size_t k = first; k < end; ++k) {
        std::string own = OwnNominative(st, st.variants[k]);
        if (own.empty())
            continue;
        MorphVariant copy = st.variants[k];
        copy.normalForm = std::move(own);
        copy.ownNominative = true;
        copy.number = number++;
        st.variants.push_back(std::move(copy));
        ++added;
    }
    if (!predicted || !CyrillicWord(word))
        return added;
    // The test includes the copies just added, so the word's own reading is added only when no
    // variant already has it as its normal form.
    for (std::size_t k = first; k < st.variants.size(); ++k)
        if (st.variants[k].normalForm == word)
            return added;
    MorphVariant& v = st.variants.emplace_back();
    v.word.assign(word);
    v.unitType = unitType;
    v.number = number;
    v.unitIndex = unitIndex;
    v.entry = -1;
    v.normalForm.assign(word);
    v.predicted = true;
    v.ownStem.assign(word);
    // A predicted reading of the bare word with slot 0 = 1 and slot 13 = 3, linked to no entry.
    v.slots[0] = 1;
    v.slots[13] = 3;
    return added + 1;
}

int Dictionary::AnalyseFolded(AnalysisState& st, std::string_view word, int unitIndex, int unitType,
                              int added) const {
    const int start = added;
    const std::size_t len = word.size();
    // cursor is the current trie node and p the number of bytes consumed. The walk stops after the
    // whole word or at the first byte with no child.
    st.cursor = 0;
    for (std::size_t p = 0;; ++p) {
        const StemNode& node = nodes_[st.cursor];
        const std::size_t rest = len - p;
        // Endings are looked up only at nodes with stems of exactly length p, and only when the
        // rest of the word fits the longest ending.
        if (node.exactCount && rest <= longestEnding_) {
            const std::string_view x = word.substr(p);
            const int endingId = EndingId(x, HashBytes(x));
            if (endingId >= 0) {
                auto emit = [&](std::uint32_t k) {
                    const std::uint32_t e = order_[k];
                    const DictEntry& entry = entries_[e];
                    std::string_view normalEnding;
                    const int m = FindEnding(entry.paradigm, endingId, normalEnding);
                    // The normal form, the first p bytes of the word plus the normal ending, must
                    // fit kMaxWord.
                    if (m < 0 || p + normalEnding.size() > kMaxWord)
                        return;
                    const auto& items = paradigms_[entry.paradigm].items;
                    // Emits the run of adjacent items with this ending, starting at the first one
                    // FindEnding returned.
                    for (std::size_t j = m; j < items.size() && items[j].ending == x; ++j) {
                        const ParadigmItem& item = items[j];
                        std::string_view ownEnding = normalEnding;
                        if (item.normalItem >= 0) {
                            ownEnding = NormalEnding(paradigms_[entry.paradigm], j);
                            if (p + ownEnding.size() > kMaxWord)
                                continue;
                        }
                        // An item whose lemmaKey is not kNoCode, such as one set by
                        // ResolveOrdinalCodes, uses its own lemma code instead of the entry's.
                        const bool ownCode = item.lemmaKey != kNoCode;
                        MorphVariant& v = st.variants.emplace_back();
                        v.word.assign(word);
                        v.unitType = unitType;
                        // The number counts on from the added passed in, so a caller can continue
                        // an earlier numbering.
                        v.number = added;
                        v.unitIndex = unitIndex;
                        v.entry = static_cast<int>(e);
                        std::memcpy(v.formCode, item.formCode, 3);
                        std::memcpy(v.lemmaCode, ownCode ? item.lemmaCode : entry.lemmaCode, 3);
                        v.normalForm.assign(word.substr(0, p));
                        v.normalForm.append(ownEnding);
                        v.stem = entry.stem;
                        std::memcpy(
                            v.slots,
                            Attributes(st, item.formKey, ownCode ? item.lemmaKey : entry.lemmaKey),
                            sizeof v.slots);
                        ++added;
                    }
                };
                if (node.exactCount >= kBigGroup) {
                    // Large groups (short stems of many lines): the entries
                    // whose paradigm has the ending are listed in advance.
                    const auto it = groupMatches_.find(GroupKey(st.cursor, endingId));
                    if (it != groupMatches_.end())
                        for (std::uint32_t q = it->second.first; q < it->second.second; ++q)
                            emit(groupPositions_[q]);
                } else {
                    for (std::uint32_t k = node.begin; k < node.begin + node.exactCount; ++k) {
                        const std::uint32_t paradigm = orderParadigm_[k];
                        if (paradigm != kNoParadigm && HasEnding(endingId, paradigm))
                            emit(k);
                    }
                }
            }
        }
        if (p == len)
            break;
        const int child = FindChild(st.cursor, static_cast<unsigned char>(word[p]));
        if (child < 0)
            break;
        st.cursor = static_cast<std::uint32_t>(child);
    }
    // Only the variants added by this call are counted.
    return added - start;
}

std::size_t MorphEngine::MemoryBytes() const {
    // The shared Dictionary is counted in full for each engine that reports.
    return dictionary_->MemoryBytes() + sizeof *this +
           state_.attributeCache.capacity() * sizeof(AnalysisState::AttributeCacheLine);
}

std::size_t Dictionary::MemoryBytes() const {
    std::size_t bytes = sizeof *this;
    bytes += entries_.capacity() * sizeof(DictEntry);
    for (const DictEntry& e : entries_)
        if (e.stem.capacity() > 15)
            bytes += e.stem.capacity() + 1;
    bytes += paradigms_.capacity() * sizeof(Paradigm);
    for (const Paradigm& p : paradigms_) {
        bytes += p.items.capacity() * sizeof(ParadigmItem);
        for (const ParadigmItem& i : p.items)
            if (i.ending.capacity() > 15)
                bytes += i.ending.capacity() + 1;
    }
    bytes += (order_.capacity() + orderParadigm_.capacity()) * sizeof(std::uint32_t);
    bytes += nodes_.capacity() * sizeof(StemNode) + childByte_.capacity();
    bytes += endingPool_.capacity() + endingTable_.capacity() * sizeof(EndingSlot);
    bytes += endingListBegin_.capacity() * sizeof(std::uint32_t);
    bytes += endingLists_.capacity() * sizeof(ParadigmFirst);
    bytes += paradigmBits_.capacity() * sizeof(std::uint64_t);
    // groupMatches_ is estimated at 32 bytes per element.
    bytes += groupPositions_.capacity() * sizeof(std::uint32_t) + groupMatches_.size() * 32;
    bytes += groups_.capacity() * sizeof(PredictionGroup);
    bytes +=
        (paradigmGroupBegin_.capacity() + groupsByParadigm_.capacity()) * sizeof(std::uint32_t);
    for (const TailTable& t : tails_)
        bytes += t.keys.capacity() * sizeof(std::uint64_t) +
                 (t.counts.capacity() + t.entries.capacity()) * sizeof(std::uint32_t);
    return bytes;
}

}  // namespace lexavar
