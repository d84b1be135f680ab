#include "interpret/ToolGenerationParser.h"

#include "interpret/AnsiEscapes.h"
#include "interpret/TextRules.h"

#include <QRegularExpression>
#include <QSet>

namespace interpret {

namespace {

// Command names the usage lists. Older builds give them comma-separated after "Where command is
// one of:" (a "*" marks the ones that write), the current one a command per line with its
// description after it:
//   dump, compare_iin, toc, hdl_toc, *delete, ...
//   \e[1mhdl_toc\e[0m device [--csv]   - lists the games
QSet<QString> ListedCommands(const QStringList& lines) {
    QSet<QString> commands;
    const auto addWord = [&commands](QString word) {
        word = word.trimmed();
        while (word.startsWith(QLatin1Char('*'))) {
            word.remove(0, 1);
        }
        const qsizetype end = word.indexOf(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
        if (end >= 0) {
            word.truncate(end);
        }
        if (!word.isEmpty()) {
            commands.insert(word);
        }
    };
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char(','))) {
            for (const QString& part : line.split(QLatin1Char(','))) {
                addWord(part);
            }
        } else {
            addWord(line.trimmed().section(QLatin1Char(' '), 0, 0));
        }
    }
    return commands;
}

// "hdl_dump-0.9.1 ..." -> 901; 0 when no version is printed.
int VersionOf(const QString& usage) {
    static const QRegularExpression version(QStringLiteral("hdl_dump-(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = version.match(usage);
    if (!m.hasMatch()) {
        return 0;
    }
    return m.captured(1).toInt() * 10000 + m.captured(2).toInt() * 100 + m.captured(3).toInt();
}

// The "Usage:" line of a command's help: "Usage:\tinject_dvd target name source [startup] ...".
QString UsageLine(const QStringList& lines) {
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("Usage:")) &&
            trimmed.contains(QLatin1String("inject_dvd"))) {
            return trimmed;
        }
    }
    return {};
}

} // namespace

ToolCapabilities ParseToolGeneration(const QString& usageOutput, const QString& injectDvdHelp) {
    ToolCapabilities caps;
    const QString usage = StripAnsiEscapes(usageOutput);
    if (usage.trimmed().isEmpty()) {
        return caps;
    }
    const QStringList usageLines = SplitLinesLf(usage);
    const QSet<QString> commands = ListedCommands(usageLines);
    const int version = VersionOf(usage);
    const bool commaList = usage.contains(QLatin1String("Where command is one of"));

    if (version != 0 && version <= 901) {
        caps.generation = ToolBuild::Old;
    } else if (commaList) {
        caps.generation = ToolBuild::Build2013;
    } else {
        caps.generation = ToolBuild::Current;
    }
    caps.hasDelete = commands.contains(QStringLiteral("delete"));
    // In 2013-2020 builds "initialize" only writes ./MBR.KELF as a boot record: never a format.
    caps.initializeFormats = commands.contains(QStringLiteral("initialize")) &&
                             caps.generation != ToolBuild::Build2013;
    caps.needsInstallFiles = caps.generation == ToolBuild::Old;

    // A DMA argument is required where the help shows it bare ("dma") rather than in brackets
    // ("[*dma]"). Without a help line the usage's own inject line decides.
    QString usageLine = UsageLine(SplitLinesLf(StripAnsiEscapes(injectDvdHelp)));
    if (usageLine.isEmpty()) {
        for (const QString& line : usageLines) {
            if (line.contains(QLatin1String("inject_dvd"))) {
                usageLine = line.trimmed();
                break;
            }
        }
    }
    if (caps.generation != ToolBuild::Old) {
        static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
        QString bare = usageLine;
        bare.remove(bracketed);
        static const QRegularExpression dmaWord(QStringLiteral("(^|\\s)\\*?dma(\\s|$)"));
        caps.dmaRequired = dmaWord.match(bare).hasMatch();
        caps.dmaAccepted = caps.dmaRequired || usageLine.contains(QLatin1String("dma"));
    }
    return caps;
}

QString ToolGenerationText(ToolBuild generation) {
    switch (generation) {
    case ToolBuild::Current:
        return QStringLiteral("hdl_dump: current build (2021 or later)");
    case ToolBuild::Build2013:
        return QStringLiteral("hdl_dump: 2013\u20132020 build (needs a DMA mode)");
    case ToolBuild::Old:
        return QStringLiteral("hdl_dump: old build (0.9.1 or earlier)");
    case ToolBuild::NotFound:
        break;
    }
    return QStringLiteral("hdl_dump: not found");
}

} // namespace interpret
