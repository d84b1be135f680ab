#include "interpret/JobOutcome.h"

#include "interpret/ToolOutputLines.h"

#include <array>

namespace interpret {

namespace {

struct OutcomeRow {
    QLatin1String found;
    QLatin1String result;
};

// Tested in this order, the first text found decides; each condition is listed in the
// Windows tool's wording and then the C library's wording of the Linux tool.
const std::array<OutcomeRow, 9> kOutcomes{{
    {QLatin1String("Interrupted."), QLatin1String("Aborted")},
    {QLatin1String("Input or output is unsupported."),
     QLatin1String("Error (Input or output is unsupported)")},
    {QLatin1String(": The file exists."), QLatin1String("Error (File exists)")},
    {QLatin1String(": File exists"), QLatin1String("Error (File exists)")},
    {QLatin1String("There is not enough space on the disk."),
     QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("No space left on device"), QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("not enough free space."), QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("The parameter is incorrect."),
     QLatin1String("Error (The parameter is incorrect)")},
    {QLatin1String("Invalid argument"), QLatin1String("Error (The parameter is incorrect)")},
}};

JobOutcome Failed(const QString& result) {
    return JobOutcome{result, false};
}

} // namespace

QString OutcomeText(const QString& text) {
    for (const OutcomeRow& row : kOutcomes) {
        if (text.contains(row.found)) {
            return row.result;
        }
    }
    return {};
}

JobOutcome JudgeJobEnd(const ToolResult& result, const QString& command, bool stopRequested) {
    if (result.end == ToolResult::End::FailedToStart) {
        return Failed(QLatin1String("Error (") + EndDescription(result) + QLatin1Char(')'));
    }
    // A tool that printed its usage never ran the command, whatever else it printed.
    if (HoldsUsage(result.output, command)) {
        const QString usage = UsageLine(result.output, command);
        return Failed(usage.isEmpty()
                          ? QStringLiteral("Error (hdl_dump did not accept the command)")
                          : QLatin1String("Error (hdl_dump did not accept the command: ") + usage +
                                QLatin1Char(')'));
    }
    const QString outcome = OutcomeText(result.output);
    if (!outcome.isEmpty()) {
        return Failed(outcome);
    }
    if (result.succeeded()) {
        // Small images finish before the first progress record, so "100%" is not required.
        return JobOutcome{QStringLiteral("Complete"), true};
    }
    if (stopRequested || result.interrupted) {
        return Failed(QStringLiteral("Aborted"));
    }
    const QString line = LastMessageLine(result.output);
    return Failed(QLatin1String("Error (") + (line.isEmpty() ? EndDescription(result) : line) +
                  QLatin1Char(')'));
}

} // namespace interpret
