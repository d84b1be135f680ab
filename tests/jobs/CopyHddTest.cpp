// "Copy to PS2" and "Copy to HDD" run copy_hdd with one letter per game of the source, the place
// found in a fresh listing of the source when the job starts; the row follows what the tool said
// about that game. Against the stand-in's Windows forms and its three Linux generations.
#include "JobsFixture.h"
#include "support/CaseName.h"
#include "support/Processes.h"

#include "tool/modMain.h"

#include <QApplication>
#include <QTest>

namespace {

struct CopyCase {
    const char* label;
    const char* generation; // "" for the Windows forms
    QString task;
    QString source;
    QString destination;
    QString title;
    QString letters; // the copy_hdd letters, "" when copy_hdd must not run
    QString result;
};

// The source holds three games; the target already has the last one.
QByteArray World(const CopyCase& c) {
    const QByteArray source = c.source.toUtf8();
    const QByteArray target = c.destination.toUtf8();
    const QByteArray kind = c.task == QLatin1String("Copy to PS2") ? "console " : "disk ";
    return "set time_scale=0.001\n" + kind + source + " size_mb=100000\n" + kind + target +
           " size_mb=100000\n"
           "game " + source + " \"First Game\" startup=SLUS_100.01 size_kb=20480\n"
           "game " + source + " \"Middle Game\" startup=SLUS_100.02 size_kb=20480\n"
           "game " + source + " \"Last Game\" startup=SLUS_100.03 size_kb=20480\n"
           "game " + target + " \"Last Game\" startup=SLUS_100.03 size_kb=20480\n";
}

const CopyCase kCopyCases[] = {
    {"WindowsToPs2First", "", "Copy to PS2", "127.0.0.1", "127.0.0.2", "First Game", "ynn",
     "Complete"},
    {"WindowsToPs2Middle", "", "Copy to PS2", "127.0.0.1", "127.0.0.2", "Middle Game", "nyn",
     "Complete"},
    {"WindowsToPs2LastIsSkipped", "", "Copy to PS2", "127.0.0.1", "127.0.0.2", "Last Game", "nny",
     "Skipped (already on the target)"},
    {"WindowsToHdd", "", "Copy to HDD", "hdd1:", "hdd2:", "Middle Game", "nyn", "Complete"},
    {"WindowsGameGone", "", "Copy to PS2", "127.0.0.1", "127.0.0.2", "Gone Game", "",
     "Error (game not found on the source)"},
    {"CurrentToPs2", "current", "Copy to PS2", "127.0.0.1", "127.0.0.2", "First Game", "ynn",
     "Complete"},
    {"CurrentToHddLast", "current", "Copy to HDD", "/dev/sdb", "/dev/sdc", "Last Game", "nny",
     "Skipped (already on the target)"},
    {"Build2013ToHdd", "2013-2020", "Copy to HDD", "/dev/sdb", "/dev/sdc", "Middle Game", "nyn",
     "Complete"},
    {"OldToPs2", "old", "Copy to PS2", "127.0.0.1", "127.0.0.2", "Middle Game", "nyn",
     "Complete"},
    {"OldGameGone", "old", "Copy to HDD", "/dev/sdb", "/dev/sdc", "Gone Game", "",
     "Error (game not found on the source)"},
};

class CopyHddTest : public JobsFixture, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyHddTest, CopiesTheChosenGameOnly) {
    const CopyCase& c = GetParam();
    if (*c.generation) {
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
        qputenv("HDL_DUMP_SIM_GENERATION", c.generation);
    }
    frmMain* w = Start({}, World(c));
    Add(w, c.task, c.source, c.destination, c.title);
    ClearRuns();
    RunJobs(w);
    qunsetenv("HDL_DUMP_SIM_GENERATION");
    qputenv("HDL_DUMP_SIM_WINDOWS", "yes");

    EXPECT_EQ(Results(w), QStringList{c.result});
    const QList<QStringList> runs = ToolRuns();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first(), (QStringList{QStringLiteral("hdl_toc"), c.source}))
        << "the source is listed when the job starts";
    if (c.letters.isEmpty()) {
        EXPECT_TRUE(RunsOf(QStringLiteral("copy_hdd")).isEmpty());
    } else {
        EXPECT_EQ(RunsOf(QStringLiteral("copy_hdd")),
                  (QList<QStringList>{{QStringLiteral("copy_hdd"), c.source, c.destination,
                                       c.letters}}));
    }
    for (const QStringList& run : runs) {
        EXPECT_NE(run.value(0), QStringLiteral("extract")) << "never ADDR:NAME or hddN:NAME";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, CopyHddTest, testing::ValuesIn(kCopyCases),
                         CaseName());

// The listing on screen can be older than the queue: the letters come from the source as it is
// when the job starts.
TEST_F(JobsFixture, CopyFindsTheGameWhereTheSourceHasItNow) {
    frmMain* w = Start({}, "set time_scale=0.001\nconsole 127.0.0.1\nconsole 127.0.0.2\n"
                           "game 127.0.0.1 A startup=SLUS_100.01 size_kb=1024\n"
                           "game 127.0.0.1 B startup=SLUS_100.02 size_kb=1024\n");
    Add(w, QStringLiteral("Copy to PS2"), kConsole, QStringLiteral("127.0.0.2"),
        QStringLiteral("B"));
    // Another game arrives in front of it after the job was queued.
    WriteSimState("set time_scale=0.001\nconsole 127.0.0.1\nconsole 127.0.0.2\n"
                  "game 127.0.0.1 Z startup=SLUS_100.09 size_kb=1024\n"
                  "game 127.0.0.1 A startup=SLUS_100.01 size_kb=1024\n"
                  "game 127.0.0.1 B startup=SLUS_100.02 size_kb=1024\n");
    ClearRuns();
    RunJobs(w);
    EXPECT_EQ(RunsOf(QStringLiteral("copy_hdd")),
              (QList<QStringList>{{"copy_hdd", "127.0.0.1", "127.0.0.2", "nny"}}));
    EXPECT_EQ(Results(w), QStringList{QStringLiteral("Complete")});
}

// Every way of stopping a run ends the source's listing at once: a console that never answers
// would otherwise hold the run for the listing's whole time-out.
struct StopWay {
    const char* label;
    std::function<void(frmMain*, frmStatus*, FakeDialogs&)> stop;
};

const StopWay kStopWays[] = {
    {"StopClick",
     [](frmMain*, frmStatus* status, FakeDialogs&) {
         QTest::mouseClick(status->cmdStop, Qt::LeftButton);
     }},
    {"Escape",
     [](frmMain*, frmStatus* status, FakeDialogs&) {
         QApplication::setActiveWindow(status);
         QTest::keyClick(status, Qt::Key_Escape);
     }},
    {"ClosingTheProgram",
     [](frmMain* w, frmStatus*, FakeDialogs& dialogs) {
         dialogs.QueueAnswer(MsgAnswer::Yes);
         w->close();
     }},
};

class StopDuringTheListingTest : public JobsFixture,
                                 public testing::WithParamInterface<StopWay> {};

TEST_P(StopDuringTheListingTest, EndsTheListingAtOnce) {
    // The first listing hangs until interrupted; the closing refresh's listing answers.
    frmMain* w = Start({}, "set time_scale=0.001\nconsole 127.0.0.1\nconsole 127.0.0.2\n"
                           "game 127.0.0.1 A startup=SLUS_100.01 size_kb=1024\n"
                           "fault hdl_toc mode=hang times=1\n");
    Add(w, QStringLiteral("Copy to PS2"), kConsole, QStringLiteral("127.0.0.2"),
        QStringLiteral("A"));
    ClearRuns();
    bool stopped = false;
    When([this, w] { return ToolStarted(QStringLiteral("hdl_toc")) && StatusWindow(w); },
         [this, w, &stopped] {
             stopped = true;
             GetParam().stop(w, StatusWindow(w), *dialogs);
         });
    // Far below the listing's own time-out, so only an interrupted listing ends in time.
    RunJobs(w, 10000);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Results(w), QStringList{QStringLiteral("Aborted")});
    EXPECT_TRUE(RunsOf(QStringLiteral("copy_hdd")).isEmpty());
    EXPECT_EQ(test_support::LiveChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopDuringTheListingTest, testing::ValuesIn(kStopWays),
                         CaseName());

} // namespace
