// Feeds arbitrary output to the job progress and job outcome readers, as whole texts and as the
// chunks a run might deliver them in, and checks what their results promise.
#include "FuzzCheck.h"

#include "interpret/JobOutcome.h"
#include "interpret/JobProgressParser.h"
#include "interpret/ToolOutputLines.h"

#include <QSet>
#include <cstring>
#include <limits>

namespace {

// Every result of the outcome table, and the end of a stopped job.
const QSet<QString>& FixedOutcomes() {
    static const QSet<QString> outcomes{
        QStringLiteral("Complete"),
        QStringLiteral("Aborted"),
        QStringLiteral("Error (Input or output is unsupported)"),
        QStringLiteral("Error (File exists)"),
        QStringLiteral("Error (Insufficient disk space)"),
        QStringLiteral("Error (The parameter is incorrect)"),
    };
    return outcomes;
}

void CheckChunk(const QString& chunk) {
    const interpret::JobProgress progress = interpret::ParseJobProgress(chunk);
    FUZZ_CHECK(progress.percent >= 0 && progress.percent <= 100);
    FUZZ_CHECK(progress.outcome != QLatin1String("Complete"));
    if (!progress.outcome.isEmpty()) {
        FUZZ_CHECK(FixedOutcomes().contains(progress.outcome));
        FUZZ_CHECK(!progress.remaining && !progress.speed);
        FUZZ_CHECK(progress.percent == 0);
        FUZZ_CHECK(interpret::OutcomeText(chunk) == progress.outcome);
    }
    if (progress.speed) {
        FUZZ_CHECK(progress.speed->startsWith(QLatin1String("Speed: ")));
    }
}

int ReadInt(const uint8_t* data, size_t size, size_t at) {
    int value = 0;
    if (size >= at + sizeof value) {
        std::memcpy(&value, data + at, sizeof value);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString whole = FuzzText(data, size);
    CheckChunk(whole);

    // A run hands the output over in reads of any length; a cut in the first bytes' place.
    const qsizetype cut = size == 0 ? 0 : data[0] % (whole.size() + 1);
    CheckChunk(whole.left(cut));
    CheckChunk(whole.mid(cut));

    for (const bool stopRequested : {false, true}) {
        for (const int code : {0, 1, 100}) {
            ToolResult ended;
            ended.output = whole;
            ended.exitCode = code;
            const interpret::JobOutcome outcome =
                interpret::JudgeJobEnd(ended, QStringLiteral("inject_dvd"), stopRequested);
            FUZZ_CHECK(!outcome.result.isEmpty());
            // Only an exit with code 0 completes a job.
            FUZZ_CHECK(outcome.complete == (outcome.result == QLatin1String("Complete")));
            FUZZ_CHECK(!outcome.complete || code == 0);
            if (!outcome.result.startsWith(QLatin1String("Error ("))) {
                FUZZ_CHECK(FixedOutcomes().contains(outcome.result));
            } else {
                FUZZ_CHECK(outcome.result.endsWith(QLatin1Char(')')));
                FUZZ_CHECK(outcome.result.size() <= interpret::kMessageLineLimit + 60);
                FUZZ_CHECK(!outcome.result.contains(QLatin1Char('\n')) &&
                           !outcome.result.contains(QLatin1Char('\r')));
            }
        }
    }

    // The overall bar takes whatever numbers the run holds and stays within 0..100.
    const int percent = ReadInt(data, size, 0);
    const int jobCount = ReadInt(data, size, 4);
    const int currentJob = ReadInt(data, size, 8);
    const int overall = interpret::OverallProgress(percent, jobCount, currentJob);
    FUZZ_CHECK(overall >= 0 && overall <= 100);
    if (percent < std::numeric_limits<int>::max()) {
        FUZZ_CHECK(interpret::OverallProgress(percent + 1, jobCount, currentJob) >= overall);
    }
    if (jobCount >= 1) {
        FUZZ_CHECK(interpret::OverallProgress(100, jobCount, jobCount) == 100);
        FUZZ_CHECK(interpret::OverallProgress(0, jobCount, 1) == 0);
    }
    return 0;
}
