// Every plot on a real text, timed from its table to a drawn picture: the
// plot data, the chart widget, its layout at 1000 x 650 and one rendering (as
// the window paints it). The rank-frequency curve, the spectrum and the
// part-of-speech shares use the text's word forms (letter runs, lower case)
// as the vocabulary: more words than the normal forms of a stored
// vocabulary, so the times are an upper bound for them.
//
//   LEXAVAR_CORPUS  the text (default ../shared/corpus/anna_karenina.cp1251.txt
//                   beside the repository)
//   LEXAVAR_DATA    folder with main.dic, end.mdl, types.chn (default data/)

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/LexavarApi.h"
#include "letters/LetterFrequency.h"
#include "letters/LetterPlots.h"
#include "letters/LetterTable.h"
#include "letters/PositionalFrequency.h"
#include "letters/TextInput.h"
#include "plots/PlotData.h"
#include "plots/gui/Charts.h"

using namespace quillon;

namespace {

std::string env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Milliseconds for make() and drawing what it returns, best of three.
double timePlot(const char* name, const std::function<QWidget*()>& make) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QWidget> plot(make());
        plots::layOutOffscreen(plot.get());
        const QPixmap picture = plot->grab();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (picture.isNull())
            std::printf("%s: nothing drawn\n", name);
    }
    std::printf("%-22s %8.1f ms\n", name, best);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string corpus =
        env("LEXAVAR_CORPUS",
            std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus/anna_karenina.cp1251.txt");
    const std::string data = env("LEXAVAR_DATA", std::string(QUILLON_SOURCE_DIR) + "/data") + "/";
    QFile file(QString::fromStdString(corpus));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", corpus.c_str());
        return 1;
    }
    const QByteArray text = letters::toTextMode(file.readAll());
    const LexavarApi api = LexavarApi::linked();
    if (api.Start((data + "main.dic").c_str(), (data + "end.mdl").c_str(),
                  (data + "types.chn").c_str()) != 1) {
        std::fprintf(stderr, "cannot start Lexavar with %s\n", data.c_str());
        return 1;
    }

    const letters::FrequencyTable frequencies = letters::letterFrequencies(text);
    const letters::PositionalTable positions = letters::positionalFrequencies(text, api);
    // Word forms: runs of letters, folded to the small letter byte.
    QHash<QByteArray, std::int64_t> forms;
    QByteArray word;
    for (char c : text) {
        const int l = letters::kCountedLetterOfByte[static_cast<unsigned char>(c)];
        if (l >= 0) {
            word.append(static_cast<char>(0xE0 + l));
        } else if (!word.isEmpty()) {
            ++forms[word];
            word.clear();
        }
    }
    std::vector<std::int64_t> counts;
    std::vector<int> types;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        counts.push_back(it.value());
        types.push_back(static_cast<int>(it.key().size() % 24));
    }
    std::map<std::int64_t, std::int64_t> groups;
    for (std::int64_t c : counts)
        ++groups[c];
    plots::Spectrum spectrum;
    for (const auto& [f, n] : groups)
        spectrum.push_back({f, n});
    std::printf("%s: %lld bytes, %zu word forms, %zu frequencies; 2 cores shared\n", corpus.c_str(),
                static_cast<long long>(text.size()), counts.size(), spectrum.size());

    double worst = 0;
    worst = std::max(worst, timePlot("letters", [&] {
                         return plots::letterChart(letters::letterBars(frequencies));
                     }));
    worst = std::max(worst, timePlot("positions (heat map)", [&] {
                         return plots::heatMapView(letters::positionHeatMap(positions));
                     }));
    worst = std::max(worst, timePlot("lengths", [&] {
                         return plots::lengthChart(letters::lengthDistribution(positions));
                     }));
    worst = std::max(worst, timePlot("zipf (fit included)", [&] {
                         return plots::zipfChart(plots::rankFrequency(counts));
                     }));
    worst = std::max(worst, timePlot("spectrum", [&] { return plots::spectrumChart(spectrum); }));
    worst = std::max(worst, timePlot("parts of speech", [&] {
                         return plots::partOfSpeechChart(plots::partOfSpeechShares(types));
                     }));
    std::printf("slowest plot: %.1f ms (goal: under 300 ms)\n", worst);
    return 0;
}
