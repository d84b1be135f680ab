// The program against each generation of the tool: what the probe finds, where it shows, and the
// controls that follow it. The tool here is a wrapper that prints a generation's usage and help
// and hands every other command to the stand-in.
#include "PanelFixture.h"

#include "interpret/ToolGenerationParser.h"
#include "settings/FormatTool.h"
#include "settings/frmSettings.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "support/CaseName.h"

#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace panels_test;

namespace {

struct GenerationRow {
    const char* name;
    QByteArray usage;
    QByteArray help;
    QString label;
    bool dmaChoice;
    bool deleteEnabled;
    bool formatOffered;
};

const QByteArray kCurrentUsage =
    "\x1b[1mhdl_dump-0.9.2 #7be7e97\x1b[0m\n"
    "  \x1b[1mhdl_toc\x1b[0m device [--csv]   - lists the games\n"
    "  \x1b[1minject_dvd\x1b[0m target name source [startup] [+flags] [*dma]\n"
    "  \x1b[1mcopy_hdd\x1b[0m src dst [yn...]\n";
const QByteArray kCurrentHelp =
    "\x1b[1mUsage:\x1b[0m\tinject_dvd target name source [startup] [+flags] [*dma] "
    "[@slice_index] [-hide]\n";
const QByteArray k2013Usage =
    "hdl_dump-0.9.2 (2013)\nWhere command is one of:\n"
    "  dump, toc, hdl_toc, *inject_cd, *inject_dvd, *copy_hdd, *initialize, *modify_header\n";
const QByteArray k2013Help =
    "Usage:\tinject_dvd target name source [startup] [flags] dma [@slice_index]\n";
const QByteArray kOldUsage = "hdl_dump-0.9.1 (2009)\nWhere command is one of:\n"
                             "  dump, toc, hdl_toc, *delete, *inject_cd, *inject_dvd, *initialize\n";
const QByteArray kOldHelp = "Usage:\tinject_dvd target name source [startup] [flags]\n";

const GenerationRow kRows[] = {
    {"Current", kCurrentUsage, kCurrentHelp, "hdl_dump: current build (2021 or later)", true,
     false, false},
    {"Build2013", k2013Usage, k2013Help, "hdl_dump: 2013\u20132020 build (needs a DMA mode)", true,
     false, false},
    {"Old", kOldUsage, kOldHelp, "hdl_dump: old build (0.9.1 or earlier)", false, true, true},
};

class ToolGenerationTest : public PanelFixture {
protected:
    // Replaces the tool by a wrapper that answers the probe as the generation does.
    void UseGeneration(const QByteArray& usage, const QByteArray& help) {
        WriteFile(QStringLiteral("usage.txt"), usage);
        WriteFile(QStringLiteral("help.txt"), help);
        WriteFile(QStringLiteral("probes.log"), {});
        RemoveTool();
        const QByteArray dir = Path(QString()).toUtf8();
        WriteFile(QStringLiteral("hdl_dump"),
                  "#!/bin/sh\n"
                  "if [ $# -eq 0 ]; then echo usage >> '" + dir + "/probes.log'; cat '" + dir +
                      "/usage.txt'; exit 100; fi\n"
                      "if [ $# -eq 1 ] && [ \"$1\" = inject_dvd ]; then echo help >> '" + dir +
                      "/probes.log'; cat '" + dir + "/help.txt' >&2; exit 100; fi\n"
                      "if [ \"$1\" = help ]; then cat '" + dir + "/help.txt' >&2; exit 100; fi\n"
                      "exec '" PS2DECK_SIM_PATH "' \"$@\"\n");
        QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int Probes() const { return ReadFile(QStringLiteral("probes.log")).count('\n'); }
    void WaitForProbe() {
        ASSERT_TRUE(WaitFor([] { return !toolGeneration().Probing(); }));
    }
};

class ToolGenerationRowsTest : public ToolGenerationTest,
                               public testing::WithParamInterface<GenerationRow> {};

TEST_P(ToolGenerationRowsTest, ControlsFollowWhatTheToolCanDo) {
    const GenerationRow& row = GetParam();
    UseGeneration(row.usage, row.help);
    frmMain* w = Start();
    WaitForProbe();
    // The probe runs out of sight: nothing in the activity pane, no user command counted.
    EXPECT_TRUE(w->txtCommand()->text().isEmpty());
    EXPECT_TRUE(w->txtOutput()->toPlainText().isEmpty());
    EXPECT_EQ(Probes(), 2);

    Refresh(w);
    ASSERT_EQ(Titles(w).size(), 2);
    EXPECT_EQ(w->cmdDelete()->isEnabled(), row.deleteEnabled);
    EXPECT_EQ(w->cmdDelete()->toolTip(),
              row.deleteEnabled ? frmMain::kDeleteToolTip
                                : QStringLiteral("This hdl_dump has no delete command."));
    EXPECT_EQ(w->cmbInstallDMA->isEnabled(), row.dmaChoice);

    Click(w, "cmdSettings");
    frmSettings* s = SettingsWindow(w);
    EXPECT_EQ(s->lblToolGeneration->text(), row.label);
    EXPECT_TRUE(s->lblToolGeneration->isVisible());
    s->TabStrip2->setCurrentIndex(2);
    EXPECT_EQ(!s->lblFormatUnavailable->isHidden(), !row.formatOffered);
    EXPECT_EQ(s->lblFormatUnavailable->text(), QStringLiteral("This hdl_dump cannot format disks."));
    // Listing the disks never enables a format the tool cannot do; nothing runs.
    Click(s, "cmdRefresh");
    EXPECT_EQ(s->cmdFormat->isEnabled(), row.formatOffered);
    EXPECT_EQ(s->lblFormatUnavailable->isVisible(), !row.formatOffered);
    if (!row.formatOffered) {
        // Even when reached some other way, the handler runs nothing.
        Forget();
        s->Format->cmdFormat_Click();
        EXPECT_TRUE(dialogs->messages.empty());
        for (const QStringList& run : ToolRuns()) {
            EXPECT_NE(run.value(0), QStringLiteral("initialize"));
        }
    }
    EXPECT_EQ(Probes(), 2) << "the probe runs once per tool file";
}

INSTANTIATE_TEST_SUITE_P(Generations, ToolGenerationRowsTest, testing::ValuesIn(kRows),
                         CaseName());

TEST_F(ToolGenerationTest, ANewToolFileIsProbedAgainBeforeTheNextCommand) {
    UseGeneration(kOldUsage, kOldHelp);
    frmMain* w = Start();
    WaitForProbe();
    EXPECT_EQ(SettingsWindow(w)->lblToolGeneration->text(),
              QStringLiteral("hdl_dump: old build (0.9.1 or earlier)"));
    // Another build put in its place (another size): the next command waits for a new probe.
    UseGeneration(kCurrentUsage, kCurrentHelp);
    WriteFile(QStringLiteral("hdl_dump"), ReadFile(QStringLiteral("hdl_dump")) + "\n# newer\n");
    Refresh(w);
    EXPECT_EQ(Probes(), 2);
    EXPECT_EQ(SettingsWindow(w)->lblToolGeneration->text(),
              QStringLiteral("hdl_dump: current build (2021 or later)"));
    EXPECT_FALSE(w->cmdDelete()->isEnabled());
}

TEST_F(ToolGenerationTest, TheActivityPaneShowsTheHelpWithoutEscapes) {
    UseGeneration(kCurrentUsage, kCurrentHelp);
    frmMain* w = Start();
    w->chkOutput->setChecked(true);
    PartsOf(*w).tool->HDL_Command(QStringLiteral("help"));
    ASSERT_TRUE(WaitFor([w] { return !w->txtOutput()->toPlainText().isEmpty(); }));
    EXPECT_EQ(w->txtOutput()->toPlainText(),
              QStringLiteral("Usage:\tinject_dvd target name source [startup] [+flags] [*dma] "
                             "[@slice_index] [-hide]\n"));
}

TEST_F(ToolGenerationTest, NoToolIsNotFound) {
    RemoveTool();
    frmMain* w = Start();
    WaitForProbe();
    EXPECT_EQ(SettingsWindow(w)->lblToolGeneration->text(), QStringLiteral("hdl_dump: not found"));
    EXPECT_TRUE(w->cmbInstallDMA->isEnabled());
}

TEST_F(ToolGenerationTest, TheProbeStartsOnceTheWindowIsPainted) {
    UseGeneration(kCurrentUsage, kCurrentHelp);
    frmMain* w = Start();
    // Nothing has been started before the first paint, yet the probe counts as under way.
    EXPECT_EQ(Probes(), 0);
    EXPECT_TRUE(toolGeneration().Probing());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    WaitForProbe();
    EXPECT_EQ(Probes(), 2);
    EXPECT_EQ(toolGeneration().Capabilities().generation, ToolBuild::Current);
}

// A window started on another desktop, or hidden before it was drawn, gets no paint until it is
// seen; what the tool can do is still learnt, so the controls show it when the window appears.
TEST_F(ToolGenerationTest, TheProbeStartsEvenIfTheWindowIsNeverPainted) {
    UseGeneration(k2013Usage, k2013Help);
    frmMain* w = Start();
    w->hide();
    WaitForProbe();
    EXPECT_EQ(Probes(), 2);
    EXPECT_EQ(toolGeneration().Capabilities().generation, ToolBuild::Build2013);
}

TEST_F(ToolGenerationTest, StartUpDoesNotWaitForTheProbe) {
    UseGeneration(k2013Usage, k2013Help);
    frmMain* w = Start();
    // The window is up while the tool still answers.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(toolGeneration().Probing());
    WaitForProbe();
    EXPECT_EQ(toolGeneration().Capabilities().generation, ToolBuild::Build2013);
}

} // namespace

namespace {

// An install queued through the panel and run: which DMA word the tool receives.
struct InstallRow {
    const char* name;
    QByteArray usage;
    QByteArray help;
    QByteArray conf;   // $HOME/.hdl_dump.conf, empty for none
    int dmaIndex;      // the cmbInstallDMA entry chosen
    QString flagsCell; // the job row's Flags cell
    QStringList tail;  // the install's argv after the source
};

const InstallRow kInstallRows[] = {
    {"CurrentToolDefault", kCurrentUsage, kCurrentHelp, "", 0, "+1+3", {"+1+3"}},
    {"CurrentChosenMode", kCurrentUsage, kCurrentHelp, "", 3, "+1+3 *u2", {"+1+3", "*u2"}},
    {"Build2013WithoutDefault", k2013Usage, k2013Help, "", 0, "+1+3", {"+1+3", "*u4"}},
    {"Build2013WithDefault", k2013Usage, k2013Help, "\"default_dma\" = \"*m1\"\n", 0, "+1+3",
     {"+1+3", "*m1"}},
    {"Build2013ChosenModeWins", k2013Usage, k2013Help, "\"default_dma\" = \"*m1\"\n", 8,
     "+1+3 *m2", {"+1+3", "*m2"}},
    {"OldHasNoDma", kOldUsage, kOldHelp, "", 3, "+1+3", {"+1+3"}},
};

class InstallGenerationTest : public ToolGenerationTest,
                              public testing::WithParamInterface<InstallRow> {};

TEST_P(InstallGenerationTest, FlagsWithoutStartupAndTheDmaWord) {
    const InstallRow& row = GetParam();
    UseGeneration(row.usage, row.help);
    if (!row.conf.isEmpty()) {
        WriteFile(QStringLiteral(".hdl_dump.conf"), row.conf);
    }
    // Old builds install only with these two files beside the program.
    WriteFile(QStringLiteral("icon.bin"), "icon");
    WriteFile(QStringLiteral("PATINFO.ELF"), "elf");
    frmMain* w = Start();
    WaitForProbe();
    Refresh(w);
    const QString image = MakeImage(QStringLiteral("images/Game One.iso"), QStringLiteral("SLUS_203.12"),
                                    QStringLiteral("GAMEONE"), 2048);
    ChooseImage(w, image);
    w->txtGameStartup->clear();
    w->mnuFlags[0]->setChecked(true);
    w->mnuFlags[2]->setChecked(true);
    if (w->cmbInstallDMA->isEnabled()) {
        w->cmbInstallDMA->setCurrentIndex(row.dmaIndex);
    }
    Click(w, "cmdAddGame");
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).value(7), row.flagsCell);

    Forget();
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    QStringList expected{QStringLiteral("inject_dvd"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("GAMEONE"), image};
    expected << row.tail;
    ASSERT_FALSE(ToolRuns().isEmpty());
    EXPECT_EQ(ToolRuns().first(), expected) << "no empty startup argument";
    EXPECT_EQ(JobCells(w, 0).value(0), QStringLiteral("Complete"));
}

INSTANTIATE_TEST_SUITE_P(Generations, InstallGenerationTest, testing::ValuesIn(kInstallRows),
                         CaseName());

TEST_F(ToolGenerationTest, OldBuildRefusesAnInstallWithoutItsTwoFiles) {
    UseGeneration(kOldUsage, kOldHelp);
    WriteFile(QStringLiteral("icon.bin"), "icon");
    frmMain* w = Start();
    WaitForProbe();
    Refresh(w);
    ChooseImage(w, MakeImage(QStringLiteral("a.iso"), QStringLiteral("SLUS_203.12"),
                                     QStringLiteral("A"), 2048));
    Click(w, "cmdAddGame");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("This hdl_dump needs icon.bin and PATINFO.ELF in "
                                                  "the program's folder to install games.")});
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
}

} // namespace
