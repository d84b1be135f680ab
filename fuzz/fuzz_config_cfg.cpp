// Feeds arbitrary config.cfg files to the INI reader and writer. The input's first five lines
// name a section, a key, a value, and a second section and key; the rest is the file.
// Checks: reads stay within their limits, a written value reads back, whatever the value holds
// the other values stay as they were, a repeated write changes nothing, and one multi-key
// write equals single writes.
#include "FuzzCheck.h"

#include "shell/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

constexpr qsizetype kMaxValue = 254;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

QString PathOf(const char* name) {
    return Folder().filePath(QLatin1String(name));
}

void Store(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QByteArray Load(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsPadding(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

bool HasPaddingAtEnds(const QString& text) {
    return !text.isEmpty() && (IsPadding(text.front()) || IsPadding(text.back()));
}

bool HasLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Names and values that a file can hold so that they read back as they were written.
bool SectionReadsBack(const QString& section) {
    return !HasLineEnd(section) && !HasPaddingAtEnds(section) &&
           !section.contains(QLatin1Char(']'));
}

bool KeyReadsBack(const QString& key) {
    return !HasLineEnd(key) && !HasPaddingAtEnds(key) && !key.contains(QLatin1Char('=')) &&
           !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';')) &&
           !key.startsWith(QChar(0xFEFF));
}

bool ValueReadsBack(const QString& value) {
    const bool quoted =
        value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    return !HasLineEnd(value) && !HasPaddingAtEnds(value) && !quoted;
}

QString Limited(const QString& value) {
    if (value.size() <= kMaxValue) {
        return value;
    }
    qsizetype keep = kMaxValue;
    if (value.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return value.left(keep);
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_CHECK(Folder().isValid());
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        const qsizetype end = input.indexOf('\n');
        // Every character counts, a U+FEFF at the start too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        names.append(decoder.decode(end < 0 ? input : input.first(end)));
        input = end < 0 ? QByteArray() : input.sliced(end + 1);
    }
    const QString& section = names[0];
    const QString& key = names[1];
    const QString& value = names[2];
    const QString& otherSection = names[3];
    const QString& otherKey = names[4];
    const QByteArray& original = input;

    const QString path = PathOf("config.cfg");
    Store(path, original);
    const QString otherBefore = ReadIniValue(otherSection, otherKey, path);
    FUZZ_CHECK(otherBefore.size() <= kMaxValue);
    FUZZ_CHECK(!otherBefore.contains(QLatin1Char('\n')));
    FUZZ_CHECK(Load(path) == original);

    if (!WriteIniValue(section, key, value, path)) {
        FUZZ_CHECK(Load(path) == original);
        return 0;
    }
    const QByteArray afterWrite = Load(path);
    // Windows line ends throughout, and no line left unfinished.
    FUZZ_CHECK(afterWrite.isEmpty() || afterWrite.endsWith("\r\n"));
    FUZZ_CHECK(afterWrite.count('\n') == afterWrite.count("\r\n"));
    // At most a section line and a key line more: CR and LF in a name or value never start
    // lines of their own.
    // The file's own lines end at LF, CR LF or a lone CR; the write ends each with CR LF.
    qsizetype linesBefore = 0;
    for (qsizetype i = 0; i < original.size(); ++i) {
        const bool loneCr = original.at(i) == '\r' &&
                            (i + 1 == original.size() || original.at(i + 1) != '\n');
        linesBefore += original.at(i) == '\n' || loneCr ? 1 : 0;
    }
    linesBefore += !original.isEmpty() && !original.endsWith('\n') && !original.endsWith('\r');
    FUZZ_CHECK(afterWrite.count('\n') <= linesBefore + 2);

    // The program's own names are plain; its values come from the user and may hold anything.
    const bool plainNames = SectionReadsBack(section) && KeyReadsBack(key);
    if (plainNames && ValueReadsBack(value)) {
        FUZZ_CHECK(ReadIniValue(section, key, path) == Limited(value));
        FUZZ_CHECK(WriteIniValue(section, key, value, path));
        FUZZ_CHECK(Load(path) == afterWrite);
    }
    if (plainNames && (!SameName(section, otherSection) || !SameName(key, otherKey))) {
        FUZZ_CHECK(ReadIniValue(otherSection, otherKey, path) == otherBefore);
    }

    // One write of two keys leaves the file as two writes one after the other.
    const QString batchPath = PathOf("batch.cfg");
    const QString pairPath = PathOf("pair.cfg");
    Store(batchPath, original);
    Store(pairPath, original);
    const QList<std::pair<QString, QString>> entries{{key, value}, {otherKey, value}};
    const bool batched = WriteIniValues(section, entries, batchPath);
    const bool paired = WriteIniValue(section, key, value, pairPath) &&
                        WriteIniValue(section, otherKey, value, pairPath);
    FUZZ_CHECK(batched == paired);
    FUZZ_CHECK(Load(batchPath) == Load(pairPath));
    return 0;
}
