// CHD images through clicks, with the real chdman and the stand-in tool: a chosen CHD is
// unpacked under its progress dialog, read, queued with the CHD as its source, installed from
// the unpacked image, and nothing of the unpack is left afterwards; the same through jobs.cfg and
// "Add Many"; Stop and Cancel during an unpack; a missing chdman and a CHD it cannot read.
#include "panels/AddManyPanel.h"
#include "panels/ChdUnpackDialog.h"
#include "chd/ChdUnpack.h"
#include "panels/PanelFixture.h"
#include "jobs/frmStatus.h"
#include "support/ChdImages.h"
#include "support/Processes.h"
#include "tool/ToolSession.h"

#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <sys/time.h>

using namespace panels_test;

namespace {

// The tests start the main window on a console described in text, bring a CHD in through the
// install panel, "Add Many" or jobs.cfg, and then compare messages, job rows, tool runs and what
// lies in the unpack folder. CHDs, held programs and jobs.cfg are prepared before Start. Choosing
// an image or running the queue returns only when the work has ended, so a 1 ms timer in the
// fixture records what was shown meanwhile and can press Cancel or Stop at the right moment. The
// fixture redirects the cache folder, and restores the environment afterwards.
const QByteArray kFastConsole = "set time_scale=0.001\n"
                                "console 127.0.0.1 size_mb=100000\n";

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: from a
// helper, the test body would go on. It has to come before the first Chd(), which needs chdman to
// make its image.
#define SKIP_WITHOUT_CHDMAN()                                                                     \
    if (const QString reason = test_support::ChdmanMissingReason(); !reason.isEmpty()) {          \
        GTEST_SKIP() << reason.toStdString();                                                     \
    }

// The members filled by the timer hold states that are already gone when a click returns. A test
// sets cancelUnpack or stopWhenUnpacking before it starts the work, since it gets no control back
// until the unpack is over.
class ChdInstallTest : public PanelFixture {
protected:
    // The variables are set here, before a test calls Start, so that the window and the programs
    // it runs see them from the beginning.
    void SetUp() override {
        PanelFixture::SetUp();
        // The Linux build of the stand-in, which reads .cue sheets as the real tool does.
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
        cache = qgetenv("XDG_CACHE_HOME");
        // Saved even though SetUp leaves PATH alone: HideChdman replaces it in the middle of a
        // test, and TearDown puts this value back in every case.
        path = qgetenv("PATH");
        qputenv("XDG_CACHE_HOME", Path(QStringLiteral("cache")).toUtf8());
        // This follows from XDG_CACHE_HOME above. If the program's default unpack folder moves,
        // this path must move too, or the checks for an empty folder would pass by looking in the
        // wrong place.
        unpacked = Path(QStringLiteral("cache/ps2deck/unpacked"));
        // What the unpack dialog and the job list show while the event loop turns.
        watcher.setInterval(1);
        // Ticks come only while an event loop turns, including the ones nested inside a click.
        // Each value is stored only when it differs from the last one stored, so ticks that see 0,
        // 0, 100, 100 leave {0, 100}, and the tests can compare whole lists however long an unpack
        // takes.
        QObject::connect(&watcher, &QTimer::timeout, &watcher, [this] {
            if (QProgressDialog* dialog = ChdUnpackDialog::Current()) {
                if (labels.isEmpty() || labels.last() != dialog->labelText()) {
                    labels << dialog->labelText();
                }
                modality = dialog->windowModality();
                if (maximums.isEmpty() || maximums.last() != dialog->maximum()) {
                    maximums << dialog->maximum();
                }
                // Once the bar shows chdman's percentage, which it prints as it begins.
                if (cancelUnpack && dialog->isVisible() && dialog->maximum() == 100 &&
                    !dialog->wasCanceled()) {
                    // The button is the dialog's Cancel. The wasCanceled() check above keeps later
                    // ticks from pressing it again while the dialog is still closing.
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                }
            }
            // The timer already runs before Start has made a window, so there may be none yet.
            if (window) {
                for (int i = 0; i < window->lstJob()->topLevelItemCount(); ++i) {
                    const QString result = window->lstJob()->topLevelItem(i)->text(0);
                    // The key is the row number and operator[] makes an empty list for a new row,
                    // so a test that asks for a row never seen gets an empty list, not a failure.
                    QStringList& seen = results[i];
                    if (seen.isEmpty() || seen.last() != result) {
                        seen << result;
                    }
                    if (result == QLatin1String("Unpacking...") && StatusWindow(window.get())) {
                        statusTexts << StatusWindow(window.get())->lblRemaining->text();
                    }
                    if (stopWhenUnpacking && result == QLatin1String("Unpacking...") &&
                        StatusWindow(window.get()) &&
                        StatusWindow(window.get())->cmdStop->isEnabled()) {
                        // Cleared before the click, so a tick that comes while the click is being
                        // handled cannot press Stop twice. The test also reads the cleared flag as
                        // proof that Stop was pressed.
                        stopWhenUnpacking = false;
                        QTest::mouseClick(StatusWindow(window.get())->cmdStop, Qt::LeftButton);
                    }
                }
            }
        });
        watcher.start();
    }
    void TearDown() override {
        // Stopped first, because each tick reads the window that the base fixture holds.
        watcher.stop();
        PanelFixture::TearDown();
        qputenv("XDG_CACHE_HOME", cache);
        qputenv("PATH", path);
        // Counted after the base fixture is done, so it covers a chdman or tool process left
        // running by a cancelled unpack or a closed window.
        EXPECT_EQ(test_support::LiveChildren(), 0) << "a child outlived the test";
    }
    // A CHD (CD-form) of a small PS2 disc "FFX", SLUS_203.12.
    QString Chd(const QString& name, int sizeKb = 4096) {
        // The name may hold folders, as in "lib/one.chd". EXPECT is used because ASSERT cannot
        // return from a function that gives back a value, so a failed build of the image is
        // reported and the path is still returned.
        const QString chd = Path(name);
        EXPECT_TRUE(test_support::MakeChd(chd, Path(name + QStringLiteral(".src.iso")),
                                          QStringLiteral("SLUS_203.12"), QStringLiteral("FFX"),
                                          sizeKb));
        // The source ISO lies beside the CHD, and a test that gives the whole folder to Add Many
        // must find only the CHD there.
        QFile::remove(Path(name + QStringLiteral(".src.iso")));
        return chd;
    }
    // Hidden entries count, so a half-written hidden file shows up as a leftover. A folder that
    // does not exist gives an empty list as well, which is why tests of removal first assert that
    // one entry is there.
    QStringList Unpacked() const {
        return QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The install runs of the stand-in, in order.
    QList<QStringList> Installs() const {
        QList<QStringList> found;
        for (const QStringList& argv : ToolRuns()) {
            if (!argv.isEmpty() && argv.first().startsWith(QLatin1String("inject_"))) {
                found << argv;
            }
        }
        return found;
    }
    void RunQueue(frmMain* w) {
        Click(w, "optJobQueue");
        Click(w, "cmdStart");
        // The status window must be gone and Start must be enabled again before the results are
        // final. ASSERT leaves only this helper when the wait fails; the calling test goes on to
        // its own checks.
        ASSERT_TRUE(
            WaitFor([w] { return StatusWindow(w) == nullptr && w->cmdStart()->isEnabled(); }));
    }
    // Keeps chdman running after its work is done, so that an unpack cannot finish before the
    // timer has pressed a button. The tests make their CHD first and call this before Start.
    void HoldChdman() {
        ASSERT_FALSE(
            test_support::HoldChdmanAfterUnpack(Path(QStringLiteral("held"))).isEmpty());
    }
    // PATH becomes a single empty folder, so a program looked up by name is not found. The tests
    // call it with the window already open, which works because chdman is looked for when an
    // unpack is asked for.
    void HideChdman() {
        QDir().mkpath(Path(QStringLiteral("no-programs")));
        qputenv("PATH", Path(QStringLiteral("no-programs")).toUtf8());
    }
    // Must run before Start, which loads the list. Fields are separated by single tabs; the two
    // tabs after CD-ROM enclose an empty field, and dropping one would shift the size into its
    // place.
    void WriteJobsCfg(const QString& chd) {
        WriteFile(QStringLiteral("jobs.cfg"),
                  "# PS2 Deck job list\njob\tPending\tInstall\t" + chd.toUtf8() +
                      "\t127.0.0.1\tFFX\tSLUS_203.12\tCD-ROM\t\t4096\n");
    }

    QByteArray cache;
    QByteArray path;
    QString unpacked;
    QTimer watcher;
    QStringList labels;
    // The results each row has shown, first row first.
    QMap<int, QStringList> results;
    // Stays NonModal when no dialog was ever seen, so the test for WindowModal also proves that
    // the timer met the dialog.
    Qt::WindowModality modality = Qt::NonModal;
    // The ends of the unpack dialog's bar as they changed: 0 while it is busy, 100 with a
    // percentage.
    QList<int> maximums;
    bool cancelUnpack = false;
    // What the status window said while a job was unpacking.
    QStringList statusTexts;
    bool stopWhenUnpacking = false;
};

// One unpacked image serves the whole path: it is read when chosen, kept while the job waits,
// installed from, and removed when the job is complete.
TEST_F(ChdInstallTest, ChosenChdIsUnpackedQueuedInstalledAndLeavesNothing) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("My Games/Final Fantasy X.chd"));
    frmMain* w = Start(kFastConsole);
    Refresh(w);
    ChooseImage(w, chd);
    ASSERT_FALSE(dialogs->openRequests.empty());
    EXPECT_TRUE(dialogs->openRequests.back().filter.contains(QStringLiteral("|*.chd|")));
    // The list must match exactly, so this also shows that the dialog never changed its text
    // during the unpack.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Unpacking Final Fantasy X.chd...")});
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w->txtISO->text(), chd);
    ASSERT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
    EXPECT_EQ(Unpacked().size(), 1);
    // The disc was read from the unpacked image, never from the CHD itself.
    const Runs probes = ToolRuns();
    ASSERT_EQ(probes.size(), 1);
    EXPECT_EQ(probes[0].at(0), QStringLiteral("cdvd_info2"));
    EXPECT_TRUE(probes[0].at(1).startsWith(unpacked + QLatin1Char('/')));
    // The image is in CD form, and the tool is given the cue sheet and not the track data.
    EXPECT_TRUE(probes[0].at(1).endsWith(QLatin1String(".cue")));

    w->txtGameName->setText(QStringLiteral("Final Fantasy X"));
    Click(w, "cmdAddGame");
    ASSERT_EQ(JobCells(w, 0).mid(0, 3),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Install"), chd}));
    PartsOf(*w).jobs->SaveQueue();
    // The saved line must name the CHD. The unpacked path would be useless after a restart, as the
    // image is removed on exit.
    EXPECT_TRUE(ReadFile(QStringLiteral("jobs.cfg")).contains(QByteArray("\tInstall\t" + chd.toUtf8() + "\t")));
    EXPECT_EQ(Unpacked().size(), 1) << "the queued job keeps its unpacked image";
    Forget();

    RunQueue(w);
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    EXPECT_EQ(JobCells(w, 0).at(2), chd);
    EXPECT_FALSE(results[0].contains(QStringLiteral("Unpacking..."))) << "its image was at hand";
    const QList<QStringList> installs = Installs();
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(installs[0].mid(1, 2),
              (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("Final Fantasy X")}));
    // The folders are compared, not the files, to show that the install used the very unpack that
    // was probed and not a second one.
    EXPECT_EQ(QFileInfo(installs[0].at(3)).dir().absolutePath(),
              QFileInfo(probes[0].at(1)).dir().absolutePath());
    EXPECT_TRUE(Unpacked().isEmpty()) << Unpacked().join(QLatin1Char(' ')).toStdString();
    Refresh(w);
    EXPECT_TRUE(Titles(w).contains(QStringLiteral("Final Fantasy X")));
}

// The queue comes from the file alone, so no unpacked image is at hand and the job has to make
// one. This is the opposite of a job just added from the panel, which never shows "Unpacking...".
TEST_F(ChdInstallTest, SavedQueueUnpacksAgainWhenTheJobStarts) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("ffx.chd"));
    WriteJobsCfg(chd);
    frmMain* w = Start(kFastConsole);
    ASSERT_EQ(JobCells(w, 0).mid(0, 3),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Install"), chd}));
    RunQueue(w);
    // ASSERT, because last() on the next line must not be called on an empty list.
    ASSERT_TRUE(results[0].contains(QStringLiteral("Unpacking...")));
    EXPECT_EQ(results[0].last(), QStringLiteral("Complete"));
    ASSERT_EQ(Installs().size(), 1);
    EXPECT_TRUE(Installs()[0].at(3).startsWith(unpacked + QLatin1Char('/')));
    EXPECT_TRUE(Unpacked().isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// "Unpacking..." describes work that ended with the earlier run, so loading turns it back into
// Pending and the job can run again. The CHD need not exist and no chdman is needed, since nothing
// is started here.
TEST_F(ChdInstallTest, JobCutShortWhileUnpackingIsPendingAfterARestart) {
    WriteFile(QStringLiteral("jobs.cfg"),
              "# PS2 Deck job list\njob\tUnpacking...\tInstall\t/games/ffx.chd\t127.0.0.1\tFFX\t"
              "SLUS_203.12\tCD-ROM\t\t4096\n");
    frmMain* w = Start(kFastConsole);
    EXPECT_EQ(JobCells(w, 0).mid(0, 3), (QStringList{QStringLiteral("Pending"),
                                                      QStringLiteral("Install"),
                                                      QStringLiteral("/games/ffx.chd")}));
}

TEST_F(ChdInstallTest, StopDuringTheUnpackLeavesNothing) {
    SKIP_WITHOUT_CHDMAN();
    // Held after the unpack, so Stop certainly comes while chdman runs.
    const QString chd = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    WriteJobsCfg(chd);
    frmMain* w = Start(kFastConsole);
    // Set before the queue runs, because RunQueue returns only when the run is over; the timer
    // presses Stop in between.
    stopWhenUnpacking = true;
    RunQueue(w);
    EXPECT_FALSE(stopWhenUnpacking) << "Stop was pressed during the unpack";
    ASSERT_FALSE(statusTexts.isEmpty());
    EXPECT_TRUE(statusTexts.first().startsWith(QLatin1String("Unpacking...")));
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Aborted"));
    EXPECT_TRUE(Installs().isEmpty());
    EXPECT_TRUE(Unpacked().isEmpty()) << Unpacked().join(QLatin1Char(' ')).toStdString();
}

// chdman is needed to make the CHD and is hidden only afterwards. The failed job keeps its message
// in its own row and the queue goes on to the ISO.
TEST_F(ChdInstallTest, JobWithoutChdmanFailsWithTheMessageAndTheNextRuns) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("ffx.chd"));
    const QString iso = MakeImage(QStringLiteral("ok.iso"), QStringLiteral("SLUS_200.01"),
                                  QStringLiteral("OK"), 2048);
    WriteFile(QStringLiteral("jobs.cfg"),
              "# PS2 Deck job list\njob\tPending\tInstall\t" + chd.toUtf8() +
                  "\t127.0.0.1\tFFX\tSLUS_203.12\tCD-ROM\t\t4096\n"
                  "job\tPending\tInstall\t" + iso.toUtf8() +
                  "\t127.0.0.1\tOK\tSLUS_200.01\tCD-ROM\t\t2048\n");
    frmMain* w = Start(kFastConsole);
    HideChdman();
    RunQueue(w);
    EXPECT_EQ(JobCells(w, 0).at(0),
              QStringLiteral("Error (Install the Debian package mame-tools to install CHD images.)"));
    EXPECT_EQ(JobCells(w, 1).at(0), QStringLiteral("Complete"));
    ASSERT_EQ(Installs().size(), 1);
    // An ISO is installed from where it lies, without an unpacked copy.
    EXPECT_EQ(Installs()[0].at(3), iso);
}

TEST_F(ChdInstallTest, CancelInTheUnpackDialogLeavesNothing) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    frmMain* w = Start(kFastConsole);
    // The timer waits for a maximum of 100 before it clicks, so the cancel reaches an unpack that
    // has begun and both bar states are recorded.
    cancelUnpack = true;
    ChooseImage(w, chd);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Unpacking big.chd...")});
    EXPECT_EQ(maximums, (QList<int>{0, 100})) << "busy, then chdman's percentage";
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(w->txtISO->text().isEmpty());
    EXPECT_TRUE(w->txtGameStartup->text().isEmpty());
    EXPECT_TRUE(ToolRuns().isEmpty()) << "nothing was read";
    EXPECT_TRUE(Unpacked().isEmpty());
}

TEST_F(ChdInstallTest, ChdmanCannotUnpackItItsLineIsShown) {
    SKIP_WITHOUT_CHDMAN();
    // The file opens with the tag of a CHD but ends before the rest of the header, so chdman
    // itself has to refuse it. The message joins the program's own words with the line chdman
    // printed.
    WriteFile(QStringLiteral("bad.chd"), "MComprHD but nothing more");
    frmMain* w = Start(kFastConsole);
    ChooseImage(w, Path(QStringLiteral("bad.chd")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("chdman could not unpack bad.chd: Error opening CHD file (") +
                  Path(QStringLiteral("bad.chd")) + QStringLiteral("): Input/output error"));
    EXPECT_TRUE(w->txtISO->text().isEmpty());
    EXPECT_TRUE(Unpacked().isEmpty());
}

// Runs with or without chdman installed: the two CHDs are only a tag written by hand, and PATH is
// emptied before either is chosen.
TEST_F(ChdInstallTest, MissingChdmanIsNamedWhenAChdIsChosen) {
    WriteFile(QStringLiteral("g.chd"), "MComprHD");
    frmMain* w = Start(kFastConsole);
    HideChdman();
    ChooseImage(w, Path(QStringLiteral("g.chd")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Install the Debian package mame-tools to install CHD images."));
    EXPECT_TRUE(w->txtISO->text().isEmpty());

    // Add Many names it once for the whole batch and reads the other images.
    dialogs->messages.clear();
    WriteFile(QStringLiteral("h.chd"), "MComprHD");
    const QString iso = MakeImage(QStringLiteral("ok.iso"), QStringLiteral("SLUS_200.01"),
                                  QStringLiteral("OK"), 2048);
    PartsOf(*w).addMany->AddImages(
        {Path(QStringLiteral("g.chd")), Path(QStringLiteral("h.chd")), iso});
    // Two CHDs fail for the same reason yet one message is shown, and the ISO after them still
    // becomes a job.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Install the Debian package mame-tools to install CHD images."));
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).at(2), iso);
}

// A disk too full for the unpacked image is told before chdman writes anything, from the
// install panel and from "Add Many" alike.
TEST_F(ChdInstallTest, TooLittleFreeSpaceRefusesTheUnpack) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("Full Disk.chd"));
    frmMain* w = Start(kFastConsole);
    QStringList asked;
    // Less than the 4 MB disc, far more than the CHD file itself.
    chd::SetFreeSpaceForTests([&asked](const QString& folder) {
        asked << folder;
        return qint64(1024 * 1024);
    });
    const QString refusal = QStringLiteral("There is not enough free space to unpack Full "
                                           "Disk.chd: it needs 0.0 GB, 0.0 GB is free in ") +
                            unpacked + QLatin1Char('.');
    ChooseImage(w, chd);
    // One question, and about the unpack folder, not the folder the CHD lies in.
    EXPECT_EQ(asked, QStringList{unpacked});
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text, refusal);
    EXPECT_TRUE(w->txtISO->text().isEmpty());
    EXPECT_TRUE(w->txtGameStartup->text().isEmpty());
    EXPECT_TRUE(ToolRuns().isEmpty()) << "nothing was read";
    EXPECT_TRUE(Unpacked().isEmpty()) << Unpacked().join(QLatin1Char(' ')).toStdString();

    dialogs->messages.clear();
    PartsOf(*w).addMany->AddImages({chd});
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // Only contained, not equal, so Add Many may put words of its own around the same refusal.
    EXPECT_TRUE(dialogs->messages[0].text.contains(refusal))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(Unpacked().isEmpty());

    // With room for it, the same CHD unpacks: the refusal was the free space's.
    chd::SetFreeSpaceForTests([](const QString&) { return qint64(1) << 40; });
    dialogs->messages.clear();
    ChooseImage(w, chd);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
}

TEST_F(ChdInstallTest, AddManyUnpacksEachChdOnlyToReadIt) {
    SKIP_WITHOUT_CHDMAN();
    const QString one = Chd(QStringLiteral("lib/one.chd"));
    const QString two = Chd(QStringLiteral("lib/two.chd"));
    WriteFile(QStringLiteral("lib/broken.chd"), "not a CHD");
    frmMain* w = Start(kFastConsole);
    // What lies unpacked after each image is read: at most the one being read.
    QList<int> lying;
    // Each reading of an image is one tool run, so this counts the folder at the moment a reading
    // ends. Images kept until the end of the batch would give {1, 2} and not {1, 1}; the broken
    // file adds no entry because it never reaches the tool.
    QObject::connect(PartsOf(*w).tool.get(), &ToolSession::ended, w,
                     [&](const ToolResult&) { lying << Unpacked().size(); });
    PartsOf(*w).addMany->AddImages({Path(QStringLiteral("lib"))});
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 2);
    EXPECT_EQ(JobCells(w, 0).at(2), one);
    EXPECT_EQ(JobCells(w, 1).at(2), two);
    EXPECT_EQ(lying, (QList<int>{1, 1})) << "one unpacked image at a time";
    EXPECT_TRUE(Unpacked().isEmpty());
    EXPECT_TRUE(labels.contains(QStringLiteral("Unpacking one.chd...")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Unpacking two.chd...")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(
        QStringLiteral("chdman could not unpack broken.chd: Error opening CHD file")))
        << dialogs->messages[0].text.toStdString();

    RunQueue(w);
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    EXPECT_EQ(JobCells(w, 1).at(0), QStringLiteral("Complete"));
    // Add Many removed both images after reading them, so each job has to unpack its CHD once
    // more.
    EXPECT_TRUE(results[0].contains(QStringLiteral("Unpacking...")));
    EXPECT_TRUE(results[1].contains(QStringLiteral("Unpacking...")));
    EXPECT_EQ(Installs().size(), 2);
    EXPECT_TRUE(Unpacked().isEmpty());
}

TEST_F(ChdInstallTest, ExitRemovesAnImageNoJobRan) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("ffx.chd"));
    frmMain* w = Start(kFastConsole);
    Refresh(w);
    ChooseImage(w, chd);
    w->txtGameName->setText(QStringLiteral("FFX"));
    Click(w, "cmdAddGame");
    // Makes the check after the close meaningful: an image was there to be removed.
    ASSERT_EQ(Unpacked().size(), 1);
    w->close();
    EXPECT_TRUE(Unpacked().isEmpty());
    // The job itself is kept: it unpacks again when it runs.
    EXPECT_TRUE(ReadFile(QStringLiteral("jobs.cfg")).contains(chd.toUtf8()));
}

TEST_F(ChdInstallTest, ClosingTheWindowDuringAnUnpackEndsItAndLeavesNothing) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    frmMain* w = Start(kFastConsole);
    QTimer closer;
    closer.setInterval(1);
    // Fires inside ChooseImage, while the unpack is still on the stack, so the close has to end
    // chdman and let that call return in order. The timer stops itself before closing, so a later
    // tick cannot close again.
    QObject::connect(&closer, &QTimer::timeout, w, [&] {
        QProgressDialog* dialog = ChdUnpackDialog::Current();
        if (dialog && dialog->maximum() == 100) {
            closer.stop();
            w->close();
        }
    });
    closer.start();
    ChooseImage(w, chd);
    EXPECT_FALSE(closer.isActive()) << "the window was closed during the unpack";
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(ToolRuns().isEmpty()) << "nothing was read after the exit";
    EXPECT_TRUE(Unpacked().isEmpty());
}

TEST_F(ChdInstallTest, CancelInAddManyDuringAnUnpackEndsTheBatch) {
    SKIP_WITHOUT_CHDMAN();
    Chd(QStringLiteral("lib/a big one.chd"), 65536);
    HoldChdman();
    MakeImage(QStringLiteral("lib/b.iso"), QStringLiteral("SLUS_200.01"), QStringLiteral("B"), 2048);
    frmMain* w = Start(kFastConsole);
    QTimer canceler;
    canceler.setInterval(1);
    QObject::connect(&canceler, &QTimer::timeout, w, [&] {
        QProgressDialog* dialog = ChdUnpackDialog::Current();
        // Add Many can show other text in its dialog, so the label is checked to be sure the click
        // lands during an unpack.
        if (dialog && dialog->labelText().startsWith(QLatin1String("Unpacking"))) {
            canceler.stop();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    canceler.start();
    PartsOf(*w).addMany->AddImages({Path(QStringLiteral("lib"))});
    EXPECT_FALSE(canceler.isActive());
    // The ISO in the same folder is not queued either: Cancel ends the whole batch and does not
    // merely skip the CHD.
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(Unpacked().isEmpty());
}

TEST_F(ChdInstallTest, ChoosingAnotherImageGivesUpTheUnpackedOne) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("ffx.chd"));
    frmMain* w = Start(kFastConsole);
    ChooseImage(w, chd);
    ASSERT_EQ(Unpacked().size(), 1);
    // The open dialog will answer with no file. Asking for another image is enough to give up the
    // unpacked one, even when none is then chosen.
    dialogs->QueueOpenFile(std::nullopt);
    Click(w, "cmdISO");
    EXPECT_TRUE(Unpacked().isEmpty());
}

// The folder has spaces in its name and does not exist beforehand. The image must appear there as
// one subfolder while the default folder stays empty.
TEST_F(ChdInstallTest, UnpacksIntoTheFolderChosenInTheSettings) {
    SKIP_WITHOUT_CHDMAN();
    const QString chd = Chd(QStringLiteral("ffx.chd"));
    const QString chosen = Path(QStringLiteral("big disk/unpacked here"));
    frmMain* w = Start(kFastConsole, {QStringLiteral("UnpackFolder=") + chosen});
    ChooseImage(w, chd);
    ASSERT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
    EXPECT_TRUE(Unpacked().isEmpty());
    EXPECT_EQ(QDir(chosen).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_TRUE(ToolRuns().at(0).at(1).startsWith(chosen + QLatin1Char('/')));
}

TEST_F(ChdInstallTest, StartRemovesLeftoversOlderThanADay) {
    const QString old = unpacked + QStringLiteral("/chd-00000000000000000000");
    const QString fresh = unpacked + QStringLiteral("/chd-00000000000000000001");
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QDir().mkpath(fresh));
    // 25 hours are 90000 seconds, one hour past the limit of a day, so a small delay in the test
    // cannot change the outcome.
    const time_t then = time(nullptr) - 25 * 3600;
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    // Sets the access and modification times of the folder itself. It has to come after the folder
    // is made and before Start, which does the removal; a file added to the folder later would
    // renew its modification time.
    ASSERT_EQ(utimes(QFile::encodeName(old).constData(), times), 0);
    Start(kFastConsole);
    EXPECT_EQ(Unpacked(), QStringList{QStringLiteral("chd-00000000000000000001")});
}

} // namespace
