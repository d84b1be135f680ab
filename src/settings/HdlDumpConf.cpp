#include "settings/HdlDumpConf.h"

#include "interpret/TextRules.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QStringView>

namespace {
const QString kSeparator = QStringLiteral(" = ");

// A line ends at LF, at CR LF or at a lone CR; text after the last end is a line of its own
// when it is not empty.
QList<QStringView> splitLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.sliced(start, at - start));
            if (c == QLatin1Char('\r') && at + 1 < text.size() &&
                text[at + 1] == QLatin1Char('\n')) {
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

QString withoutQuotes(QStringView text) {
    QString result = text.toString();
    result.remove(QLatin1Char('"'));
    return result;
}

struct ConfLine {
    bool hasKey = false;
    QString key;
    QString value;
};

// Reads one line of the form
//   "key" = "value"
// split at the first " = "; the key loses its quotes and surrounding blanks, the value only
// its quotes. A line without " = " has no key.
ConfLine parseLine(QStringView line) {
    ConfLine parsed;
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0) {
        return parsed;
    }
    parsed.hasKey = true;
    parsed.key = interpret::TrimBlanks(withoutQuotes(line.first(at)));
    parsed.value = withoutQuotes(line.sliced(at + kSeparator.size()));
    return parsed;
}

const QStringList& writtenKeys() {
    static const QStringList keys = {
        QStringLiteral("auto_throttle"),  QStringLiteral("disc_database_file"),
        QStringLiteral("enable_aspi"),    QStringLiteral("last_ip"),
        QStringLiteral("limit_to_28bit"), QStringLiteral("partition_naming"),
        QStringLiteral("target_kbps"),    QStringLiteral("use_compression"),
    };
    return keys;
}

QString confLine(const QString& key, const QString& value) {
    return QLatin1Char('"') + key + QLatin1Char('"') + kSeparator + QLatin1Char('"') + value +
           QLatin1Char('"') + QLatin1Char('\n');
}

QString yesNo(bool checked) {
    return checked ? QStringLiteral("yes") : QStringLiteral("no");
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

void ApplyHdlDumpConfText(const QString& text, HdlDumpConfValues& values) {
    for (const QStringView line : splitLines(text)) {
        const ConfLine parsed = parseLine(line);
        if (!parsed.hasKey) {
            continue;
        }
        const QString& key = parsed.key;
        const QString& value = parsed.value;
        if (key == QLatin1String("auto_throttle")) {
            // Only the two states the program writes change the box; other numbers from a
            // hand-edited file leave it as it is.
            const double number = interpret::NumericValue(value);
            if (number == 1.0) {
                values.autoThrottle = true;
            } else if (number == 0.0) {
                values.autoThrottle = false;
            }
        } else if (key == QLatin1String("disc_database_file")) {
            QString path = value;
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            values.discDatabase = path;
        } else if (key == QLatin1String("enable_aspi")) {
            values.enableAspi = value == QLatin1String("yes");
        } else if (key == QLatin1String("limit_to_28bit")) {
            values.limit28bit = value == QLatin1String("yes");
        } else if (key == QLatin1String("partition_naming")) {
            if (value == QLatin1String("toxicos")) {
                values.toxicOs = true;
            }
        } else if (key == QLatin1String("target_kbps")) {
            values.targetKbps = value;
        } else if (key == QLatin1String("use_compression")) {
            values.useCompression = value == QLatin1String("yes");
        }
    }
}

QString BuildHdlDumpConfText(const HdlDumpConfValues& values, const QString& existingText) {
    QString discDatabase = values.discDatabase;
    discDatabase.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));

    QString text;
    text += confLine(QStringLiteral("auto_throttle"),
                     values.autoThrottle ? QStringLiteral("1") : QStringLiteral("0"));
    text += confLine(QStringLiteral("disc_database_file"), discDatabase);
    text += confLine(QStringLiteral("enable_aspi"), yesNo(values.enableAspi));
    text += confLine(QStringLiteral("last_ip"), QStringLiteral("192.168.0.10"));
    text += confLine(QStringLiteral("limit_to_28bit"), yesNo(values.limit28bit));
    text += QStringLiteral("\"partition_naming\" = \"toxicos\"\n");
    text += confLine(QStringLiteral("target_kbps"), values.targetKbps);
    text += confLine(QStringLiteral("use_compression"), yesNo(values.useCompression));

    // hdl_dump reads more settings than the tab shows; dropping them on every save would
    // silently reset whatever the user set by hand.
    for (const QStringView line : splitLines(existingText)) {
        const ConfLine parsed = parseLine(line);
        if (parsed.hasKey && writtenKeys().contains(parsed.key)) {
            continue;
        }
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

bool ReadTextFile(const QString& path, QString& text) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    text = QString::fromUtf8(input.readAll());
    return true;
}
