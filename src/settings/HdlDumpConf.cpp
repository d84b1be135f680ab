#include "settings/HdlDumpConf.h"

#include "interpret/TextRules.h"
#include "tool/ByteText.h"
#include "tool/FileLines.h"
#include "tool/ToolConf.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {
constexpr QByteArrayView kSeparator = " = ";

const char* const kWrittenKeys[] = {
    "auto_throttle",  "disc_database_file", "enable_aspi", "last_ip",
    "limit_to_28bit", "partition_naming",   "target_kbps", "use_compression",
};

QByteArray withoutQuotes(QByteArrayView text) {
    QByteArray result = text.toByteArray();
    result.replace("\"", "");
    return result;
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
    const ToolConfLine parsed = ReadToolConfLine(line);
    return parsed.isKey && writtenKeyIndex(parsed.key) >= 0;
}

void ApplyHdlDumpConfText(QByteArrayView bytes, HdlDumpConfValues& values,
                          HdlDumpConfRawTexts* raw) {
    for (const QByteArrayView line : SplitFileLines(bytes)) {
        // The tool decides which key a line is; the value of a line in the program's own form
        // is read as the program has always read it: everything after " = ", without quotes.
        const ToolConfLine parsed = ReadToolConfLine(line);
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
    for (const QByteArrayView line : SplitFileLines(existing)) {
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
