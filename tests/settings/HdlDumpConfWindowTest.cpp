// hdl_dump.conf through the settings window: what "Save and Exit" writes, what the next load
// reads back, and that a failed write or an unedited line never costs the user anything.
#include "SettingsFixture.h"

#include "shell/Dialogs.h"
#include "support/CaseName.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <ostream>

namespace {

// Shared base for the tests that follow. They work through the controls as a user would and then
// compare either the bytes of the file or a window opened again.
class HdlDumpConfWindowTest : public SettingsFixture {
protected:
    // Puts a check box into a state by clicking it when it differs.
    static void SetBox(frmSettings* s, const char* name, bool checked) {
        auto* box = Find<QCheckBox>(s, name);
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // goes on after the failure is recorded.
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != checked) {
            Click(s, name);
        }
        // Checked again after the click, because a disabled box would ignore it and the test would
        // go on with the wrong state.
        ASSERT_EQ(box->isChecked(), checked) << name;
    }
};

TEST_F(HdlDumpConfWindowTest, SaveWritesTheEightLinesFromTheControls) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SetBox(s, "chkAutoThrottle", true);
    SetBox(s, "chkEnableASPI", false);
    SetBox(s, "chkUseCompression", true);
    Type(s->txtTargetkbps, QStringLiteral("2500"));
    // A raw literal, so this is the path as typed, with two leading backslashes. The file is
    // expected to hold each of them doubled.
    Type(s->txtDiscDatabase, QStringLiteral(R"(\\nas\ps2\discs.db)"));
    SaveAndExit(s);

    // The 28-bit box was not touched and is written as "yes", its state in a fresh window. The
    // last_ip and partition_naming lines do not depend on any control set above.
    EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump.conf")),
              QByteArray(R"("auto_throttle" = "1")"
                         "\n"
                         R"("disc_database_file" = "\\\\nas\\ps2\\discs.db")"
                         "\n"
                         R"("enable_aspi" = "no")"
                         "\n"
                         R"("last_ip" = "192.168.0.10")"
                         "\n"
                         R"("limit_to_28bit" = "yes")"
                         "\n"
                         R"("partition_naming" = "toxicos")"
                         "\n"
                         R"("target_kbps" = "2500")"
                         "\n"
                         R"("use_compression" = "yes")"
                         "\n"));
    EXPECT_TRUE(dialogs->messages.empty());
}

// One row holds what is entered in the tab. ToxicOS has no column, since its line in the file is
// fixed and its box does not keep a choice.
struct TabState {
    const char* name;
    bool autoThrottle;
    bool enableAspi;
    bool limit28bit;
    bool useCompression;
    const char* targetKbps;
    const char* discDatabase;
};

// Rows print as their names, so test names stay readable and stable.
class ConfRoundTripTest : public HdlDumpConfWindowTest,
                          public ::testing::WithParamInterface<TabState> {};

TEST_P(ConfRoundTripTest, SaveThenReopenRestoresEveryControl) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    const TabState& row = GetParam();
    SetBox(s, "chkAutoThrottle", row.autoThrottle);
    SetBox(s, "chkEnableASPI", row.enableAspi);
    SetBox(s, "chkLimit28bit", row.limit28bit);
    SetBox(s, "chkUseCompression", row.useCompression);
    Type(s->txtTargetkbps, QLatin1String(row.targetKbps));
    Type(s->txtDiscDatabase, QLatin1String(row.discDatabase));
    // Unchecked before the first save, as there is no file yet. Together with the check after
    // reopening, this shows that the state comes from the saved file.
    EXPECT_FALSE(s->chkToxicOS->isChecked());
    SaveAndExit(s);

    // The second window has to get its state from the file, so the comparisons below cover both
    // the writing and the reading.
    frmSettings* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->chkAutoThrottle->isChecked(), row.autoThrottle);
    EXPECT_EQ(again->chkEnableASPI->isChecked(), row.enableAspi);
    EXPECT_EQ(again->chkLimit28bit->isChecked(), row.limit28bit);
    EXPECT_EQ(again->chkUseCompression->isChecked(), row.useCompression);
    EXPECT_EQ(again->txtTargetkbps->text(), QLatin1String(row.targetKbps));
    EXPECT_EQ(again->txtDiscDatabase->text(), QLatin1String(row.discDatabase));
    // The file always names ToxicOS partitions, and the box reports it.
    EXPECT_TRUE(again->chkToxicOS->isChecked());
    EXPECT_FALSE(again->chkToxicOS->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The first two rows put each box through both states, but they would hide two boxes being
// swapped. The third alternates on and off, so a swap between neighbours shows. "12 00" has a
// blank inside, which must come back unchanged.
INSTANTIATE_TEST_SUITE_P(HdlDumpTab, ConfRoundTripTest,
                         ::testing::Values(TabState{"AllOn", true, true, true, true, "3000",
                                                    R"(C:\PS2\discs.db)"},
                                           TabState{"AllOffNetworkPath", false, false, false, false,
                                                    "", R"(\\server\share\discs.db)"},
                                           TabState{"MixedWithBlanks", true, false, true, false,
                                                    "12 00", "/home/me/ps2 games/db.txt"}),
                         CaseName());

TEST_F(HdlDumpConfWindowTest, SaveKeepsOtherKeysAndCommentsInTheirOrder) {
    WriteQuietSetup();
    // Three of these lines are written keys: auto_throttle, use_compression and last_ip. Their old
    // text goes, while the comment, the unknown key, the blank line and the line without an equals
    // sign stay.
    WriteFile(QStringLiteral("hdl_dump.conf"), "# tuned by hand\r\n"
                                               "\"auto_throttle\" = \"1\"\r\n"
                                               "\"cdvd_read_ahead\" = \"yes\"\r\n"
                                               "\"use_compression\" = \"yes\"\r\n"
                                               "\r\n"
                                               "\"last_ip\" = \"10.0.0.7\"\r\n"
                                               "no equals sign here\r\n");
    frmSettings* s = StartAndOpen();
    // The window has to take these two from the file before saving; otherwise the save would write
    // them back as off.
    EXPECT_TRUE(s->chkAutoThrottle->isChecked());
    EXPECT_TRUE(s->chkUseCompression->isChecked());
    SaveAndExit(s);

    // The eight lines come first, wherever their keys stood before, and the rest follows in its
    // old order with \n ends. Keys that the old file lacked are written with the values of a fresh
    // window.
    EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump.conf")),
              QByteArray("\"auto_throttle\" = \"1\"\n"
                         "\"disc_database_file\" = \"\"\n"
                         "\"enable_aspi\" = \"yes\"\n"
                         "\"last_ip\" = \"192.168.0.10\"\n"
                         "\"limit_to_28bit\" = \"yes\"\n"
                         "\"partition_naming\" = \"toxicos\"\n"
                         "\"target_kbps\" = \"\"\n"
                         "\"use_compression\" = \"yes\"\n"
                         "# tuned by hand\n"
                         "\"cdvd_read_ahead\" = \"yes\"\n"
                         "\n"
                         "no equals sign here\n"));
}

// Both kinds of place fail without the help of permissions, so these cases also hold for a user
// who may write anywhere.
struct UnwritablePlace {
    const char* name;
    const char* conf;    // hdl_config, below the program folder
    const char* blocker; // a regular file put in the way, or empty
};

class FailedSaveTest : public HdlDumpConfWindowTest,
                       public ::testing::WithParamInterface<UnwritablePlace> {};

TEST_P(FailedSaveTest, WarnsKeepsTheWindowWithTheEditsAndLeavesNothingBehind) {
    const UnwritablePlace& row = GetParam();
    const QString conf = Path(QLatin1String(row.conf));
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + conf});
    // An empty string means that no file is needed; testing its first character is enough to tell.
    if (*row.blocker) {
        WriteFile(QLatin1String(row.blocker), "in the way");
    }
    frmSettings* s = StartAndOpen();
    // Without this the count below would be two: the warning from loading and the one from the
    // failed save.
    dialogs->messages.clear(); // the load's not-found warning
    Click(s, "chkUseCompression");
    Type(s->txtTargetkbps, QStringLiteral("900"));
    Click(s, "cmdExit");

    // ASSERT and not EXPECT, because the next lines index the first message.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Your hdl_dump settings could not be saved to ") + conf +
                  QStringLiteral("."));
    // The path can only be mended in this window: it stays open with what the user set.
    ASSERT_EQ(LoadedSettings(main), s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->chkUseCompression->isChecked());
    EXPECT_EQ(s->txtTargetkbps->text(), QStringLiteral("900"));
    // A failed save must not create the target, not even an empty file that the next load would
    // take for real settings.
    EXPECT_FALSE(QFileInfo::exists(conf));
    if (*row.blocker) {
        EXPECT_EQ(ReadFile(QLatin1String(row.blocker)), QByteArray("in the way"));
    }
    // A save that goes through a temporary file could leave it behind under a name built from the
    // target's. Hidden files are listed too, since such a name may start with a dot.
    const QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left) {
        EXPECT_FALSE(name.contains(QLatin1String("hdl_dump.conf"))) << name.toStdString();
    }

    // Closing by the window manager is refused the same way.
    dialogs->messages.clear();
    // QWidget::close() returns false when the close event is ignored. The attempt tries to save
    // again, which is why one new warning is expected.
    EXPECT_FALSE(s->close());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(LoadedSettings(main), s);

    // Mended in the GUI tab, the same edits are saved and the window closes.
    const QString mended = Path(QStringLiteral("mended/hdl_dump.conf"));
    // The folder has to exist first; a missing one is exactly what makes the save fail in the
    // first row.
    QDir().mkpath(QFileInfo(mended).absolutePath());
    SelectTab(s, QStringLiteral("GUI"));
    // The answer is queued before the click, because the click is what asks for a file.
    dialogs->QueueOpenFile(mended);
    Click(s, "cmdHDLDumpConfig");
    // Drops the warning of the refused close, so that the empty list below speaks for the last
    // save alone.
    dialogs->messages.clear();
    SaveAndExit(s);
    EXPECT_TRUE(dialogs->messages.empty());
    // The new path had no file, so these values can only be the edits made before the first failed
    // save. Choosing another path must not reset the controls.
    const QByteArray saved = ReadFile(QStringLiteral("mended/hdl_dump.conf"));
    EXPECT_TRUE(saved.contains("\"use_compression\" = \"yes\"\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"target_kbps\" = \"900\"\n")) << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HdlDumpTab, FailedSaveTest,
    ::testing::Values(UnwritablePlace{"MissingFolder", "gone/hdl_dump.conf", ""},
                      UnwritablePlace{"ParentIsAFile", "plain/hdl_dump.conf", "plain"}),
    CaseName());

// Takes permissions away for the test's length and gives them back even when it fails, so the
// temporary folder can be removed.
class PermissionsTaken {
public:
    // The old permissions are read in the initializer list, before the body replaces them. In the
    // other order the destructor would restore the reduced set.
    PermissionsTaken(const QString& path, QFile::Permissions reduced)
        : path(path), original(QFile::permissions(path)) {
        QFile::setPermissions(path, reduced);
    }
    // Runs on every way out of the scope, including a failed ASSERT and GTEST_SKIP, which both
    // return from the test.
    ~PermissionsTaken() { QFile::setPermissions(path, original); }

private:
    QString path;
    QFile::Permissions original;
};

TEST_F(HdlDumpConfWindowTest, ReadOnlyFolderKeepsTheOldFileIntact) {
    const QByteArray old = "\"use_compression\" = \"yes\"\n\"dma_mode\" = \"udma4\"\n";
    const QString conf = Path(QStringLiteral("locked/hdl_dump.conf"));
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + conf});
    WriteFile(QStringLiteral("locked/hdl_dump.conf"), old);
    // The owner can still list and enter the folder but not add or rename anything in it. The file
    // has to be written before this. Its own permissions stay as they are, so the load still
    // works.
    const PermissionsTaken readOnly(Path(QStringLiteral("locked")),
                                    QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(Path(QStringLiteral("locked/probe")));
    // Some users, root among them, are not held back by permissions, and then the save would
    // succeed. The attempt itself is the test for that, and its file is removed before skipping.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        GTEST_SKIP() << "this user writes into read-only folders; the missing-folder cases cover "
                        "the failed write";
    }

    frmSettings* s = StartAndOpen();
    EXPECT_TRUE(s->chkUseCompression->isChecked());
    Click(s, "chkAutoThrottle");
    Click(s, "cmdExit");
    EXPECT_EQ(LoadedSettings(main), s) << "a failed save keeps the window";
    // The messages were not cleared, so the count also shows that loading from the locked folder
    // gave no warning.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Your hdl_dump settings could not be saved to ") + conf +
                  QStringLiteral("."));
    // A save that emptied the old file before failing would show here; the unknown dma_mode line
    // is part of what must survive.
    EXPECT_EQ(ReadFile(QStringLiteral("locked/hdl_dump.conf")), old);
}

TEST_F(HdlDumpConfWindowTest, UnreadableFileIsNotReplaced) {
    const QByteArray old = "\"dma_mode\" = \"udma4\"\n";
    WriteQuietSetup();
    WriteFile(QStringLiteral("hdl_dump.conf"), old);
    // Writing stays allowed and only reading is taken away, so an overwrite could succeed. The
    // save has to refuse because it cannot carry over lines it cannot read.
    const PermissionsTaken unreadable(ConfPath(), QFile::WriteOwner);
    QFile probe(ConfPath());
    if (probe.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "this user reads files without read permission";
    }

    frmSettings* s = StartAndOpen();
    // No control was changed. The save is still attempted on exit and has to fail with the
    // warning.
    Click(s, "cmdExit");
    EXPECT_EQ(LoadedSettings(main), s) << "a failed save keeps the window";
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Your hdl_dump settings could not be saved to ") + ConfPath() +
                  QStringLiteral("."));
    {
        // Reading is given back just for this comparison. The inner guard then restores the
        // write-only state, and the outer one restores the original permissions at the end of the
        // test.
        const PermissionsTaken readable(ConfPath(), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump.conf")), old);
    }
}

} // namespace
