/*
 * Turns the job queue into the bytes of a text file and back. Writing escapes each cell, so raw
 * tabs and line feeds occur only as separators and parsing can split on them before it undoes the
 * escapes. Reading is all or nothing: one bad line gives nullopt for the whole file, not a
 * shortened list. Both directions must agree on header, field count and cell order.
 */
#include "jobs/JobQueueFile.h"

#include "jobs/JobReport.h"

#include <QList>
#include <QStringDecoder>

namespace jobs {

namespace {

constexpr char kHeader[] = "# PS2 Deck job list";
// The word "job", eight cells and the size.
constexpr qsizetype kFields = 10;

// Going byte by byte is sound because the bytes of a multi-byte UTF-8 character are all 0x80 or
// above, so none can pass for a backslash or a control character.
QByteArray Escape(const QString& cell) {
    QByteArray out;
    const QByteArray utf8 = cell.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<QString> Unescape(const QByteArray& field) {
    QByteArray raw;
    raw.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\') {
            raw += c;
            continue;
        }
        // Steps onto the escaped byte; a backslash that ends the field has none.
        if (++i >= field.size()) {
            return std::nullopt;
        }
        switch (field.at(i)) {
        case '\\':
            raw += '\\';
            break;
        case 't':
            raw += '\t';
            break;
        case 'n':
            raw += '\n';
            break;
        case 'r':
            raw += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    // Stateless makes a character cut off at the end an error instead of input held for a next
    // call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(raw);
    if (decode.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// Only these exact texts are dropped: "Skipped (disk full)" stays, so that job can run later.
bool KeepInSavedQueue(const QString& result) {
    return result != QLatin1String("Complete") && result != SkippedInstalledText();
}

QByteArray SerializeJobQueue(const QVector<SavedJob>& jobs) {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const SavedJob& job : jobs) {
        const JobRow& r = job.row;
        out += "job";
        for (const QString* cell : {&r.result, &r.task, &r.source, &r.destination, &r.name,
                                    &r.startup, &r.type, &r.flags}) {
            out += '\t' + Escape(*cell);
        }
        out += '\t' + QByteArray::number(job.sizeKb) + '\n';
    }
    return out;
}

std::optional<QVector<SavedJob>> ParseJobQueue(const QByteArray& bytes) {
    QVector<SavedJob> jobs;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Empty bytes split into one empty line and are refused here, while a header alone gives
        // an empty list.
        if (n == 0) {
            if (line != kHeader) {
                return std::nullopt;
            }
            continue;
        }
        // The LF after the last job leaves an empty piece.
        if (line.isEmpty()) {
            continue;
        }
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != kFields || fields.at(0) != "job") {
            return std::nullopt;
        }
        QStringList cells;
        for (qsizetype i = 1; i + 1 < kFields; ++i) {
            const std::optional<QString> cell = Unescape(fields.at(i));
            if (!cell) {
                return std::nullopt;
            }
            cells << *cell;
        }
        bool ok = false;
        const qint64 size = fields.at(kFields - 1).toLongLong(&ok);
        if (!ok || size < 0) {
            return std::nullopt;
        }
        SavedJob job;
        // Same order as the cells are written in, result first.
        job.row = JobRow{cells.at(0), cells.at(1), cells.at(2), cells.at(3),
                         cells.at(4), cells.at(5), cells.at(6), cells.at(7)};
        job.sizeKb = size;
        jobs.append(job);
    }
    return jobs;
}

} // namespace jobs
