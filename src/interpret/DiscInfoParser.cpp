#include "interpret/DiscInfoParser.h"

#include "interpret/TextRules.h"

#include <algorithm>

namespace interpret {

namespace {

QString WithoutQuotes(QString text) {
    return text.remove(QLatin1Char('"'));
}

} // namespace

// A result is one line, fields separated by single blanks (two blanks leave an empty field):
//   "SLUS_203.12" "FFX"  4194304KB
//   "SLUS_203.12" "FFX" dual layer 4194304KB
DiscInfoResult ParseDiscInfo(const QString& chunk) {
    DiscInfoResult result;
    result.notReady = ContainsDeviceNotReady(chunk);
    result.isResult = chunk.startsWith(QLatin1String("\"S"));
    if (!result.isResult) {
        return result;
    }
    const QLatin1Char blank(' ');
    const qsizetype firstBlank = chunk.indexOf(blank);
    if (firstBlank < 0) {
        result.startup = WithoutQuotes(chunk);
    } else {
        result.startup = WithoutQuotes(chunk.left(firstBlank));
        const qsizetype secondBlank = chunk.indexOf(blank, firstBlank + 1);
        result.name = WithoutQuotes(secondBlank < 0
                                        ? chunk.mid(firstBlank + 1)
                                        : chunk.mid(firstBlank + 1, secondBlank - firstBlank - 1));
    }
    // Without a blank the whole chunk is the last field.
    const QString last = chunk.mid(chunk.lastIndexOf(blank) + 1);
    const qsizetype kb = last.indexOf(QLatin1String("KB"));
    if (kb >= 0) {
        const double kilobytes = std::max(0.0, NumericValue(last.left(kb)));
        result.size = Format0_00(kilobytes / 1048576.0) + QLatin1String("GB");
    }
    return result;
}

} // namespace interpret
