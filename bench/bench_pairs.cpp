// Pair building on long sentences, with the shipped dictionary and an
// embedded SQLite database: one sentence of one word repeated 50,000,
// 100,000 and 400,000 times (no pair is stored), and the first 4,000 words of
// a real text with every full stop, question and exclamation mark taken out
// (one sentence whose pairs are all stored). For each: the pairs stored, the
// occurrence pairs looked at, the time of the pairs-and-network step and the
// size of the database afterwards.
//
//   bench_pairs [TEXT [DATA_DIR]]
//
// TEXT defaults to $LEXAVAR_CORPUS or ../shared/corpus/anna_karenina.cp1251.txt
// beside the repository; DATA_DIR to $LEXAVAR_DATA or the repository's data/ folder.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "analysis/PairsNetwork.h"
#include "analysis/Vocabulary.h"
#include "bench/BenchSupport.h"
#include "store/Store.h"

using namespace quillon;

namespace {

// Analyses text (Windows-1251) as text 1 of a fresh database and prints one
// line of figures.
void run(const LexavarApi& api, const QString& label, const QByteArray& text,
         const QString& folder) {
    const QString path = folder + QStringLiteral("/text.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return;
        }
    }
    const QString database = folder + QStringLiteral("/pairs.sqlite");
    QFile::remove(database);
    QFile::remove(database + QStringLiteral("-wal"));
    qint64 bytes = 0;
    {
        store::Store store(store::Settings::sqlite(database));
        Session session;
        session.textId = 1;
        NullSink sink;
        analysis::PairsOptions options;
        options.diagnosticsPath = folder + QStringLiteral("/errors.txt");
        analysis::BuildVocabulary(api, store, session, sink, path);
        QElapsedTimer timer;
        timer.start();
        const auto pairs = analysis::BuildPairsAndNetwork(api, store, session, sink, path, options);
        const double ms = timer.nsecsElapsed() / 1e6;
        store.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        bytes = QFileInfo(database).size();
        std::printf("%-34s %12lld pairs %14lld looked at %10.0f ms %8.1f MB\n", qPrintable(label),
                    static_cast<long long>(pairs.allConnections),
                    static_cast<long long>(pairs.visitedPairs), ms, bytes / 1048576.0);
    }
    std::fflush(stdout);
}

// The first count words of text (Windows-1251) as one sentence: every mark
// that ends a sentence becomes a comma.
QByteArray withoutFullStops(const QByteArray& text, int count) {
    QByteArray out;
    int words = 0;
    bool inWord = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool letter =
            b >= 0xC0 || b == 0xA8 || b == 0xB8 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (letter && !inWord && ++words > count) {
            break;
        }
        inWord = letter;
        out += (c == '.' || c == '!' || c == '?' || b == 0x85) ? ',' : c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const LexavarApi api = LexavarApi::linked();
    const auto texts = bench::prepare(argc, argv, 1, api);
    if (!texts) {
        return 1;
    }
    QTemporaryDir folder;
    std::printf("pairs and network of long sentences (SQLite, %s)\n",
                qPrintable(QFileInfo(texts->front()).fileName()));
    // "дом " in Windows-1251.
    const QByteArray word = QByteArray("\xe4\xee\xec ");
    for (const int n : {50000, 100000, 400000}) {
        run(api, QStringLiteral("one word x %1").arg(n), word.repeated(n), folder.path());
    }
    QFile novel(texts->front());
    if (!novel.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(texts->front()));
        return 1;
    }
    run(api, QStringLiteral("4000 words, no full stop"), withoutFullStops(novel.readAll(), 4000),
        folder.path());
    return 0;
}
