/*
 * Turns scenario text into steps in one pass over its lines. ParseScript hands each line that is
 * neither blank nor a comment to SplitWords, takes the first word as the keyword and keeps the
 * rest as arguments. A trailing bare "<<MARK" makes it consume the following lines as that step's
 * block. The first error ends the parse, but steps read before it stay in the result, so callers
 * must check errorLine before using them.
 */
#include "ScenarioScript.h"

#include <QRegularExpression>
#include <QStringList>

// Clears words first, so a caller may reuse its list. On failure the list still holds the words
// finished before the error.
bool SplitWords(const QString& line, QList<Token>& words, QString& error) {
    words.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && line.at(i).isSpace()) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        Token token;
        if (line.at(i) == QLatin1Char('"')) {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = line.at(i);
                if (c == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == QLatin1Char('\\')) {
                    // This check keeps the read of the next character inside the line.
                    if (i + 1 >= n) {
                        error = QStringLiteral("a backslash ends the line");
                        return false;
                    }
                    const QChar e = line.at(i + 1);
                    if (e == QLatin1Char('n')) {
                        token.text += QLatin1Char('\n');
                    } else if (e == QLatin1Char('r')) {
                        token.text += QLatin1Char('\r');
                    } else if (e == QLatin1Char('t')) {
                        token.text += QLatin1Char('\t');
                    } else if (e == QLatin1Char('"') || e == QLatin1Char('\\')) {
                        token.text += e;
                    } else {
                        error = QStringLiteral("unknown escape \\") + e;
                        return false;
                    }
                    // Both characters are skipped together, so an escaped quote never reaches the
                    // test that closes the text.
                    i += 2;
                    continue;
                }
                token.text += c;
                ++i;
            }
            if (!closed) {
                error = QStringLiteral("a quoted text is not closed");
                return false;
            }
            // "abc"def would silently be two words; a typo like that is better refused.
            if (i < n && !line.at(i).isSpace()) {
                error = QStringLiteral("a quoted text runs into the next word");
                return false;
            }
        } else {
            // Quotes and backslashes have no special meaning inside a bare word: C:\new stays as
            // typed.
            while (i < n && !line.at(i).isSpace()) {
                token.text += line.at(i);
                ++i;
            }
        }
        words.append(token);
    }
    return true;
}

ParsedScript ParseScript(const QString& text) {
    ParsedScript result;
    // Empty lines are kept by the split, so index plus one is the line number in the file.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        Step step;
        step.line = static_cast<int>(i + 1);
        step.source = trimmed;
        QList<Token> words;
        QString error;
        if (!SplitWords(trimmed, words, error)) {
            result.errorLine = step.line;
            result.error = error;
            return result;
        }
        // The trimmed line is not empty, so a successful split yields at least one word to take.
        step.keyword = words.takeFirst().text;
        const qsizetype keywordEnd = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        // Cut from the unsplit line, so quotes, escapes and a block marker remain: for write "a b"
        // <<END, raw is "a b" <<END while args holds only a b.
        step.raw = keywordEnd < 0 ? QString() : trimmed.mid(keywordEnd).trimmed();

        // A quoted "<<END" or a lone << stays an ordinary argument.
        if (!words.isEmpty() && !words.last().quoted &&
            words.last().text.startsWith(QLatin1String("<<")) && words.last().text.size() > 2) {
            const QString mark = words.takeLast().text.mid(2);
            QString block;
            bool closed = false;
            // Advances the outer loop's index, so block lines are never parsed as steps.
            // Indentation, blank lines and # lines are kept, while the closing mark itself may be
            // indented.
            for (++i; i < lines.size(); ++i) {
                if (lines.at(i).trimmed() == mark) {
                    closed = true;
                    break;
                }
                block += lines.at(i) + QLatin1Char('\n');
            }
            if (!closed) {
                result.errorLine = step.line;
                result.error = QStringLiteral("the block is not closed by a line ") + mark;
                return result;
            }
            step.block = block;
        }
        step.args = words;
        result.steps.append(step);
    }
    return result;
}
