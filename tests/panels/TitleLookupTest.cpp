// The name proposed for a game read with "Browse": from the user's title list, from the tool's
// disc database (with its flags), or the disc's own label.
#include "panels/InstallPanel.h"
#include "panels/PanelFixture.h"

#include <QLineEdit>

using namespace panels_test;

namespace {

// Checks which source fills the name and flags fields once an image has been chosen. Each test
// writes its lookup files, starts the window with settings that point at them, chooses an image
// labelled FFX and reads both fields, or the name alone. The last test rewrites its title list
// while the window stays open.
class TitleLookupTest : public PanelFixture {
protected:
    // A hdl_dump.conf that names a disc database holding these lines.
    void WriteDiscDatabase(const QByteArray& lines) {
        WriteFile(QStringLiteral("discs.list"), lines);
        WriteFile(QStringLiteral("home/.hdl_dump.conf"),
                  "\"disc_database_file\" = \"" + Path(QStringLiteral("discs.list")).toUtf8() +
                      "\"\n");
    }
    frmMain* StartWith(QStringList config = {}) {
        // Added on every start, so a test without a disc database passes this path too.
        config << QStringLiteral("hdl_config=") + Path(QStringLiteral("home/.hdl_dump.conf"));
        return Start(kWorld, config);
    }
    void Browse(frmMain* w, const QString& image) {
        ChooseImage(w, image);
    }
};

TEST_F(TitleLookupTest, UsersTitleListComesFirst) {
    // The list spells the id SLUS-20312 and the image SLUS_203.12, so the match must not depend on
    // punctuation.
    WriteFile(QStringLiteral("titles.txt"), "SLUS-20312;Final Fantasy X International\n");
    WriteDiscDatabase("\"SLUS_203.12\" = \"Final Fantasy X;0x05\"\n");
    frmMain* w = StartWith({QStringLiteral("TitlesFile=") + Path(QStringLiteral("titles.txt"))});
    Browse(w, MakeImage(QStringLiteral("ffx.iso"), QStringLiteral("SLUS_203.12"),
                        QStringLiteral("FFX"), 2048));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("Final Fantasy X International"));
    // The database entry carries 0x05, yet no flags appear: they are not taken when the title list
    // supplies the name.
    EXPECT_EQ(PartsOf(*w).install->FlagsText(), QString());
}

TEST_F(TitleLookupTest, ToolsDiscDatabaseGivesNameAndFlags) {
    WriteDiscDatabase("\"SLUS_203.12\" = \"Final Fantasy X;0x05\"\n");
    frmMain* w = StartWith();
    Browse(w, MakeImage(QStringLiteral("ffx.iso"), QStringLiteral("SLUS_203.12"),
                        QStringLiteral("FFX"), 2048));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("Final Fantasy X"));
    // 0x05 is binary 101, so bits 0 and 2 are set and show as +1 and +3.
    EXPECT_EQ(PartsOf(*w).install->FlagsText(), QStringLiteral("+1+3"));
}

TEST_F(TitleLookupTest, DatabaseEntryThatIsOnlyTheLabelLeavesTheLabel) {
    WriteDiscDatabase("\"SLUS_203.12\" = \"FFX;0x02\"\n");
    frmMain* w = StartWith();
    Browse(w, MakeImage(QStringLiteral("ffx.iso"), QStringLiteral("SLUS_203.12"),
                        QStringLiteral("FFX"), 2048));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    // The entry's 0x02 would show as +2, but an entry that only repeats the label gives no flags
    // either.
    EXPECT_EQ(PartsOf(*w).install->FlagsText(), QString());
}

TEST_F(TitleLookupTest, ListChangedOnDiskIsReadAgain) {
    WriteFile(QStringLiteral("titles.txt"), "SLUS_203.12,First Name\n");
    frmMain* w = StartWith({QStringLiteral("TitlesFile=") + Path(QStringLiteral("titles.txt"))});
    const QString image = MakeImage(QStringLiteral("ffx.iso"), QStringLiteral("SLUS_203.12"),
                                    QStringLiteral("FFX"), 2048);
    Browse(w, image);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("First Name"));
    // The new list is longer, so the file differs in size even if both writes get the same
    // timestamp.
    WriteFile(QStringLiteral("titles.txt"), "SLUS_203.12,A Longer Second Name\n");
    Browse(w, image);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("A Longer Second Name"));
}

} // namespace
