#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// The program's INI access, compatible with files written by the Windows profile services:
// LF, CR LF or CR lines, section and key names matched without regard to case, blanks around "="
// ignored, a value in matching double quotes unquoted.

// The Windows profile service hands back at most this many characters of a value.
constexpr qsizetype kMaxIniValueLength = 254;

// The key's value (at most 254 characters); empty text when the file, section or key is missing.
// When cut is given, it tells whether the stored value was longer and so was cut.
QString ReadIniValue(const QString& section, const QString& key, const QString& file,
                     bool* cut = nullptr);
// Stores the value, creating file and section when needed and keeping every other line.
// Writes CR LF through a temporary file and a rename, so the file is never half-written;
// CR and LF inside the value never become extra lines. Returns false when nothing was written.
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file);
// Stores several keys of one section in a single write; the file comes out exactly as the
// same WriteIniValue calls made one after another would leave it.
bool WriteIniValues(const QString& section, const QList<std::pair<QString, QString>>& entries,
                    const QString& file);
// Writes bytes to path through a temporary file in the same folder and a rename; false when
// anything failed, in which case an existing file is left exactly as it was. A symbolic link
// stays a link: the file it names is written, and a link whose target folder does not exist
// fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
