#include "tool/QuoteIfSpaced.h"

QString QuoteIfSpaced(const QString& text) {
    if (!text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('\t')) &&
        !text.contains(QLatin1Char('"'))) {
        return text;
    }
    return QuoteAlways(text);
}

QString QuoteAlways(const QString& text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // The backslashes before an escaped quote must themselves be escaped, or the
            // splitter would eat them as the quote's escape.
            quoted.append(QString(backslashes * 2 + 1, QLatin1Char('\\')));
        } else {
            quoted.append(QString(backslashes, QLatin1Char('\\')));
        }
        backslashes = 0;
        quoted.append(c);
    }
    // A run of backslashes right before the closing quote would otherwise escape it.
    quoted.append(QString(backslashes * 2, QLatin1Char('\\')));
    quoted.append(QLatin1Char('"'));
    return quoted;
}
