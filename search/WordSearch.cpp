#include "search/WordSearch.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "core/Cp1251.h"
#include "core/Error.h"
#include "core/SystemErrors.h"
#include "measures/Collocations.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace quillon::search {

namespace {

const QString kNoReading = QStringLiteral("Error");

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

QString finalStatusText(const SearchOutcome& outcome, const QString& typed) {
    QString text = QStringLiteral("Поиск связей и примеров употребления слов завершен. ");
    if (!outcome.inDictionary) {
        text += QStringLiteral("Слова «%1» нет в словаре. ").arg(typed.trimmed());
    }
    return text + QStringLiteral("Найдено примеров: %1, связей: %2")
                      .arg(outcome.examples.size())
                      .arg(outcome.connections.size());
}

}  // namespace

QStringList SearchOutcome::exampleLines() const {
    QStringList lines;
    for (const Example& e : examples) {
        lines << e.sentence << QString();
    }
    return lines;
}

QString unavailableMessage() {
    return collocations::unavailableResults();
}

std::vector<TextEntry> listTexts(store::Store& store) {
    std::vector<TextEntry> texts;
    if (!store.tableExists(store::schema::kProccessedTexts)) {
        return texts;
    }
    QSqlQuery query =
        store.exec(QStringLiteral("SELECT id, name FROM ProccessedTexts ORDER BY id;"));
    while (query.next()) {
        texts.push_back({query.value(0).toInt(), query.value(1).toString()});
    }
    return texts;
}

QString searchWordFor(const LexavarApi& api, const QString& typed, bool* known) {
    if (!api.NormolWord || !api.GetMainForm) {
        throw Error(QStringLiteral("Библиотека морфологического анализа недоступна"));
    }
    QString word = typed.trimmed();
    word.replace(QChar(0x0451), QChar(0x0435));  // ё -> е
    word.replace(QChar(0x0401), QChar(0x0415));  // Ё -> Е
    const QByteArray bytes = toCp1251(word);
    const int variants = api.NormolWord(bytes.constData());
    const char* form = api.GetMainForm(0);
    const QString result = form ? fromCp1251(std::string_view(form)) : kNoReading;
    if (known) {
        *known = variants > 0 && form && result != kNoReading;
    }
    return result;
}

namespace {

// The units of sentence that are forms of word: every word unit (letters and
// digits, a hyphen inside a word belonging to it) one of whose readings has
// word as its normal form. known (unit text -> is a form of word) is shared by
// the sentences of one search.
QVector<FormSpan> markForms(const LexavarApi& api, const QString& sentence, const QString& word,
                            QHash<QString, bool>& known) {
    QVector<FormSpan> spans;
    if (!api.NormolWord || !api.GetMainForm || word.isEmpty()) {
        return spans;
    }
    const QByteArray wanted = toCp1251(word);
    const int n = static_cast<int>(sentence.size());
    int i = 0;
    while (i < n) {
        if (!isWordChar(sentence[i])) {
            ++i;
            continue;
        }
        int end = i + 1;
        for (;;) {
            while (end < n && isWordChar(sentence[end])) {
                ++end;
            }
            // A hyphen between two word characters belongs to the word.
            if (end + 1 < n && sentence[end] == QLatin1Char('-') && isWordChar(sentence[end + 1])) {
                end += 2;
                continue;
            }
            break;
        }
        const QString unit = sentence.mid(i, end - i);
        auto it = known.find(unit);
        if (it == known.end()) {
            QString folded = unit;
            folded.replace(QChar(0x0451), QChar(0x0435));
            folded.replace(QChar(0x0401), QChar(0x0415));
            const QByteArray bytes = toCp1251(folded);
            const int variants = api.NormolWord(bytes.constData());
            bool match = false;
            for (int v = 0; v < variants && !match; ++v) {
                const char* form = api.GetMainForm(v);
                match = form && wanted == form;
            }
            it = known.insert(unit, match);
        }
        if (it.value()) {
            spans.push_back({i, end - i});
        }
        i = end;
    }
    return spans;
}

}  // namespace

void prepareIndexes(store::Store& store, int textId) {
    const struct {
        int kind;
        const char* column;
    } wanted[] = {{store::KindPares, "word1Id"},
                  {store::KindPares, "word2Id"},
                  {store::KindNetwork, "word1Id"},
                  {store::KindNetwork, "word2Id"},
                  {store::KindWordsNetwork, "word"}};
    for (const auto& w : wanted) {
        try {
            collocations::tryIndex(store, collocations::resultTable(store, textId, w.kind),
                                   QString::fromLatin1(w.column));
        } catch (const Error&) {
            // A text without this result: nothing to index.
        }
    }
}

ExampleProgress::ExampleProgress(CommandSink& sink, int n) : sink_(sink) {
    if (n > 100) {
        stride_ = n / 100;
        sink_.progressReset(100);
    } else {
        sink_.progressReset(n < 0 ? 0 : n);
    }
}

void ExampleProgress::row(int r) {
    throwIfCancelled(sink_);
    if (r / stride_ > advances_) {
        ++advances_;
        sink_.progressStep();
    }
}

SearchOutcome runSearch(const LexavarApi& api, store::Store& store, CommandSink& sink, int textId,
                        const QString& typedWord, const SearchOptions& options) {
    SearchOutcome outcome;
    // "Отмена" stops the long statements too (the first search of a text
    // makes its lookup indexes).
    const store::CancelWatch watch(store, sink);
    sink.status(QStringLiteral("Идет поиск примеров употребления..."));
    sink.progressReset(100);
    outcome.searchWord = searchWordFor(api, typedWord, &outcome.inDictionary);
    const QString& word = outcome.searchWord;

    try {
        const QStringList found = collocations::examplesOf(store, textId, word);
        ExampleProgress progress(sink, static_cast<int>(found.size()));
        QHash<QString, bool> forms;
        outcome.examples.reserve(static_cast<size_t>(found.size()));
        for (int r = 0; r < found.size(); ++r) {
            progress.row(r);
            Example example{found[r], {}};
            if (options.markForms && outcome.inDictionary) {
                example.forms = markForms(api, example.sentence, word, forms);
            }
            outcome.examples.push_back(std::move(example));
        }

        sink.status(QStringLiteral("Идет поиск связей слова..."));
        const QString network = collocations::resultTable(store, textId, store::KindNetwork);
        const QString vocabulary =
            collocations::resultTable(store, textId, store::KindWordsNetwork);
        collocations::tryIndex(store, vocabulary, QStringLiteral("word"));
        // The words at the other end of every connection of the word that are
        // in the network vocabulary: a connection (w, x) with w the word joins
        // each vocabulary row of x, and (x, w) each row of x likewise. Rows
        // come in the network's order (heaviest first), then the
        // vocabulary's. Without the network's indexes (prepareIndexes) this
        // is one pass over the network, a few hundredths of a second for 750
        // thousand connections: less than building them would add to the
        // first search.
        QSqlQuery connections = store.exec(
            QStringLiteral("SELECT %2.word FROM %1 JOIN %2 ON %2.word = CASE WHEN %1.word1Id=? "
                           "THEN %1.word2Id ELSE %1.word1Id END WHERE %1.word1Id=? OR "
                           "%1.word2Id=? ORDER BY %1.id, %2.id;")
                .arg(network, vocabulary),
            {word, word, word});
        while (connections.next()) {
            outcome.connections << connections.value(0).toString();
        }
    } catch (const Error& e) {
        outcome.failed = true;
        outcome.failure = e.message();
    }

    outcome.finalStatus = finalStatusText(outcome, typedWord);
    sink.status(outcome.finalStatus);
    sink.progressReset(100);
    return outcome;
}

namespace {

void writeLines(const QString& path, const QStringList& lines, const char* ending) {
    QFile file(path);
    const auto fail = [&] {
        return Error(
            QStringLiteral("Не удалось записать файл %1: %2").arg(path, fileErrorText(file)));
    };
    if (path.isEmpty()) {
        throw Error(QStringLiteral("Не выбран путь для сохранения файла"));
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fail();
    }
    for (const QString& line : lines) {
        QByteArray bytes = toCp1251(line);
        bytes += ending;
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            throw fail();
        }
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw fail();
    }
}

}  // namespace

void writeExamplesFile(const QString& path, const QStringList& lines) {
    writeLines(path, lines, "\r\n");
}

void writeConnectionsFile(const QString& path, const QStringList& words) {
    writeLines(path, words, "  \r\n");
}

}  // namespace quillon::search
