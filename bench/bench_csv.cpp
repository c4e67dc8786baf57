// CSV export of a large pair table: rows per second of store::exportCsv on
// an SQLite database filled with BENCH_CSV_ROWS rows (default 1,000,000) of
// the pair table's layout.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "store/CsvExport.h"
#include "store/ResultTable.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/Store.h"

using namespace quillon;
using namespace quillon::store;

namespace {

// Built once per process and shared by every run of the benchmark. The store is declared after the
// temporary directory, so it is destroyed first, before the directory and its database file go
// away.
struct PairDatabase {
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    qint64 rows = 0;

    PairDatabase() {
        const char* n = std::getenv("BENCH_CSV_ROWS");
        // An unset or empty BENCH_CSV_ROWS gives the default of 1,000,000 rows; any other text
        // goes through atoll.
        rows = n && *n ? std::atoll(n) : 1'000'000;
        store = std::make_unique<Store>(Settings::sqlite(dir.filePath("bench.db")));
        ResultTable table(*store, QStringLiteral("pares_1"), schema::kParesColumns);
        const BoundText words[] = {
            BoundText(QStringLiteral("мама")), BoundText(QStringLiteral("рама")),
            BoundText(QStringLiteral("окно")), BoundText(QStringLiteral("газета"))};
        // Ids continue from lastId + 1. The two text columns cycle through 16 word pairs; for
        // example, i = 5 gives words[1], words[1], 5, 5 and 0.
        table.fill([&](RowWriter& insert, int lastId) {
            for (qint64 i = 0; i < rows; ++i) {
                insert.setInt(0, lastId + 1 + i);
                insert.setText(1, words[i % 4]);
                insert.setText(2, words[(i / 4) % 4]);
                insert.setInt(3, i % 17);
                insert.setInt(4, i % 13);
                insert.setInt(5, i / 10);
                insert.insert();
            }
        });
    }
};

PairDatabase& database() {
    // A function-local static, so the slow fill happens on the first call, outside the timed loop.
    static PairDatabase db;
    return db;
}

void BM_ExportCsv(benchmark::State& state) {
    PairDatabase& db = database();
    const QString path = db.dir.filePath("pares.csv");
    qint64 rows = 0;
    // Each iteration overwrites the same file, and rows keeps the count from the last export.
    for (auto _ : state)
        rows = exportCsv(*db.store, QStringLiteral("pares_1"), path);
    if (rows != db.rows)
        state.SkipWithError("row count differs");
    // An iteration-invariant rate multiplies the per-export row count by the iterations and
    // divides by elapsed time, which yields rows per second.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
