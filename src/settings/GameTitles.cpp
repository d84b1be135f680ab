/*
 * Parses two kinds of title files into tables keyed by one form of the game ID, and picks a title
 * from them. Both parsers split and decode their input with the same helpers, so line ends and
 * encodings are settled before a line is examined. ChooseTitle normalizes the startup name as the
 * parsers do their keys, so differently written IDs meet. Its winning text goes through
 * CutToBytes, whichever source gave it.
 */
#include "settings/GameTitles.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

namespace titles {

namespace {

QString DecodeLine(const QByteArray& line) {
    // Title lists come from many editors: UTF-8 first, Latin-1 for a file that is not.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Each line is decoded by itself, so one Latin-1 line does not spoil the UTF-8 lines around
    // it.
    QString text = utf8(line);
    if (utf8.hasError()) {
        text = QString::fromLatin1(line);
    }
    return text;
}

QList<QByteArray> Lines(QByteArray bytes) {
    // The byte order mark goes first, or it could stick to the first line's ID and keep it from
    // matching.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

// One key or value of a line the way the tool reads it; pos moves past it.
QString ReadToken(const QString& line, qsizetype& pos, bool isKey) {
    while (pos < line.size() && (line.at(pos) == QLatin1Char(' ') || line.at(pos) == QLatin1Char('\t'))) {
        ++pos;
    }
    QString out;
    if (pos < line.size() && line.at(pos) == QLatin1Char('"')) {
        ++pos;
        while (pos < line.size() && line.at(pos) != QLatin1Char('"')) {
            QChar c = line.at(pos++);
            // A backslash takes the next character with it, so an escaped quote does not end the
            // token. Letters other than n, r and t stand for themselves.
            if (c == QLatin1Char('\\') && pos < line.size()) {
                const QChar e = line.at(pos++);
                c = e == QLatin1Char('n')   ? QLatin1Char('\n')
                    : e == QLatin1Char('r') ? QLatin1Char('\r')
                    : e == QLatin1Char('t') ? QLatin1Char('\t')
                                            : e;
            }
            out += c;
        }
        if (pos < line.size()) {
            ++pos;
        }
        return out;
    }
    // A bare key ends at "=" and a bare value at the line's end. Without "=" the key takes the
    // whole line and pos reaches its end, which ParseDiscDatabase reads as no entry.
    const qsizetype end = isKey ? line.indexOf(QLatin1Char('='), pos) : line.size();
    const qsizetype stop = end < 0 ? line.size() : end;
    out = line.mid(pos, stop - pos).trimmed();
    pos = stop;
    return out;
}

} // namespace

QString NormalizeGameId(const QString& text) {
    // The pattern covers the whole trimmed text, so "SLUS_203.12;1" gives an empty result rather
    // than the ID inside it.
    static const QRegularExpression id(
        QStringLiteral("^([A-Za-z]{4})[-_ ]?(\\d{3})\\.?(\\d{2})$"));
    const QRegularExpressionMatch m = id.match(text.trimmed());
    if (!m.hasMatch()) {
        return {};
    }
    return m.captured(1).toUpper() + m.captured(2) + m.captured(3);
}

TitleList ParseTitleList(const QByteArray& bytes) {
    TitleList list;
    for (const QByteArray& raw : Lines(bytes)) {
        const QString line = DecodeLine(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        qsizetype cut = -1;
        // Only the first separator cuts, so the title may hold more of them: "SLUS_203.12;One,
        // Two" gives "One, Two".
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char(';') || line.at(i) == QLatin1Char(',')) {
                cut = i;
                break;
            }
        }
        const QString id = cut < 0 ? QString() : NormalizeGameId(line.left(cut));
        const QString title = cut < 0 ? QString() : line.mid(cut + 1).trimmed();
        if (id.isEmpty() || title.isEmpty()) {
            ++list.malformedLines;
            continue;
        }
        list.titles.insert(id, title);
    }
    return list;
}

QString FlagsFromMask(unsigned mask) {
    QString flags;
    for (int mode = 1; mode <= 8; ++mode) {
        if (mask & (1u << (mode - 1))) {
            flags += QLatin1Char('+') + QString::number(mode);
        }
    }
    return flags;
}

QHash<QString, DiscDatabaseEntry> ParseDiscDatabase(const QByteArray& bytes) {
    QHash<QString, DiscDatabaseEntry> entries;
    for (const QByteArray& raw : Lines(bytes)) {
        const QString line = DecodeLine(raw);
        qsizetype pos = 0;
        const QString key = ReadToken(line, pos, true);
        // After a quoted key this passes over whatever stands before "="; a bare key has already
        // stopped there.
        while (pos < line.size() && line.at(pos) != QLatin1Char('=')) {
            ++pos;
        }
        if (pos >= line.size()) {
            continue;
        }
        ++pos;
        const QString value = ReadToken(line, pos, false);
        const QString id = NormalizeGameId(key);
        if (id.isEmpty()) {
            continue;
        }
        DiscDatabaseEntry entry;
        // The last semicolon divides, so "A;B;0x05" gives the name "A;B" and the flags "+1+3".
        const qsizetype semicolon = value.lastIndexOf(QLatin1Char(';'));
        entry.name = semicolon < 0 ? value : value.left(semicolon);
        if (semicolon >= 0) {
            QString hex = value.mid(semicolon + 1).trimmed();
            if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
                hex.remove(0, 2);
            }
            bool ok = false;
            const unsigned mask = hex.toUInt(&ok, 16);
            // Only the low eight bits are modes, so 0x105 also gives "+1+3". A number that cannot
            // be read leaves the flags empty but keeps the name.
            entry.flags = ok ? FlagsFromMask(mask & 0xffu) : QString();
        }
        entries.insert(id, entry);
    }
    return entries;
}

QString CutToBytes(const QString& text, qsizetype limit) {
    QString title = text.trimmed();
    if (title.toUtf8().size() <= limit) {
        return title;
    }
    // The longest prefix of whole characters (surrogate pairs kept together) within the limit.
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < title.size()) {
        const qsizetype step =
            title.at(end).isHighSurrogate() && end + 1 < title.size() ? 2 : 1;
        const qsizetype size = title.mid(end, step).toUtf8().size();
        if (bytes + size > limit) {
            break;
        }
        bytes += size;
        end += step;
    }
    // With a limit of 8, "Alpha Beta" first stops after "Alpha Be"; the next character is no
    // blank, so the cut moves back to 5 and leaves "Alpha". A cut that falls right before a blank
    // stays where it is.
    const bool midWord = end < title.size() && title.at(end) != QLatin1Char(' ');
    if (midWord) {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '), end - 1);
        if (blank > 0) {
            end = blank;
        }
    }
    title.truncate(end);
    while (title.endsWith(QLatin1Char(' '))) {
        title.chop(1);
    }
    return title;
}

ChosenTitle ChooseTitle(const TitleSources& sources, const QString& startup,
                        const QString& volumeLabel, const QString& fileName) {
    const QString id = NormalizeGameId(startup);
    ChosenTitle chosen;
    // A title from the user's list comes without flags, even when the disc database has flags for
    // the same ID.
    if (!id.isEmpty() && sources.userList) {
        const auto it = sources.userList->titles.constFind(id);
        if (it != sources.userList->titles.constEnd()) {
            chosen.title = CutToBytes(*it);
            return chosen;
        }
    }
    if (!id.isEmpty() && sources.discDatabase) {
        const auto it = sources.discDatabase->constFind(id);
        // An entry that only repeats the volume label is passed over together with its flags, and
        // blanks around either text do not count.
        if (it != sources.discDatabase->constEnd() && !it->name.trimmed().isEmpty() &&
            it->name.trimmed() != volumeLabel.trimmed()) {
            chosen.title = CutToBytes(it->name);
            chosen.flags = it->flags;
            return chosen;
        }
    }
    if (!fileName.trimmed().isEmpty()) {
        chosen.title = CutToBytes(fileName);
        return chosen;
    }
    // Reached for an unreadable ID too, when there is no file name. An empty label gives an empty
    // title.
    chosen.title = CutToBytes(volumeLabel);
    return chosen;
}

} // namespace titles
