#include "jobs/JobCommands.h"

#include "tool/QuoteIfSpaced.h"

#include <QStringList>

namespace {
// Only blanks go: a tab at the end belongs to the last word.
QString withoutTrailingBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    text.truncate(end);
    return text;
}
} // namespace

QString FlagsOfCell(const QString& flagsCell) {
    QStringList flags;
    for (const QString& word : flagsCell.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!word.startsWith(QLatin1Char('*'))) {
            flags << word;
        }
    }
    return flags.join(QLatin1Char(' '));
}

QString DmaOfCell(const QString& flagsCell) {
    for (const QString& word : flagsCell.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1Char('*'))) {
            return word;
        }
    }
    return {};
}

QString FlagsCell(const QString& flags, const QString& dma) {
    if (flags.isEmpty() || dma.isEmpty()) {
        return flags + dma;
    }
    return flags + QLatin1Char(' ') + dma;
}

QString BuildInstallCommand(const JobRow& row, const InstallOptions& options) {
    const QString command = row.type == QLatin1String("DVD-ROM") ? QStringLiteral("inject_dvd")
                                                                 : QStringLiteral("inject_cd");
    QStringList words{command, QuoteIfSpaced(row.destination), QuoteIfSpaced(row.name),
                      QuoteIfSpaced(row.source)};
    // The tool takes an empty startup literally and installs a game that cannot boot; flags and
    // DMA are told apart by their first character, so they may follow the source directly.
    if (!row.startup.isEmpty()) {
        words << QuoteIfSpaced(row.startup);
    }
    const QString flags = FlagsOfCell(row.flags);
    if (!flags.isEmpty()) {
        words << flags;
    }
    QString dma = DmaOfCell(row.flags);
    if (dma.isEmpty() && options.dmaRequired) {
        dma = options.defaultDma;
    }
    if (!dma.isEmpty() && options.dmaAccepted) {
        words << dma;
    }
    return withoutTrailingBlanks(words.join(QLatin1Char(' ')));
}

QString BuildDumpCommand(const JobRow& row) {
    return withoutTrailingBlanks(QStringLiteral("dump ") % QuoteIfSpaced(row.source) %
                                 QLatin1Char(' ') % QuoteIfSpaced(row.destination));
}

QString BuildCopyCommand(const JobRow& row) {
    return QStringLiteral("extract ") % QuoteIfSpaced(row.source) % QLatin1Char(' ') %
           QuoteIfSpaced(row.name) % QLatin1Char(' ') % QuoteIfSpaced(row.destination);
}

QString BuildCopyHddCommand(const JobRow& row, const QString& selection) {
    return QStringLiteral("copy_hdd ") % QuoteIfSpaced(row.source) % QLatin1Char(' ') %
           QuoteIfSpaced(row.destination) % QLatin1Char(' ') % selection;
}

std::optional<QString> CopySelection(const QStringList& sourceTitles, const QString& title) {
    // A missing letter means yes to the tool, so every game of the source gets one.
    QString letters;
    bool chosen = false;
    for (const QString& listed : sourceTitles) {
        const bool match = !chosen && listed == title;
        chosen = chosen || match;
        letters += match ? QLatin1Char('y') : QLatin1Char('n');
    }
    if (!chosen) {
        return std::nullopt;
    }
    return letters;
}

namespace {
// The output's lines and progress records, each without the blanks that pad it.
QStringList segmentsOf(const QString& output) {
    QStringList segments;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= output.size(); ++i) {
        if (i == output.size() || output.at(i) == QLatin1Char('\r') ||
            output.at(i) == QLatin1Char('\n')) {
            QString segment = output.mid(start, i - start);
            while (segment.startsWith(QLatin1Char(' '))) {
                segment.remove(0, 1);
            }
            segments << withoutTrailingBlanks(segment);
            start = i + 1;
        }
    }
    return segments;
}
} // namespace

// copy_hdd reports each game it copies on stdout and each it skips on stderr:
//   "  FFX copied.         "
//   " ...skipping FFX"
//   "Nothing to do."
std::optional<QString> CopyHddOutcome(const QString& wholeOutput, const QString& title) {
    QString name = title;
    while (name.startsWith(QLatin1Char(' '))) {
        name.remove(0, 1);
    }
    const QString copied = name + QStringLiteral(" copied.");
    const QString skipped = QStringLiteral("...skipping ") + title;
    bool nothing = false;
    for (const QString& segment : segmentsOf(wholeOutput)) {
        if (segment == copied) {
            return QStringLiteral("Complete");
        }
        if (segment == skipped) {
            return QStringLiteral("Skipped (already on the target)");
        }
        nothing = nothing || segment == QLatin1String("Nothing to do.");
    }
    if (nothing) {
        return QStringLiteral("Error (game not found on the source)");
    }
    return std::nullopt;
}
