// Reads the progress and the outcome of a job from the output of its hdl_dump command.
#pragma once

#include <QString>
#include <optional>

namespace interpret {

struct JobProgress {
    // "" or the outcome text the chunk holds, e.g. "Aborted", "Error (File exists)". When it is
    // set the chunk is read no further and the figures below are not to be shown; the job's
    // result is decided only when its tool has ended (JudgeJobEnd).
    QString outcome;
    std::optional<QString> remaining; // the time remaining, when the chunk gives a valid one
    std::optional<QString> speed;     // the whole speed label, "Speed: 23.46 MB/sec ...", if any
    int percent = 0;                  // the job's progress, 0..100; 0 when the chunk has no "%"
    bool hasPercent = false;          // the chunk gives a percentage at all (else bars stay)
};

// What one chunk of a job's output says.
JobProgress ParseJobProgress(const QString& chunk);

// The run's progress, 0..100: jobs before currentJob (1-based) count whole, the current one by
// its percent, all of them equal shares of jobCount; out-of-range arguments are clamped.
int OverallProgress(int percent, int jobCount, int currentJob);

} // namespace interpret
