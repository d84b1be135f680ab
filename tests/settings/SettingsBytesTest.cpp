// The settings files as the user and the tool left them: lines the user did not change keep
// every byte, links stay links, and a path config.cfg cannot hand back whole is never used.
#include "SettingsFixture.h"

#include "shell/GuiSettings.h"
#include "support/CaseName.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Writes hdl_dump.conf and config.cfg as raw bytes, runs the program on them and compares the
// bytes afterwards. The files have to be in place before StartAndOpen(), because their values are
// loaded on the way to the open window. SaveAndExit() expects the window to be gone, so tests that
// expect a refused save click cmdExit themselves and check that LoadedSettings() still returns the
// same window. Warnings pile up in dialogs->messages, so a test clears the list before the step
// whose warnings it counts.
class SettingsBytesTest : public SettingsFixture {};

TEST_F(SettingsBytesTest, PlainSaveKeepsEveryByteOfWhatWasNotEdited) {
    WriteQuietSetup();
    // A QLineEdit takes 32767 characters unless told otherwise, so 40000 digits are sure to be cut
    // on display.
    const QByteArray longValue(40000, '7');
    // The lone 0xe9, 0xff and 0xfe bytes are not valid UTF-8. A save that decoded the file into a
    // QString and encoded it again would replace them.
    WriteFile(QStringLiteral("hdl_dump.conf"),
              QByteArray("\"my_key\" = \"caf\xe9\"\n"
                         "\"disc_database_file\" = \"/home/jos\xe9/.hdl_dump.list\"\n"
                         "\"target_kbps\" = \"" +
                         longValue +
                         "\"\n"
                         "# \xff\xfe comment\n"));
    frmSettings* s = StartAndOpen();
    // A text box holds fewer characters than the file's value.
    ASSERT_LT(s->txtTargetkbps->text().size(), longValue.size());
    SaveAndExit(s);
    const QByteArray saved = ReadFile(QStringLiteral("hdl_dump.conf"));
    // The leading newline shows that the line no longer opens the file: the save put something in
    // front of it. The failure text stops at 400 bytes because the file holds the 40000-digit
    // value.
    EXPECT_TRUE(saved.contains("\n\"my_key\" = \"caf\xe9\"\n")) << saved.left(400).toStdString();
    EXPECT_TRUE(saved.contains("\"disc_database_file\" = \"/home/jos\xe9/.hdl_dump.list\"\n"));
    EXPECT_TRUE(saved.contains(QByteArray("\"target_kbps\" = \"" + longValue + "\"\n")));
    // The comment was the last line and has to stay last, so keys the save adds must not be
    // appended after it.
    EXPECT_TRUE(saved.endsWith("# \xff\xfe comment\n"));
}

TEST_F(SettingsBytesTest, AnEditedBoxIsWrittenAsTyped) {
    WriteQuietSetup();
    WriteFile(QStringLiteral("hdl_dump.conf"),
              QByteArray("\"disc_database_file\" = \"/old/jos\xe9.list\"\n"
                         "\"target_kbps\" = \"" +
                         QByteArray(40000, '7') + "\"\n"));
    frmSettings* s = StartAndOpen();
    Type(s->txtDiscDatabase, QStringLiteral("/new/db.list"));
    // The box starts with a cut copy of the 40000 digits. Type() selects everything and deletes it
    // first, so "500" replaces that text and is not added to it.
    Type(s->txtTargetkbps, QStringLiteral("500"));
    SaveAndExit(s);
    const QByteArray saved = ReadFile(QStringLiteral("hdl_dump.conf"));
    EXPECT_TRUE(saved.contains("\"disc_database_file\" = \"/new/db.list\"\n"));
    EXPECT_TRUE(saved.contains("\"target_kbps\" = \"500\"\n"));
    // One occurrence proves that the old line was replaced; a second line for the same key would
    // make the count 2.
    EXPECT_EQ(saved.count("target_kbps"), 1);
}

// Written the way hdl_dump reads it but not in the program's own form, the key still counts:
// the window shows the tool's value and the save leaves one line of it.
TEST_F(SettingsBytesTest, AKeyInTheToolsOtherFormsIsReadAndReplaced) {
    WriteQuietSetup();
    // The first line has quotes but no spaces around the equals sign, the second is indented and
    // has no quotes.
    WriteFile(QStringLiteral("hdl_dump.conf"), "\"limit_to_28bit\"=\"no\"\n"
                                               "  use_compression = yes\n");
    frmSettings* s = StartAndOpen();
    EXPECT_FALSE(s->chkLimit28bit->isChecked());
    EXPECT_TRUE(s->chkUseCompression->isChecked());
    // Just this box is changed, from "no" to "yes". The use_compression line is not touched in the
    // window, yet it too must come out once and in the quoted form.
    Click(s, "chkLimit28bit");
    SaveAndExit(s);
    const QByteArray saved = ReadFile(QStringLiteral("hdl_dump.conf"));
    EXPECT_EQ(saved.count("limit_to_28bit"), 1) << saved.toStdString();
    EXPECT_EQ(saved.count("use_compression"), 1) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"limit_to_28bit\" = \"yes\"\n"));
    EXPECT_TRUE(saved.contains("\"use_compression\" = \"yes\"\n"));
}

// One kind of link that hdl_config may name, with the result expected from a save through it.
struct LinkCase {
    const char* label;
    const char* target;    // what the link names, relative to the program folder
    bool targetExists;     // the target file is there before the save
    bool saved;            // the save writes through the link
};

class ConfLinkTest : public SettingsFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ConfLinkTest, SaveWritesThroughTheLinkOrFailsWithTheWarning) {
    const LinkCase& c = GetParam();
    const QString link = Path(QStringLiteral("links/hdl_dump.conf"));
    const QString target = Path(QLatin1String(c.target));
    // The folders "links" and "real" are made here but "gone" is not, so the link into "gone" has
    // nowhere to create its file.
    QDir().mkpath(Path(QStringLiteral("links")));
    QDir().mkpath(Path(QStringLiteral("real")));
    if (c.targetExists) {
        WriteFile(QLatin1String(c.target), "\"my_key\" = \"caf\xe9\"\n");
    }
    // A symbolic link can be made before its target exists, which the two dangling cases rely on.
    ASSERT_TRUE(QFile::link(target, link));
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + link});
    frmSettings* s = StartAndOpen();
    dialogs->messages.clear(); // a dangling link's not-found warning
    Click(s, "chkUseCompression");
    // Clicked directly because SaveAndExit() would fail in the case where the window has to stay
    // loaded.
    Click(s, "cmdExit");

    // A save that renamed a new file over this path would leave a plain file here and the target
    // unchanged.
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself stays";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    if (c.saved) {
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(LoadedSettings(main), nullptr);
        const QByteArray saved = ReadFile(QLatin1String(c.target));
        EXPECT_TRUE(saved.contains("\"use_compression\" = \"yes\"\n"));
        // The old line is expected just where the target existed before. A file created through a
        // dangling link has no such line to keep.
        EXPECT_EQ(saved.contains("\"my_key\" = \"caf\xe9\"\n"), c.targetExists);
    } else {
        ASSERT_EQ(dialogs->messages.size(), 1u);
        // The warning names the link, which is the path the user set, and not the target behind
        // it.
        EXPECT_EQ(dialogs->messages[0].text,
                  QStringLiteral("Your hdl_dump settings could not be saved to ") + link +
                      QStringLiteral("."));
        // After a failed save the same window stays loaded with the tick still in place, so the
        // change is not lost.
        EXPECT_EQ(LoadedSettings(main), s);
        EXPECT_TRUE(s->chkUseCompression->isChecked());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HdlDumpTab, ConfLinkTest,
    ::testing::Values(LinkCase{"ToAFile", "real/hdl_dump.conf", true, true},
                      LinkCase{"DanglingIntoAFolder", "real/new.conf", false, true},
                      LinkCase{"DanglingIntoNoFolder", "gone/new.conf", false, false}),
    CaseName());

TEST_F(SettingsBytesTest, ConfigWithCrOnlyLineEndsIsRead) {
    // With no line feed at all, a reader that splits at "\n" alone would see one long line and
    // find none of the keys.
    WriteFile(QStringLiteral("config.cfg"),
              QByteArray("[hdl_dump]\rIP=127.0.0.9\rStayOnTop=0\rViewOutput=1\rhdl_config=" +
                         ConfPath().toUtf8() + "\r"));
    WriteFile(QStringLiteral("hdl_dump.conf"), "\"use_compression\" = \"yes\"\n");
    main = StartMain();
    EXPECT_EQ(main->txtIP->text(), QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(main->chkOutput->isChecked());
    frmSettings* s = Open();
    EXPECT_EQ(s->txtHDLDumpConfig->text(), ConfPath());
    EXPECT_TRUE(s->chkUseCompression->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SettingsBytesTest, OverLongConfigPathIsNeverUsed) {
    // The first 254 characters name a file of their own, which must stay untouched.
    const QString folder = Path(QStringLiteral("d"));
    // The folder and slash are filled up with x to exactly 254 characters, then 14 more are added,
    // which makes 268. The temporary folder's own path must be short enough to leave room for the
    // x part.
    QString longPath = folder + QLatin1Char('/');
    longPath += QString(254 - longPath.size(), QLatin1Char('x'));
    const QString cutPath = longPath;
    longPath += QStringLiteral("/hdl_dump.conf");
    QDir().mkpath(folder);
    // With a real file at the cut path, a program that used the shortened name would find and
    // overwrite it without any error.
    WriteFile(QStringLiteral("d/") + QFileInfo(cutPath).fileName(), "stray");
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + longPath});

    frmSettings* s = StartAndOpen();
    const std::vector<QString> tooLong{QStringLiteral("The hdl_dump config file path is too long.")};
    EXPECT_EQ(dialogs->Texts(), tooLong);
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    dialogs->messages.clear();
    Click(s, "chkUseCompression");
    // The refused save repeats the warning and leaves the window loaded, so SaveAndExit() cannot
    // be used here.
    Click(s, "cmdExit");
    EXPECT_EQ(dialogs->Texts(), tooLong);
    EXPECT_EQ(LoadedSettings(main), s);
    EXPECT_EQ(ReadFile(QStringLiteral("d/") + QFileInfo(cutPath).fileName()), QByteArray("stray"));

    // Nor does the picker store a path that would come back cut.
    SelectTab(s, QStringLiteral("GUI"));
    dialogs->messages.clear();
    dialogs->QueueOpenFile(longPath);
    Click(s, "cmdHDLDumpConfig");
    EXPECT_EQ(dialogs->Texts(), tooLong);
    // Reading the key gives 254 of the 268 characters, which is the same text as cutPath.
    EXPECT_EQ(ReadSetting(QStringLiteral("hdl_config")), longPath.left(254));
}

} // namespace
