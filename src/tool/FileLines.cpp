/*
 * Cuts a text into line views in one forward pass, keeping empty lines.
 */
#include "tool/FileLines.h"

QList<QByteArrayView> SplitFileLines(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\n' && c != '\r') {
            continue;
        }
        lines.append(text.sliced(start, at - start));
        // Without this step the LF of a CR LF would add an empty line.
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < text.size()) {
        lines.append(text.sliced(start));
    }
    return lines;
}
