#pragma once
#include <QString>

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

// Applies every line of a file's text to the values, in file order, so a repeated key's last
// line wins; keys that do not occur leave their values as they were.
void ApplyHdlDumpConfText(const QString& text, HdlDumpConfValues& values);
// The eight lines the program writes, in order, each ended by LF; then every line of
// existingText whose key is not one of the eight, unchanged and in order, each ended by LF.
QString BuildHdlDumpConfText(const HdlDumpConfValues& values, const QString& existingText);
// Reads a whole file as UTF-8 text (invalid bytes become replacement characters); false when
// the file cannot be opened.
bool ReadTextFile(const QString& path, QString& text);
