// A .zso beside a chosen image: the tool's current builds install it in the image's place
// without a word, so such an image is never queued there, and Add Many names it at the end.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QDir>
#include <QLineEdit>

using namespace panels_test;

namespace {

class ZsoSiblingTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
    }
    frmMain* StartAs(const char* generation) {
        return Start(QByteArray("set generation=") + generation + "\n" + kWorld);
    }
    // A small PS2 image at name; a ".cue" is written with its ".bin" beside it.
    QString Disc(const QString& name, int n) {
        const QString startup = QStringLiteral("SLUS_200.%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!name.endsWith(QLatin1String(".cue"))) {
            return MakeImage(name, startup, QStringLiteral("DISC %1").arg(n), 2048);
        }
        const QString bin = name.chopped(4) + QStringLiteral(".bin");
        MakeImage(bin, startup, QStringLiteral("DISC %1").arg(n), 2048);
        WriteFile(name, "FILE \"" + QFileInfo(bin).fileName().toUtf8() +
                            "\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
        return Path(name);
    }
};

struct PanelCase {
    const char* name;
    const char* generation;
    const char* image;  // in the program folder
    const char* beside; // "file", "folder" or "" for the .zso of the same name
    QString warning;    // "" when the image is queued
};

class ZsoBesideTheChosenImage : public ZsoSiblingTest,
                                public ::testing::WithParamInterface<PanelCase> {};

TEST_P(ZsoBesideTheChosenImage, IsWarnedOfAndQueuesNothingOnCurrentBuilds) {
    const PanelCase& c = GetParam();
    frmMain* w = StartAs(c.generation);
    Refresh(w);
    const QString image = Disc(QString::fromUtf8(c.image), 1);
    const QString zso = QFileInfo(image).path() + "/" + QFileInfo(image).completeBaseName() + ".zso";
    if (QByteArray(c.beside) == "file") {
        MakeImage(QDir(Path(QString())).relativeFilePath(zso), "SLUS_999.99", "OTHER", 2048);
    } else if (QByteArray(c.beside) == "folder") {
        QDir().mkpath(zso);
    }
    ChooseImage(w, image);
    ASSERT_EQ(w->txtGameName->text(), QStringLiteral("DISC 1"));
    Forget();
    Click(w, "cmdAddGame");
    if (c.warning.isEmpty()) {
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->Texts().front().toStdString();
        ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
        EXPECT_EQ(JobCells(w, 0).at(2), image);
        return;
    }
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{c.warning});
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_TRUE(ToolRuns().isEmpty());

    // The fields stay, so once the .zso is moved away the same click queues the image.
    ASSERT_TRUE(QFile::rename(zso, zso + ".moved"));
    Forget();
    Click(w, "cmdAddGame");
    EXPECT_TRUE(dialogs->messages.empty());
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).at(2), image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZsoBesideTheChosenImage,
    ::testing::Values(
        PanelCase{"CurrentIso", "current", "games/ffx.iso", "file",
                  "hdl_dump will install ffx.zso instead of ffx.iso, because it lies in the same "
                  "folder. Move or rename one of them."},
        PanelCase{"CurrentCue", "current", "games/ffx.cue", "file",
                  "hdl_dump will install ffx.zso instead of ffx.cue, because it lies in the same "
                  "folder. Move or rename one of them."},
        // The tool puts a lower-case suffix in place of the one typed.
        PanelCase{"CurrentUpperCaseIso", "current", "games/FFX.ISO", "file",
                  "hdl_dump will install FFX.zso instead of FFX.ISO, because it lies in the same "
                  "folder. Move or rename one of them."},
        PanelCase{"CurrentFolderOfThatName", "current", "games/ffx.iso", "folder", ""},
        PanelCase{"CurrentNothingBeside", "current", "games/ffx.iso", "", ""},
        // Older builds install the chosen file whatever lies beside it.
        PanelCase{"Build2013", "2013-2020", "games/ffx.iso", "file", ""}),
    CaseName());

struct ManyCase {
    const char* name;
    const char* generation;
    QStringList queued;   // file names of the queued images, in order
    QStringList cdvdRead; // file names read with cdvd_info2, in order
    QString message;
};

class ZsoInAddMany : public ZsoSiblingTest, public ::testing::WithParamInterface<ManyCase> {};

TEST_P(ZsoInAddMany, ImagesWithAZsoBesideAreListedInTheEndMessage) {
    const ManyCase& c = GetParam();
    frmMain* w = StartAs(c.generation);
    Refresh(w);
    QStringList files{Disc("many/a.iso", 1), Disc("many/b.iso", 2), Disc("many/c.cue", 3)};
    WriteFile("many/junk.iso", "this is no disc image at all");
    files << Path("many/junk.iso");
    MakeImage("many/a.zso", "SLUS_999.01", "OTHER", 2048);
    MakeImage("many/c.zso", "SLUS_999.03", "OTHER", 2048);
    Forget();
    dialogs->QueueOpenFiles(files);
    Click(w, "cmdAddMany");

    QStringList queued;
    for (const QString& source : test_support::ColumnTexts(w->lstJob(), 2)) {
        queued << QFileInfo(source).fileName();
    }
    EXPECT_EQ(queued, c.queued);
    QStringList read;
    for (const QStringList& run : ToolRuns()) {
        if (run.value(0) == QLatin1String("cdvd_info2")) {
            read << QFileInfo(run.value(1)).fileName();
        }
    }
    EXPECT_EQ(read, c.cdvdRead);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{c.message});
}

const QString kJunk = QStringLiteral("1 file is not a PS2 game image:\r\njunk.iso");

INSTANTIATE_TEST_SUITE_P(
    Generations, ZsoInAddMany,
    ::testing::Values(
        ManyCase{"Current", "current", {"b.iso"}, {"b.iso", "junk.iso"},
                 kJunk + "\r\n\r\n2 images were not queued, because hdl_dump would install the "
                         ".zso file beside each instead. Move or rename one of each pair:\r\n"
                         "a.iso\r\nc.cue"},
        ManyCase{"Build2013", "2013-2020", {"a.iso", "b.iso", "c.cue"},
                 {"a.iso", "b.iso", "c.cue", "junk.iso"}, kJunk}),
    CaseName());

TEST_F(ZsoSiblingTest, OneImageAloneIsNamedInTheEndMessage) {
    frmMain* w = StartAs("current");
    Refresh(w);
    const QString image = Disc("one/a.iso", 1);
    MakeImage("one/a.zso", "SLUS_999.01", "OTHER", 2048);
    dialogs->QueueOpenFiles(QStringList{image});
    Click(w, "cmdAddMany");
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{"1 image was not queued, because hdl_dump would install the "
                                   ".zso file beside it instead. Move or rename one of them:\r\n"
                                   "a.iso"});
}

} // namespace
