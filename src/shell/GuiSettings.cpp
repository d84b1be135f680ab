/*
 * Keeps the settings as keys of one INI section and asks ConfigPath for the file on each call.
 * Reads go through ReadSetting, which passes on whether the value was cut; writes drop the success
 * result of the INI functions.
 */
#include "shell/GuiSettings.h"

#include "interpret/TextRules.h"
#include "shell/IniFile.h"
#include "tool/Paths.h"

namespace {
const QString& section() {
    static const QString name = QStringLiteral("hdl_dump");
    return name;
}
} // namespace

QString ReadSetting(const QString& key, bool* cut) {
    return ReadIniValue(section(), key, ConfigPath(), cut);
}

QString ReadSettingPath(const QString& key) {
    bool cut = false;
    QString path = ReadSetting(key, &cut);
    // A cut path gives the same empty answer as a missing key.
    return cut ? QString() : path;
}

void WriteSetting(const QString& key, const QString& value) {
    WriteIniValue(section(), key, value, ConfigPath());
}

// Keys already in the section are set back to these values.
void WriteDefaultSettings(const QString& hdlDumpConfPath) {
    // One write for all nine, so a failure cannot leave a file with only some of the defaults.
    WriteIniValues(section(),
                   {
                       {QStringLiteral("DefaultISO"), QString()},
                       {QStringLiteral("ClosePS2"), QStringLiteral("0")},
                       {QStringLiteral("TurnOffPC"), QStringLiteral("0")},
                       {QStringLiteral("StandbyPC"), QStringLiteral("0")},
                       {QStringLiteral("TurnOffPS2"), QStringLiteral("0")},
                       {QStringLiteral("IP"), QStringLiteral("192.168.0.10")},
                       {QStringLiteral("StayOnTop"), QStringLiteral("1")},
                       {QStringLiteral("ViewOutput"), QStringLiteral("0")},
                       {QStringLiteral("hdl_config"), hdlDumpConfPath},
                   },
                   ConfigPath());
}

bool SettingIsOne(const QString& key) {
    // Half to even takes 0.5 to 0 and 1.5 to 2, so neither counts as 1.
    return interpret::RoundHalfEven(interpret::NumericValue(ReadSetting(key))) == 1;
}
