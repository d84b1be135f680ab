#include "shell/IniFile.h"

#include "tool/FileLines.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaxValueLength = kMaxIniValueLength;

bool isPadding(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isPadding(text[begin])) {
        ++begin;
    }
    while (end > begin && isPadding(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

enum class LineKind { Other, Section, Key };

struct IniLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;
    QByteArrayView value;
};

// Reads one line of the forms
//   [section]      text after "]" is ignored; without "]" the rest of the line is the name
//   key = value    blanks and tabs around key and value are ignored
//   ; comment      as is every other line without "="
IniLine parseLine(QByteArrayView line) {
    QByteArrayView text = trimmed(line);
    // Editors that save UTF-8 may put a byte order mark in front of the first section.
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = trimmed(text.sliced(3));
    }
    IniLine parsed;
    if (text.startsWith('[')) {
        qsizetype close = text.indexOf(']');
        if (close < 0) {
            close = text.size();
        }
        parsed.kind = LineKind::Section;
        parsed.name = trimmed(text.sliced(1, close - 1));
        return parsed;
    }
    if (text.startsWith(';')) {
        return parsed;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(text.first(equals));
    parsed.value = trimmed(text.sliced(equals + 1));
    return parsed;
}

// QString::fromUtf8 drops a leading byte order mark, which would make a value or name that
// starts with U+FEFF read back without it.
QString fromFileText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool sameName(QByteArrayView name, const QString& wanted) {
    return QString::compare(fromFileText(name), wanted, Qt::CaseInsensitive) == 0;
}

// A name or value holding CR or LF would otherwise split into extra lines, and a later read
// would find a key the caller never wrote; a blank keeps the rest of the text readable.
QString onOneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString readValue(const QByteArray& bytes, const QString& section, const QString& key, bool* cut) {
    bool inSection = false;
    for (const QByteArrayView line : SplitFileLines(bytes)) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == LineKind::Section) {
            // Like the Windows service, only the first section of that name is searched.
            if (inSection) {
                return {};
            }
            inSection = sameName(parsed.name, section);
        } else if (inSection && parsed.kind == LineKind::Key && sameName(parsed.name, key)) {
            QByteArrayView value = parsed.value;
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.sliced(1, value.size() - 2);
            }
            QString text = fromFileText(value);
            if (cut) {
                *cut = text.size() > kMaxValueLength;
            }
            if (text.size() > kMaxValueLength) {
                qsizetype keep = kMaxValueLength;
                if (text.at(keep - 1).isHighSurrogate()) {
                    --keep;
                }
                text.truncate(keep);
            }
            return text;
        }
    }
    return {};
}

void setValue(QList<QByteArray>& lines, const QString& section, const QString& key,
              const QString& value) {
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine parsed = parseLine(lines.at(i));
        if (parsed.kind == LineKind::Section && sameName(parsed.name, section)) {
            sectionAt = i;
            break;
        }
    }
    if (sectionAt < 0) {
        lines.append('[' + section.toUtf8() + ']');
        lines.append(keyLine);
        return;
    }
    // A new key goes after the section's last non-blank line, so the blank lines that
    // separate it from the next section stay where they were.
    qsizetype insertAt = sectionAt + 1;
    for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
        const IniLine parsed = parseLine(lines.at(i));
        if (parsed.kind == LineKind::Section) {
            break;
        }
        if (parsed.kind == LineKind::Key && sameName(parsed.name, key)) {
            lines[i] = keyLine;
            return;
        }
        if (!trimmed(lines.at(i)).isEmpty()) {
            insertAt = i + 1;
        }
    }
    lines.insert(insertAt, keyLine);
}
} // namespace

QString ReadIniValue(const QString& section, const QString& key, const QString& file, bool* cut) {
    if (cut) {
        *cut = false;
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = input.readAll();
    input.close();
    return readValue(bytes, onOneLine(section), onOneLine(key), cut);
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file) {
    return WriteIniValues(section, {{key, value}}, file);
}

bool WriteIniValues(const QString& section, const QList<std::pair<QString, QString>>& entries,
                    const QString& file) {
    QByteArray original;
    const bool existed = QFileInfo::exists(file);
    if (existed) {
        QFile input(file);
        // Rewriting a file that could not be read would lose everything else in it.
        if (!input.open(QIODevice::ReadOnly)) {
            return false;
        }
        original = input.readAll();
    }

    QList<QByteArray> lines;
    for (const QByteArrayView line : SplitFileLines(original)) {
        lines.append(line.toByteArray());
    }
    const QString sectionName = onOneLine(section);
    for (const auto& [key, value] : entries) {
        setValue(lines, sectionName, onOneLine(key), onOneLine(value));
    }

    // The whole file is written with CR LF, the ends the Windows service gives it, even when
    // it was read from an LF file.
    QByteArray bytes;
    bytes.reserve(original.size() + 64 * entries.size());
    for (const QByteArray& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    if (existed && bytes == original) {
        return true;
    }
    return WriteFileAtomically(file, bytes);
}

namespace {
// The file a path finally names, following symbolic links (relative ones from the link's own
// folder); nullopt for a loop of links.
std::optional<QString> linkTarget(const QString& path) {
    constexpr int kMaxLinks = 40;
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < kMaxLinks; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            return current;
        }
        current = info.symLinkTarget();
        if (current.isEmpty()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile of Qt 6.4 reports success after a write that failed for want of space and
    // then renames the empty file over the old one, so every step is checked here instead.
    // A rename over a link would replace the link by a plain file, so the link's target is
    // what gets written.
    const std::optional<QString> resolved = linkTarget(path);
    if (!resolved) {
        return false;
    }
    const QFileInfo info(*resolved);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                             info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
    }
    return ok;
}
