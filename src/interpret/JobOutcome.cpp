#include "interpret/JobOutcome.h"

#include "interpret/TextRules.h"
#include "interpret/ToolOutputLines.h"

#include <QStringMatcher>
#include <array>

namespace interpret {

namespace {

struct OutcomeRow {
    const char* found;
    const char* result;
};

// Tested in this order, the first text found decides; each condition is listed in the
// Windows tool's wording and then the C library's wording of the Linux tool.
constexpr std::array<OutcomeRow, 9> kOutcomes{{
    {"Interrupted.", "Aborted"},
    {"Input or output is unsupported.", "Error (Input or output is unsupported)"},
    {": The file exists.", "Error (File exists)"},
    {": File exists", "Error (File exists)"},
    {"There is not enough space on the disk.", "Error (Insufficient disk space)"},
    {"No space left on device", "Error (Insufficient disk space)"},
    {"not enough free space.", "Error (Insufficient disk space)"},
    {"The parameter is incorrect.", "Error (The parameter is incorrect)"},
    {"Invalid argument", "Error (The parameter is incorrect)"},
}};

// Every read of a job's output is searched for all of them, so each search is prepared once.
const std::array<QStringMatcher, kOutcomes.size()>& OutcomeMatchers() {
    static const std::array<QStringMatcher, kOutcomes.size()> matchers = [] {
        std::array<QStringMatcher, kOutcomes.size()> prepared;
        for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
            prepared[i].setPattern(QLatin1String(kOutcomes[i].found));
        }
        return prepared;
    }();
    return matchers;
}

JobOutcome Failed(const QString& result) {
    return JobOutcome{result, false};
}

} // namespace

QString OutcomeText(const QString& text) {
    const auto& matchers = OutcomeMatchers();
    const TextCharacters held(text);
    for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
        if (held.MayHold(QLatin1String(kOutcomes[i].found)) && matchers[i].indexIn(text) >= 0) {
            return QLatin1String(kOutcomes[i].result);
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
