#pragma once
#include <QString>

// The program's own settings: section "hdl_dump" of AppDir() + "config.cfg". Nothing is cached;
// every call reads or writes the file at that moment, so a value written anywhere is what the
// next read anywhere returns.

// The key's value as stored (at most 254 characters); empty text when the file or key is missing.
// When cut is given, it tells whether a longer stored value was cut to that length.
QString ReadSetting(const QString& key, bool* cut = nullptr);
// A stored path; empty text when the stored one is longer than a read hands back, since the cut
// text would name some other place.
QString ReadSettingPath(const QString& key);
// Stores the value under the key; a failed write is ignored and leaves the old file as it was.
void WriteSetting(const QString& key, const QString& value);
// Writes the nine defaults of a new settings file, in their order, keeping any other lines;
// hdl_config takes the given path of the tool's own settings file.
void WriteDefaultSettings(const QString& hdlDumpConfPath);
// True when the key's numeric value, rounded half to even, is 1 (a check box stored as checked).
bool SettingIsOne(const QString& key);
