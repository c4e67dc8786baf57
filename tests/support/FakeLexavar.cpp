/*
 * Fills the LexavarApi table from one process-wide State. setFakeText stores UTF-8 sentences, and
 * segmentation converts them into Windows-1251 units, recording where each sentence starts. The
 * sentence, word and reading queries then read those units, so setFakeText must come before
 * GrafAnalys or GrafAnalysFile. NormolWordByNom fills the variants list that GetMainForm and
 * GetType index. Each returned string lives in a buffer in State and is overwritten by the next
 * call of the same function.
 */
#include "tests/support/FakeLexavar.h"

#include <algorithm>
#include <sstream>

#include "core/Cp1251.h"

namespace quillon::testing {
namespace {

// firsts[i] is the index in units of sentence i's first unit.
struct State {
    std::vector<FakeSentence> text;
    // Segmented: every unit in order, with the first unit of each sentence.
    std::vector<FakeUnit> units;  // Windows-1251
    std::vector<int> firsts;
    std::vector<std::pair<std::string, int>> variants;
    std::string wordBuffer, sentBuffer, formBuffer;
    bool disambiguating = false;
};

// A function-local static, built on first use and shared by every call in the process.
State& state() {
    static State s;
    return s;
}

std::string cp(const std::string& utf8) {
    return toCp1251String(QString::fromStdString(utf8));
}

int start(const char*, const char*, const char*) {
    return 1;
}

int segment(const char* path) {
    State& s = state();
    s.units.clear();
    s.firsts.clear();
    s.variants.clear();
    // The path "missing" returns 0 after the state is cleared, so later queries see no sentences
    // and no readings.
    if (std::string(path) == "missing") {
        return 0;
    }
    // Sentences of 2 and 3 units give firsts {0, 2} and 5 units.
    for (const FakeSentence& sentence : s.text) {
        s.firsts.push_back(static_cast<int>(s.units.size()));
        for (const FakeUnit& u : sentence) {
            FakeUnit converted{cp(u.text), {}, u.chosen};
            for (const auto& [form, type] : u.readings) {
                converted.readings.emplace_back(cp(form), type);
            }
            s.units.push_back(std::move(converted));
        }
    }
    return static_cast<int>(s.units.size());
}

int colSents() {
    return static_cast<int>(state().firsts.size());
}

// A sentence ends at the next sentence's first unit, or at the unit count for the last one: with
// firsts {0, 2} and 5 units, sentence 1 has 5 - 2 = 3 units. i must be in range; getSent and
// getSentText check it first.
int sentCount(int i) {
    const State& s = state();
    const int end = i + 1 < static_cast<int>(s.firsts.size()) ? s.firsts[i + 1]
                                                              : static_cast<int>(s.units.size());
    return end - s.firsts[i];
}

int getSent(int i, int* first) {
    if (i < 0 || i >= colSents()) {
        if (first) {
            *first = 0;
        }
        return 0;
    }
    if (first) {
        *first = state().firsts[i];
    }
    return sentCount(i);
}

const char* getSentText(int i) {
    State& s = state();
    s.sentBuffer.clear();
    if (i >= 0 && i < colSents()) {
        // Unit texts are joined with nothing between them.
        for (int u = s.firsts[i]; u < s.firsts[i] + sentCount(i); ++u) {
            s.sentBuffer += s.units[u].text;
        }
    }
    return s.sentBuffer.c_str();
}

const char* getWord(int u) {
    State& s = state();
    s.wordBuffer = u >= 0 && u < static_cast<int>(s.units.size()) ? s.units[u].text : std::string();
    return s.wordBuffer.c_str();
}

// Flag bit 1 clears earlier variants; without it, readings are appended, and the return value is
// the whole list's size. With disambiguation on, chosen readings come first in chosen order, then
// the rest: readings a, b, c with chosen {2} give c, a, b.
int normolWordByNom(int u, int flags) {
    State& s = state();
    if (flags & 1) {
        s.variants.clear();
    }
    if (u >= 0 && u < static_cast<int>(s.units.size())) {
        const FakeUnit& unit = s.units[u];
        const auto isChosen = [&unit](std::size_t i) {
            return std::find(unit.chosen.begin(), unit.chosen.end(), i) != unit.chosen.end();
        };
        if (s.disambiguating) {
            for (const std::size_t i : unit.chosen) {
                s.variants.push_back(unit.readings[i]);
            }
        }
        for (std::size_t i = 0; i < unit.readings.size(); ++i) {
            if (!s.disambiguating || !isChosen(i)) {
                s.variants.push_back(unit.readings[i]);
            }
        }
    }
    return static_cast<int>(s.variants.size());
}

int setDisambiguation(int on) {
    State& s = state();
    const int previous = s.disambiguating ? 1 : 0;
    s.disambiguating = on != 0;
    return previous;
}

int getChosenCount(int u) {
    const State& s = state();
    // -1 when disambiguation is off or the unit index is out of range.
    if (!s.disambiguating || u < 0 || u >= static_cast<int>(s.units.size())) {
        return -1;
    }
    return static_cast<int>(s.units[u].chosen.size());
}

// Free-standing words never have readings here.
int normolWord(const char*) {
    return 0;
}

const char* getMainForm(int v) {
    State& s = state();
    if (v < 0 || v >= static_cast<int>(s.variants.size())) {
        // Out-of-range indexes get the literal "Error" rather than an empty string.
        return "Error";
    }
    s.formBuffer = s.variants[v].first;
    return s.formBuffer.c_str();
}

int getType(int v) {
    const State& s = state();
    return v >= 0 && v < static_cast<int>(s.variants.size()) ? s.variants[v].second : 0;
}

}  // namespace

void setFakeText(std::vector<FakeSentence> sentences) {
    state().text = std::move(sentences);
}

LexavarApi fakeLexavar() {
    LexavarApi api;
    api.Start = &start;
    api.GrafAnalysFile = &segment;
    api.GrafAnalys = &segment;  // the served text, whatever the bytes
    api.GetColSents = &colSents;
    api.GetSent = &getSent;
    api.GetSentText = &getSentText;
    api.GetWord = &getWord;
    api.NormolWordByNom = &normolWordByNom;
    api.NormolWord = &normolWord;
    api.GetMainForm = &getMainForm;
    api.GetType = &getType;
    api.SetDisambiguation = &setDisambiguation;
    api.GetChosenCount = &getChosenCount;
    return api;
}

// Parses space-separated "form:type" items; a leading '*' records that reading's index as chosen.
// "*мама:1 мам:2" gives readings (мама, 1) and (мам, 2) with chosen {0}. Splitting at the last
// colon lets a form contain colons. Texts stay UTF-8 until segmentation.
FakeUnit unit(const std::string& text, const std::string& readings) {
    FakeUnit u{text, {}};
    std::istringstream in(readings);
    std::string item;
    while (in >> item) {
        if (item.front() == '*') {
            u.chosen.push_back(u.readings.size());
            item.erase(0, 1);
        }
        const auto colon = item.rfind(':');
        u.readings.emplace_back(item.substr(0, colon), std::stoi(item.substr(colon + 1)));
    }
    return u;
}

}  // namespace quillon::testing
