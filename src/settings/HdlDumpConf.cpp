#include "settings/HdlDumpConf.h"

#include "interpret/TextRules.h"
#include "tool/ByteText.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {
constexpr QByteArrayView kSeparator = " = ";

const char* const kWrittenKeys[] = {
    "auto_throttle",  "disc_database_file", "enable_aspi", "last_ip",
    "limit_to_28bit", "partition_naming",   "target_kbps", "use_compression",
};

// A line ends at LF, at CR LF or at a lone CR; text after the last end is a line of its own
// when it is not empty.
QList<QByteArrayView> splitLines(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            lines.append(text.sliced(start, at - start));
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            start = at + 1;
        }
    }
    if (start < text.size()) {
        lines.append(text.sliced(start));
    }
    return lines;
}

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

QByteArray withoutQuotes(QByteArrayView text) {
    QByteArray result = text.toByteArray();
    result.replace("\"", "");
    return result;
}

// The end of a quoted word that starts after the quote at `from`: the index of the next quote
// not escaped by a backslash, or the text's size when there is none.
qsizetype closingQuote(QByteArrayView text, qsizetype from) {
    for (qsizetype at = from; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at;
        }
    }
    return text.size();
}

QByteArray unescaped(QByteArrayView text) {
    QByteArray result;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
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
            result += c;
            result += next;
        }
    }
    return result;
}

struct ToolLine {
    bool isKey = false;
    QByteArray key;
    // Where the value starts and ends in the line, as the tool takes it (without quotes).
    QByteArrayView value;
};

// Reads a line the way hdl_dump reads its settings file:
//   "key" = "value"      key=value      "key"=value      key = "value"
// leading blanks skipped; a quoted key or value ends at the next quote that no backslash
// escapes, an unquoted key at "=", an unquoted value at the line's end, both trimmed.
ToolLine readToolLine(QByteArrayView line) {
    ToolLine parsed;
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
        parsed.key = unescaped(line.sliced(at + 1, close - at - 1));
        at = close + 1;
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        if (at >= line.size() || line[at] != '=') {
            return parsed;
        }
        equals = at;
    } else {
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
        parsed.value = rest.sliced(1, closingQuote(rest, 1) - 1);
    } else {
        parsed.value = trimmedBlanks(rest);
    }
    return parsed;
}

int writtenKeyIndex(const QByteArray& key) {
    for (int i = 0; i < static_cast<int>(std::size(kWrittenKeys)); ++i) {
        if (key == kWrittenKeys[i]) {
            return i;
        }
    }
    return -1;
}

QByteArray confLine(QByteArrayView key, QByteArrayView value) {
    return '"' + key.toByteArray() + "\" = \"" + value.toByteArray() + "\"\n";
}

QByteArrayView yesNo(bool checked) { return checked ? "yes" : "no"; }

QString halvedBackslashes(const QByteArray& value) {
    QString path = bytetext::Decode(value);
    path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return path;
}
} // namespace

QString DefaultHdlDumpConfPath() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        home = QDir::homePath();
    }
    if (!home.endsWith(QLatin1Char('/'))) {
        home += QLatin1Char('/');
    }
    return home + QStringLiteral(".hdl_dump.conf");
}

bool IsWrittenConfKeyLine(QByteArrayView line) {
    const ToolLine parsed = readToolLine(line);
    return parsed.isKey && writtenKeyIndex(parsed.key) >= 0;
}

void ApplyHdlDumpConfText(QByteArrayView bytes, HdlDumpConfValues& values,
                          HdlDumpConfRawTexts* raw) {
    for (const QByteArrayView line : splitLines(bytes)) {
        // The tool decides which key a line is; the value of a line in the program's own form
        // is read as the program has always read it: everything after " = ", without quotes.
        const ToolLine parsed = readToolLine(line);
        if (!parsed.isKey) {
            continue;
        }
        const qsizetype separator = line.indexOf(kSeparator);
        const QByteArray value = separator >= 0
                                     ? withoutQuotes(line.sliced(separator + kSeparator.size()))
                                     : withoutQuotes(parsed.value);
        const QByteArray& key = parsed.key;
        if (key == "auto_throttle") {
            // Only the two states the program writes change the box; other numbers from a
            // hand-edited file leave it as it is.
            const double number = interpret::NumericValue(QString::fromUtf8(value));
            if (number == 1.0) {
                values.autoThrottle = true;
            } else if (number == 0.0) {
                values.autoThrottle = false;
            }
        } else if (key == "disc_database_file") {
            values.discDatabase = halvedBackslashes(value);
            if (raw) {
                raw->discDatabase = value;
            }
        } else if (key == "enable_aspi") {
            values.enableAspi = value == "yes";
        } else if (key == "limit_to_28bit") {
            values.limit28bit = value == "yes";
        } else if (key == "partition_naming") {
            if (value == "toxicos") {
                values.toxicOs = true;
            }
        } else if (key == "target_kbps") {
            values.targetKbps = bytetext::Decode(value);
            if (raw) {
                raw->targetKbps = value;
            }
        } else if (key == "use_compression") {
            values.useCompression = value == "yes";
        }
    }
}

QByteArray BuildHdlDumpConfText(const HdlDumpConfValues& values, QByteArrayView existing,
                                const HdlDumpConfRawTexts& keep) {
    QString discDatabase = values.discDatabase;
    discDatabase.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));

    QByteArray text;
    text += confLine("auto_throttle", values.autoThrottle ? "1" : "0");
    // Bytes that are not UTF-8 (a path in an 8-bit code page) come back as they were read.
    text += confLine("disc_database_file", keep.discDatabase ? *keep.discDatabase
                                                             : bytetext::Encode(discDatabase));
    text += confLine("enable_aspi", yesNo(values.enableAspi));
    text += confLine("last_ip", "192.168.0.10");
    text += confLine("limit_to_28bit", yesNo(values.limit28bit));
    text += "\"partition_naming\" = \"toxicos\"\n";
    text += confLine("target_kbps",
                     keep.targetKbps ? *keep.targetKbps : bytetext::Encode(values.targetKbps));
    text += confLine("use_compression", yesNo(values.useCompression));

    // hdl_dump reads more settings than the tab shows; dropping them on every save would
    // silently reset whatever the user set by hand. A line the tool reads as one of the eight
    // goes, whatever its spelling: the tool takes the last line of a key, so a kept old line
    // would win over the one just written.
    for (const QByteArrayView line : splitLines(existing)) {
        if (IsWrittenConfKeyLine(line)) {
            continue;
        }
        text += line;
        text += '\n';
    }
    return text;
}

bool ReadBytesFile(const QString& path, QByteArray& bytes) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    bytes = input.readAll();
    return true;
}
