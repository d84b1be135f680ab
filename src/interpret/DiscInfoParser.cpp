#include "interpret/DiscInfoParser.h"

#include "interpret/TextRules.h"

#include <QRegularExpression>
#include <algorithm>

namespace interpret {

// One line: media ("CD", "DVD" or "?", after "dual-layer " for a two-layer disc), the size, the
// volume label and the startup file, each quoted, and a trailing blank (not shown):
//   ? 4194304KB "FFX" "SLUS_203.12"
//   dual-layer DVD 8388608KB "FINAL FANTASY X" "SLUS_203.12"
// The label may hold blanks and even quotes, so it runs up to the last '" "' of the line.
DiscInfoResult ParseDiscInfo(const QString& chunk) {
    DiscInfoResult result;
    result.notReady = ContainsDeviceNotReady(chunk);
    static const QRegularExpression line(QStringLiteral(
        "^[ \\t]*(dual-layer[ \\t]+)?(CD|DVD|\\?)[ \\t]+(\\d+)KB[ \\t]+\"(.*)\"[ \\t]+\"([^\"]*)\"[ \\t]*\\r?$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(chunk);
    if (!m.hasMatch()) {
        return result;
    }
    result.isResult = true;
    result.dualLayer = m.capturedLength(1) > 0;
    const QString media = m.captured(2);
    if (media == QLatin1String("CD")) {
        result.type = QStringLiteral("CD-ROM");
    } else if (media == QLatin1String("DVD")) {
        result.type = QStringLiteral("DVD-ROM");
    }
    const double kilobytes = std::max(0.0, NumericValue(m.captured(3)));
    result.size = Format0_00(kilobytes / 1048576.0) + QLatin1String("GB");
    result.name = m.captured(4);
    result.startup = m.captured(5);
    return result;
}

} // namespace interpret
