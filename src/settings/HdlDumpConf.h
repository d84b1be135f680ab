#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The file that the Linux hdl_dump reads its settings from: $HOME/.hdl_dump.conf, with the
// home folder taken from the environment and, when HOME is empty, from the system.
QString DefaultHdlDumpConfPath();

// The states of the "HDL_Dump" tab's controls that hdl_dump.conf is mapped to; the member
// defaults are the states of a freshly loaded settings window.
struct HdlDumpConfValues {
    bool autoThrottle = false;
    QString discDatabase;
    bool enableAspi = true;
    bool limit28bit = true;
    bool toxicOs = false;
    QString targetKbps;
    bool useCompression = false;

    bool operator==(const HdlDumpConfValues&) const = default;
};

// The two text values exactly as the file held them (between the quotes, escapes as written),
// for writing back unchanged what the user did not edit, such as a value longer than a text box
// holds. (Bytes that are not UTF-8 survive the values themselves: they are decoded so that they
// encode back to the same bytes.)
struct HdlDumpConfRawTexts {
    std::optional<QByteArray> discDatabase;
    std::optional<QByteArray> targetKbps;
};

// Applies every line of a file to the values, in file order, so a repeated key's last line
// wins; keys that do not occur leave their values as they were. A line counts as one of the
// keys exactly when hdl_dump itself reads it as that key. When raw is given, it receives the
// text values as the file held them.
void ApplyHdlDumpConfText(QByteArrayView bytes, HdlDumpConfValues& values,
                          HdlDumpConfRawTexts* raw = nullptr);
// The eight lines the program writes, in order, each ended by LF; then every line of existing
// that hdl_dump does not read as one of the eight keys, byte for byte and in order, each ended
// by LF. A raw text given in keep is written as it stands instead of its value.
QByteArray BuildHdlDumpConfText(const HdlDumpConfValues& values, QByteArrayView existing,
                                const HdlDumpConfRawTexts& keep = {});
// True when hdl_dump reads the line (without its end) as one of the eight keys the program
// writes.
bool IsWrittenConfKeyLine(QByteArrayView line);
// Reads a whole file's bytes; false when the file cannot be opened.
bool ReadBytesFile(const QString& path, QByteArray& bytes);
