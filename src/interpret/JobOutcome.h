// The Result of a job once its hdl_dump command has ended, judged from how the tool ended.
#pragma once

#include "tool/ToolResult.h"

#include <QString>

namespace interpret {

struct JobOutcome {
    QString result;        // the "Result" cell: "Complete", "Aborted", "Error (...)"
    bool complete = false; // the tool did the job: it exited with 0 and reported no failure
};

// The result that the outcome table gives for a text ("Interrupted." gives "Aborted", "not enough
// free space." "Error (Insufficient disk space)", ...), or "" when the text holds none of them.
QString OutcomeText(const QString& text);

// The job's result from its tool's end record. command is the tool's command word
// ("inject_dvd"); stopRequested tells that the user pressed Stop during the job.
//   - usage or help in the output: "Error (hdl_dump did not accept the command[: <usage line>])"
//   - an outcome text of the table: its result
//   - exit code 0: "Complete" (whether or not "100%" was printed)
//   - stopped: "Aborted"
//   - else "Error (<last line that is neither progress nor usage>)", else
//     "Error (hdl_dump ended with code N)" / "Error (hdl_dump was killed by signal N)".
JobOutcome JudgeJobEnd(const ToolResult& result, const QString& command, bool stopRequested);

} // namespace interpret
