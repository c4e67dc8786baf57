#pragma once
// Shared pieces of the core tests: a sink that records what a command
// reported and table contents as text (the database: TempDatabase.h).

#include <QStringList>
#include <vector>

#include "core/CommandSink.h"
#include "store/Store.h"
#include "tests/support/TempDatabase.h"

namespace quillon::testing {

class RecordingSink : public CommandSink {
  public:
    void status(const QString& text) override { statuses << text; }
    void progressReset(int maximum) override {
        resets.push_back(maximum);
        steps.push_back(0);
    }
    void progressStep() override {
        if (steps.empty()) {
            steps.push_back(0);
        }
        ++steps.back();
    }
    void log(const QString& line) override { logs << line; }

    QStringList statuses;
    QStringList logs;
    std::vector<int> resets;  // maximum of every reset, in order
    std::vector<int> steps;   // steps made after each reset
};

// The given columns of every row of table ordered by id, each row's values
// joined by "|".
QStringList rows(store::Store& store, const QString& table,
                 const QString& columns = QStringLiteral("*"));
// The pair table pares_1 of five sentences (predlId 0..4) whose measures are
// worked out by hand: (кот, дом), (дом, мама), (мама, кот) in sentence 0;
// (дом, кот), (дом, мама), (кот, мама) in 1; (дом, сад) in 2; (сад, дом) in
// 3; (кот, дом) twice in 4. "дом" stands in every sentence.
void fillFiveSentencePairs(store::Store& store);
// Their network: network_1 with the weights кот|дом 12, мама|кот 7 and
// дом|мама 4, and the network vocabulary words_network_1 (дом 5, кот 3,
// мама 2, сад 2, all of type 1, and вода 1 of type 7, in no pair).
void fillFiveSentenceNetwork(store::Store& store);
// The Results rows as "id|name|textId|typeId|parent1Id|parent2Id|operId".
QStringList registry(store::Store& store);

}  // namespace quillon::testing
