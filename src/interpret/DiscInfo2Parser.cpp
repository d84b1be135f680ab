#include "interpret/DiscInfo2Parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace interpret {

DiscInfo2Result ParseDiscInfo2(const QString& output) {
    // The label may hold blanks and quotes of its own; the startup never does, so the startup
    // is the last quoted word and the label everything between the size and it.
    static const QRegularExpression answer(QStringLiteral(
        "^(dual-layer )?(CD|DVD|\\?) (\\d+)KB \"(.*)\" \"([^\"]*)\" ?$"));
    DiscInfo2Result result;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QRegularExpressionMatch m = answer.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        result.isResult = true;
        result.dualLayer = !m.captured(1).isEmpty();
        result.media = m.captured(2);
        result.sizeKb = m.captured(3).toLongLong();
        result.label = m.captured(4);
        result.startup = m.captured(5);
        return result;
    }
    return result;
}

} // namespace interpret
