/*
 * Segments the text, copies every sentence the library reports into a list of Windows-1251
 * strings, then writes that list to the sentences table of the current text and returns it. The
 * list is complete before the table is filled, so no library call runs while rows are written.
 */
#include "analysis/SentenceList.h"

#include "analysis/Support.h"
#include "core/Cp1251.h"
#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::analysis {

std::vector<std::string> BuildSentenceList(const LexavarApi& api, store::Store& store,
                                           const Session& session, CommandSink& sink,
                                           const QString& path) {
    sink.status(QStringLiteral("Получение списка предложений..."));
    const Stopwatch watch;

    std::vector<std::string> sentences;
    segmentText(api, path, session.textEncoding);
    // A negative sentence count from the library is taken as zero, so the reserve and both loops
    // see a size of at least 0.
    const int count = api.GetColSents() > 0 ? api.GetColSents() : 0;
    sentences.reserve(static_cast<std::size_t>(count));
    {
        ProgressRule progress(sink, count);
        for (int i = 0; i < count; ++i) {
            const char* text = api.GetSentText(i);
            // A null sentence becomes an empty string, so each list index still matches the
            // library's sentence index.
            sentences.emplace_back(text ? text : "");
            progress.advance(i);
        }
    }
    sink.log(QStringLiteral("Время построение списка предложений: ") + watch.text());
    sink.status(QStringLiteral("Сохранение результата..."));

    const QString table = store::schema::kSentencesPrefix + QString::number(session.textId);
    // Columns: id, sentence.
    store::fillResultTable(
        store, table, store::schema::kSentencesColumns, session.textId, store::KindSentences,
        [&sink, &sentences, count](store::RowWriter& insert, int id) {
            ProgressRule progress(sink, count);
            for (int i = 0; i < count; ++i) {
                const store::BoundText sentence(fromCp1251(sentences[static_cast<std::size_t>(i)]));
                // The id is raised before the insert, so a failed insert still uses up its id and
                // the next sentence gets the following one.
                insert.setInt(0, ++id);
                insert.setText(1, sentence);
                // Only this row's failure is caught: it is logged with the sentence and the loop
                // goes on to the next sentence.
                try {
                    insert.insert();
                } catch (const Error&) {
                    sink.log(QStringLiteral("Error:: "));
                    sink.log(sentence.text);
                }
                progress.advance(i);
            }
        });

    sink.log(QStringLiteral("Количество предложений: ") + QString::number(count));
    sink.log(QString());
    sink.log(QString());
    sink.status(QStringLiteral("Создание списка предложений завершено"));
    sink.progressReset(100);
    return sentences;
}

}  // namespace quillon::analysis
