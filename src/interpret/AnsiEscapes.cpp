/*
 * Copies plain characters and skips each escape sequence in a single pass, keeping no state
 * between calls.
 */
#include "interpret/AnsiEscapes.h"

namespace interpret {

QString StripAnsiEscapes(const QString& text) {
    const QChar escape(0x1b);
    if (!text.contains(escape)) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != escape) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            break;
        }
        if (text.at(i + 1) == QLatin1Char('[')) {
            // Parameter and intermediate bytes (0x20..0x3f), then one final byte (0x40..0x7e).
            qsizetype j = i + 2;
            while (j < n && text.at(j).unicode() >= 0x20 && text.at(j).unicode() <= 0x3f) {
                ++j;
            }
            // A character that cannot end the sequence is not swallowed: in "ESC[1", newline, "A"
            // the skip stops at index 3, so the newline and the "A" are kept. At the end of the
            // text, j equals n and the loop ends.
            if (j < n && text.at(j).unicode() >= 0x40 && text.at(j).unicode() <= 0x7e) {
                ++j;
            }
            i = j;
        } else {
            i += 2;
        }
    }
    return out;
}

} // namespace interpret
