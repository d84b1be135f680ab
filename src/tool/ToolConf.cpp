/*
 * Looks up a key's value in settings text made of key = value lines, where either side may stand
 * in double quotes. ToolConfValue cuts the text at LF, hands each line to ReadToolConfLine and
 * compares the parsed key byte for byte. A quoted key comes back unescaped, while a quoted value
 * stays raw with valueQuoted set, so its user has to unescape it.
 */
#include "tool/ToolConf.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

// The end of a quoted word that starts after the quote at `from`: the index of the next quote
// not escaped by a backslash, or the text's size when there is none.
qsizetype closingQuote(QByteArrayView text, qsizetype from) {
    for (qsizetype at = from; at < text.size(); ++at) {
        // Skips the escaped character too: in a\"b" the quote at index 2 is passed over and 4 is
        // returned.
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at;
        }
    }
    return text.size();
}

} // namespace

QByteArray UnescapeToolConfText(QByteArrayView text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != '\\' || at + 1 == text.size()) {
            result += c;
            continue;
        }
        const char next = text[++at];
        switch (next) {
        case '\\':
        case '"':
            result += next;
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 't':
            result += '\t';
            break;
        default:
            // An unknown escape keeps its backslash, so \q stays \q.
            result += c;
            result += next;
        }
    }
    return result;
}

ToolConfLine ReadToolConfLine(QByteArrayView line) {
    ToolConfLine parsed;
    qsizetype at = 0;
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    qsizetype equals = -1;
    if (at < line.size() && line[at] == '"') {
        const qsizetype close = closingQuote(line, at + 1);
        if (close >= line.size()) {
            return parsed;
        }
        parsed.key = UnescapeToolConfText(line.sliced(at + 1, close - at - 1));
        at = close + 1;
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        if (at >= line.size() || line[at] != '=') {
            // The key is already filled in here although isKey is still false, so callers must
            // test isKey first.
            return parsed;
        }
        equals = at;
    } else {
        // The first equals sign ends an unquoted key; later ones belong to the value.
        equals = line.indexOf('=', at);
        if (equals < 0) {
            return parsed;
        }
        parsed.key = trimmedBlanks(line.sliced(at, equals - at)).toByteArray();
    }
    parsed.isKey = true;
    QByteArrayView rest = line.sliced(equals + 1);
    while (!rest.isEmpty() && isBlank(rest.front())) {
        rest = rest.sliced(1);
    }
    if (rest.startsWith('"')) {
        parsed.valueQuoted = true;
        // For "ab" x the closing quote is at 3, so the length is 2 and the text after it is
        // dropped. Without a closing quote the value runs to the end of the line.
        parsed.value = rest.sliced(1, closingQuote(rest, 1) - 1);
    } else {
        parsed.value = trimmedBlanks(rest);
    }
    return parsed;
}

std::optional<QByteArray> ToolConfValue(QByteArrayView text, QByteArrayView key) {
    std::optional<QByteArray> found;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        start = end + 1;
        const ToolConfLine parsed = ReadToolConfLine(line);
        if (parsed.isKey && parsed.key == key) {
            // The scan goes on after a match, so the last line with the key wins.
            found = parsed.valueQuoted ? UnescapeToolConfText(parsed.value)
                                       : parsed.value.toByteArray();
        }
    }
    return found;
}
