/*
 * Turns the text chdman printed into plain values by matching patterns, keeping no state between
 * calls. The description is searched as a whole, while the failure line is found by splitting the
 * output into lines and passing over the banner, the closing fatal line and the progress records.
 * Text that matches nothing gives default or empty values, not an error.
 */
#include "chd/ChdmanOutput.h"

#include <QRegularExpression>
#include <QStringList>

namespace chd {

namespace {

QStringList lines(const QString& text) {
    // Progress records end in a lone CR, lines in LF: both end a line here.
    static const QRegularExpression ends(QStringLiteral("[\r\n]+"));
    // A CR LF pair or a run of blank lines is one separator, so no empty line comes out.
    return text.split(ends, Qt::SkipEmptyParts);
}

bool isBanner(const QString& line) {
    return line.startsWith(QLatin1String("chdman - "));
}

} // namespace

ChdInfo ParseChdInfo(const QString& text) {
    static const QRegularExpression size(
        QStringLiteral("^\\s*Logical size:\\s*([0-9][0-9,.']*)\\s*bytes"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression tag(QStringLiteral("Tag='([^']{4})'"));
    static const QRegularExpression version(QStringLiteral("^\\s*File Version:"),
                                            QRegularExpression::MultilineOption);
    ChdInfo info;
    const QRegularExpressionMatch sizeMatch = size.match(text);
    if (sizeMatch.hasMatch()) {
        QString digits = sizeMatch.captured(1);
        // Grouping marks go before the conversion: "5,013,504" becomes 5013504.
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        bool ok = false;
        const qint64 bytes = digits.toLongLong(&ok);
        // Digits too large for qint64 leave logicalBytes at 0, while read below still becomes
        // true.
        if (ok) {
            info.logicalBytes = bytes;
        }
    }
    // Either line is proof enough of a description, so a CHD whose size line is not recognised
    // still counts as read.
    info.read = sizeMatch.hasMatch() || version.match(text).hasMatch();
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name == QLatin1String("CHT2") || name == QLatin1String("CHTR") ||
            name == QLatin1String("CHCD") || name == QLatin1String("CHGT")) {
            info.cdForm = true;
        }
    }
    return info;
}

std::optional<double> LastPercent(const QString& text) {
    // The words "% complete" must be there, so a record cut off after "42.7" is not reported until
    // the rest has been joined to it.
    static const QRegularExpression record(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)% complete"));
    std::optional<double> last;
    for (QRegularExpressionMatchIterator it = record.globalMatch(text); it.hasNext();) {
        bool ok = false;
        const double value = it.next().captured(1).toDouble(&ok);
        if (ok) {
            last = qBound(0.0, value, 100.0);
        }
    }
    return last;
}

QString FailureLine(const QString& output) {
    QString error;
    QString other;
    for (const QString& raw : lines(output)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || isBanner(line) || line.startsWith(QLatin1String("Fatal error occurred"))) {
            continue;
        }
        // Without this, a run that printed only progress would give its last record as the reason.
        if (LastPercent(line)) {
            continue;
        }
        if (line.startsWith(QLatin1String("Error"))) {
            error = line;
        }
        other = line;
    }
    return error.isEmpty() ? other : error;
}

} // namespace chd
