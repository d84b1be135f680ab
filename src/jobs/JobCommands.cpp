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

QString BuildInstallCommand(const JobRow& row) {
    const QString command = row.type == QLatin1String("DVD-ROM") ? QStringLiteral("inject_dvd")
                                                                 : QStringLiteral("inject_cd");
    QStringList words{command, QuoteIfSpaced(row.destination), QuoteIfSpaced(row.name),
                      QuoteIfSpaced(row.source)};
    // The tool takes an empty startup argument literally and installs a game that cannot boot;
    // left out, it reads the startup from the disc. The flags may follow the source directly.
    if (!row.startup.isEmpty()) {
        words << QuoteIfSpaced(row.startup);
    }
    if (!row.flags.isEmpty()) {
        words << row.flags;
    }
    return withoutTrailingBlanks(words.join(QLatin1Char(' ')));
}

QString BuildDumpCommand(const JobRow& row) {
    return withoutTrailingBlanks(QStringLiteral("dump ") % QuoteIfSpaced(row.source) %
                                 QLatin1Char(' ') % QuoteIfSpaced(row.destination));
}

QString BuildCopyCommand(const JobRow& row, const QString& selectedTask) {
    QString target;
    if (selectedTask == QLatin1String("Copy to HDD") ||
        selectedTask == QLatin1String("Copy to PS2")) {
        target = row.destination % QLatin1Char(':') % row.name;
    } else {
        target = row.destination;
    }
    return QStringLiteral("extract ") % QuoteIfSpaced(row.source) % QLatin1Char(' ') %
           QuoteIfSpaced(row.name) % QLatin1Char(' ') % QuoteIfSpaced(target);
}
