/*
 * Checks the settings kept in config.cfg: the defaults, single reads and writes, and the reading
 * of a stored value as a yes or no. The fixture points the application folder at a temporary
 * directory, so the functions under test and the direct byte access in the tests meet in the same
 * file. Expected contents are compared byte for byte, either with a literal or with a second file
 * built through WriteIniValue.
 */
#include "shell/GuiSettings.h"

#include "shell/IniFile.h"
#include "tool/Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/DefaultFiles.h"

namespace {

class GuiSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before the folder is handed over, so that a test never runs with an application
        // folder that could not be created.
        ASSERT_TRUE(dir.isValid());
        SetAppDirForTests(dir.path());
        savedHome = qgetenv("HOME");
        qputenv("HOME", "/home/tester");
    }
    void TearDown() override {
        SetAppDirForTests(QString());
        qputenv("HOME", savedHome);
    }
    QTemporaryDir dir;
    QByteArray savedHome;
};

TEST_F(GuiSettingsTest, DefaultsMakeANewFileByteForByte) {
    WriteDefaultSettings(QStringLiteral("/home/tester/.hdl_dump.conf"));
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("config.cfg"))),
              DefaultConfigCfg("/home/tester/.hdl_dump.conf").toStdString());
}

// The same old bytes go through both routes, so any difference comes from the writing. Keys the
// defaults don't name, here xpos and the section x, must survive, while IP is replaced.
TEST_F(GuiSettingsTest, DefaultsOverAnOldFileEqualNineSuccessiveWrites) {
    const QByteArray old = "[hdl_dump]\r\nxpos=1500\r\nIP=10.0.0.7\r\n; mine\r\n\r\n[x]\r\nk=v\r\n";
    writeBytes(ConfigPath(), old);
    WriteDefaultSettings(QStringLiteral("/home/tester/.hdl_dump.conf"));

    QTemporaryDir other;
    const QString reference = other.filePath(QStringLiteral("config.cfg"));
    writeBytes(reference, old);
    // The order matters: keys the old file lacks are added one after another, so a different
    // sequence would give different bytes.
    const std::pair<const char*, QString> nine[] = {
        {"DefaultISO", QString()},
        {"ClosePS2", QStringLiteral("0")},
        {"TurnOffPC", QStringLiteral("0")},
        {"StandbyPC", QStringLiteral("0")},
        {"TurnOffPS2", QStringLiteral("0")},
        {"IP", QStringLiteral("192.168.0.10")},
        {"StayOnTop", QStringLiteral("1")},
        {"ViewOutput", QStringLiteral("0")},
        {"hdl_config", QStringLiteral("/home/tester/.hdl_dump.conf")}};
    for (const auto& [key, value] : nine) {
        WriteIniValue(QStringLiteral("hdl_dump"), QString::fromLatin1(key), value, reference);
    }
    EXPECT_EQ(readBytes(ConfigPath()), readBytes(reference));
    EXPECT_EQ(ReadSetting(QStringLiteral("xpos")).toStdString(), "1500");
    EXPECT_EQ(ReadIniValue(QStringLiteral("x"), QStringLiteral("k"), ConfigPath()).toStdString(),
              "v");
}

// The file is changed and then removed behind the back of the settings functions; a cached value
// would show up as the old address.
TEST_F(GuiSettingsTest, EveryReadSeesTheFileAsItIsNow) {
    WriteSetting(QStringLiteral("IP"), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")).toStdString(), "10.0.0.1");

    writeBytes(ConfigPath(), "[hdl_dump]\r\nIP=10.0.0.2\r\n");
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")).toStdString(), "10.0.0.2");

    QFile::remove(ConfigPath());
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")).toStdString(), "");
}

TEST_F(GuiSettingsTest, SettingsFollowTheAppDir) {
    WriteSetting(QStringLiteral("ViewOutput"), QStringLiteral("1"));
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("config.cfg"))),
              std::string("[hdl_dump]\r\nViewOutput=1\r\n"));
}

struct OneCase {
    const char* stored;
    bool isOne;
};

// Lets GoogleTest print the stored text in its messages. It is found through the argument's type,
// so it must stay in the same namespace as OneCase.
void PrintTo(const OneCase& c, std::ostream* os) {
    *os << '"' << c.stored << '"';
}

class SettingIsOneTest : public GuiSettingsTest, public ::testing::WithParamInterface<OneCase> {};

// A half goes to the even neighbour: 0.5 becomes 0 and 1.5 becomes 2, so neither is one, while
// 0.51 and 1.4 both become 1. Text after the number is ignored, as in 1abc, but blanks inside it
// are skipped: "1 0" counts as 10, not as 1.
TEST_P(SettingIsOneTest, RoundsTheNumericValueHalfToEven) {
    writeBytes(ConfigPath(), QByteArray("[hdl_dump]\r\nClosePS2=") + GetParam().stored + "\r\n");
    EXPECT_EQ(SettingIsOne(QStringLiteral("ClosePS2")), GetParam().isOne) << GetParam().stored;
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingIsOneTest,
    ::testing::Values(OneCase{"1", true}, OneCase{"0", false}, OneCase{"", false},
                      OneCase{"yes", false}, OneCase{"\"1\"", true}, OneCase{"1.4", true},
                      OneCase{"1.5", false}, OneCase{"0.5", false}, OneCase{"0.51", true},
                      OneCase{"+1", true}, OneCase{"-1", false}, OneCase{"1 0", false},
                      OneCase{"1\t.2", true}, OneCase{"1abc", true}, OneCase{"2", false}));

// Covers the missing file first, then a file that has the section but not the key.
TEST_F(GuiSettingsTest, MissingKeyOrFileIsNotOne) {
    EXPECT_FALSE(SettingIsOne(QStringLiteral("ClosePS2")));
    writeBytes(ConfigPath(), "[hdl_dump]\r\nStayOnTop=1\r\n");
    EXPECT_FALSE(SettingIsOne(QStringLiteral("ClosePS2")));
    EXPECT_TRUE(SettingIsOne(QStringLiteral("StayOnTop")));
}

} // namespace
