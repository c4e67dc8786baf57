#pragma once
// quillon-batch analyse --queue: a worker process of the analysis queue on a
// PostgreSQL server (corpus/AnalysisQueue.h), which `quillon-batch queue add`
// fills.
//
// The options of the analysis belong to the worker, not to the queue: every
// text a worker takes is analysed with the options of its own command line,
// so workers started with different options analyse their texts differently.
// The category of a text is the queue's (given to queue add).

#include <QString>

#include "analysis/Driver.h"
#include "core/LibraryBinding.h"
#include "core/TextEncoding.h"

namespace quillon::batch {

struct QueueWork {
    QString save;
    TextEncoding encoding = TextEncoding::Detect;
    int jobs = 1;
    bool predict = false;
    bool disambiguate = false;
    analysis::AnalysisParameters parameters;
};

// Takes texts from the queue of the program's database on work.jobs threads
// until none is waiting and no other worker is analysing one (whose worker
// might die and leave it), analysing each as `analyse` does. Each text's log
// lines are printed together when it is finished, a summary at the end.
// Returns 0 when every text this process took was analysed, 1 when one
// failed (it is marked failed with its reason in the queue); throws Error
// on SQLite (refused with the reason) and when the database fails, Cancelled
// at Ctrl+C (the texts being analysed wait again for any worker).
int analyseQueue(const LibraryBinding& library, const QueueWork& work);

}  // namespace quillon::batch
