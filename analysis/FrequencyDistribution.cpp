/*
 * Counts how many words of the session's full vocabulary share each friquency and stores one row
 * per group in a per-text table. frequencyGroups collapses runs of adjacent equal friquency, and
 * BuildFrequencyDistribution writes those groups as rows, then registers the table for the text.
 */
#include "analysis/FrequencyDistribution.h"

#include "analysis/Support.h"
#include "store/ResultTable.h"
#include "store/Schema.h"

namespace quillon::analysis {

std::vector<FrequencyGroup> frequencyGroups(const WordList& vocabulary) {
    std::vector<FrequencyGroup> groups;
    std::size_t i = 0;
    // Run-length scan: friquencies 5, 5, 3 give {5, 2} and {3, 1}; an empty list gives no groups,
    // and equal values that are not adjacent give separate groups.
    while (i < vocabulary.size()) {
        const std::int32_t f = vocabulary[i].friquency;
        std::size_t j = i;
        while (j < vocabulary.size() && vocabulary[j].friquency == f) {
            ++j;
        }
        groups.push_back(FrequencyGroup{f, static_cast<std::int32_t>(j - i)});
        i = j;
    }
    return groups;
}

void BuildFrequencyDistribution(store::Store& store, const Session& session, CommandSink& sink) {
    sink.status(QStringLiteral("Расчет частот..."));
    const WordList& vocabulary = session.fullVocabulary;
    store::ResultTable table(store,
                             store::schema::kWordsFriquencyPrefix + QString::number(session.textId),
                             store::schema::kWordsFriquencyColumns);
    // Columns: id, friquency, wordsnumber.
    table.fill([&sink, &vocabulary](store::RowWriter& insert, int id) {
        ProgressRule progress(sink, static_cast<int>(vocabulary.size()));
        int start = 0;  // index of the group's first entry
        for (const FrequencyGroup& group : frequencyGroups(vocabulary)) {
            // The bar moves by vocabulary entries passed, not by groups, so its range matches
            // vocabulary.size().
            progress.advance(start);
            // Rows are numbered on from the id that fill passes in, the first row taking id + 1.
            insert.setInt(0, ++id);
            insert.setInt(1, group.friquency);
            insert.setInt(2, group.wordsnumber);
            insert.insert();
            start += group.wordsnumber;
        }
    });
    sink.status(QStringLiteral("Сохранение результата..."));
    table.registerFor(session.textId, store::KindFrequency);

    sink.log(QStringLiteral("Расчет частот завершен"));
    sink.log(QString());
    sink.log(QString());
    sink.status(QStringLiteral("Расчет частот завершен"));
    sink.progressReset(100);
}

}  // namespace quillon::analysis
