#include "tool/CommandLine.h"

namespace {
bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

// Reads words such as:  prog "two words" a\"b "c:\dir\\" ""
// Blanks and tabs separate words outside quotes; a double quote toggles grouping; 2n
// backslashes before a double quote give n backslashes and the quote still toggles, 2n+1 give
// n backslashes and a literal double quote; any other backslash is literal. A word that
// consists only of a quoted empty group ("") is an empty argument.
QStringList SplitCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype run = 0;
            while (i < length && commandLine.at(i) == QLatin1Char('\\')) {
                ++run;
                ++i;
            }
            inWord = true;
            if (i < length && commandLine.at(i) == QLatin1Char('"')) {
                word.append(QString(run / 2, QLatin1Char('\\')));
                if (run % 2 == 1) {
                    word.append(QLatin1Char('"'));
                } else {
                    inQuotes = !inQuotes;
                }
                ++i;
            } else {
                word.append(QString(run, QLatin1Char('\\')));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            inWord = true;
        } else if (isSeparator(c) && !inQuotes) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else {
            word.append(c);
            inWord = true;
        }
        ++i;
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}
