#include "interpret/ToolOutputLines.h"

#include "interpret/AnsiEscapes.h"

#include <QList>

namespace interpret {

namespace {

const QLatin1String kUsage("Usage:");
const QLatin1String kUnrecognized(": unrecognized command.");
// The first line of the tool's general usage: "hdl_dump-0.9.2 by The Bob ...".
const QLatin1String kUsageHeader("hdl_dump-");

bool IsBlankOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView TrimBlanksAndTabs(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrTab(text.at(first))) {
        ++first;
    }
    while (last > first && IsBlankOrTab(text.at(last - 1))) {
        --last;
    }
    return text.mid(first, last - first);
}

// The output cut at every line end: LF, CR LF and the lone CR that ends a progress record.
QList<QStringView> Segments(QStringView text) {
    QList<QStringView> segments;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char('\n') ||
            text.at(i) == QLatin1Char('\r')) {
            segments.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

bool IsUnrecognized(QStringView line, const QString& command) {
    return command.isEmpty() ? line.endsWith(kUnrecognized)
                             : line == QString(command + kUnrecognized);
}

// Where the usage or help text begins (an index into segments), or -1 when there is none.
qsizetype UsageStart(const QList<QStringView>& segments, const QString& command) {
    qsizetype first = -1;
    bool found = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QStringView line = TrimBlanksAndTabs(segments.at(i));
        const bool usage = line.startsWith(kUsage);
        if (usage || IsUnrecognized(line, command)) {
            found = true;
        }
        if (first < 0 &&
            (usage || line.startsWith(kUsageHeader) || IsUnrecognized(line, command))) {
            first = i;
        }
    }
    return found ? first : -1;
}

} // namespace

bool IsProgressRecord(QStringView segment) {
    qsizetype i = 0;
    while (i < segment.size() && segment.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    const qsizetype digits = i;
    while (i < segment.size() && segment.at(i) >= QLatin1Char('0') &&
           segment.at(i) <= QLatin1Char('9')) {
        ++i;
    }
    return i > digits && i < segment.size() && segment.at(i) == QLatin1Char('%');
}

bool HoldsUsage(const QString& output, const QString& command) {
    const QString text = StripAnsiEscapes(output);
    return UsageStart(Segments(text), command) >= 0;
}

// A command's help, as the tool prints it for wrong arguments:
//   Usage:	inject_dvd target name source [startup] [flags] dma [@slice_index]
//   ...description lines...
QString UsageLine(const QString& output, const QString& command) {
    const QString text = StripAnsiEscapes(output);
    const QList<QStringView> segments = Segments(text);
    QStringView usage;
    for (const QStringView segment : segments) {
        const QStringView line = TrimBlanksAndTabs(segment);
        if (IsUnrecognized(line, command)) {
            // The general usage of a tool that lacks the command names no usage of it.
            return {};
        }
        if (usage.isNull() && line.startsWith(kUsage)) {
            usage = TrimBlanksAndTabs(line.mid(kUsage.size()));
        }
    }
    return usage.left(kMessageLineLimit).toString();
}

QString LastMessageLine(const QString& output) {
    const QString text = StripAnsiEscapes(output);
    const QList<QStringView> segments = Segments(text);
    qsizetype end = UsageStart(segments, {});
    if (end < 0) {
        end = segments.size();
    }
    for (qsizetype i = end - 1; i >= 0; --i) {
        const QStringView line = segments.at(i).trimmed();
        if (!line.isEmpty() && !IsProgressRecord(segments.at(i))) {
            return line.left(kMessageLineLimit).toString();
        }
    }
    return {};
}

QString EndDescription(const ToolResult& result) {
    switch (result.end) {
    case ToolResult::End::Exited:
        return QStringLiteral("hdl_dump ended with code %1").arg(result.exitCode);
    case ToolResult::End::Signalled:
        return QStringLiteral("hdl_dump was killed by signal %1").arg(result.signal);
    case ToolResult::End::FailedToStart:
        break;
    }
    return QStringLiteral("hdl_dump could not be started: ") + result.startError;
}

} // namespace interpret
