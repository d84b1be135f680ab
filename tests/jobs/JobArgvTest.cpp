// The argv that the stand-in tool receives for each kind of job, run by the job runner: each
// cell reaches the tool as exactly one argument, unchanged.
#include "JobsFixture.h"

namespace {

// One job as typed into the list and the arguments the tool must then receive. The cells leave out
// the Result column, which Add() does not take.
struct ArgvCase {
    const char* label;
    QStringList cells; // Task, Source, Destination, Name, Startup, Type, Flags; "@" = the folder
    QStringList argv;
};

// An install's arguments go in the order destination, name, source, startup, flags, which differs
// from the order of the cells. Only the exact text "DVD-ROM" gives inject_dvd, so "dvd-rom"
// becomes inject_cd. The Flags cell is the one that may split: "+1+3 *u2" arrives as "+1+3" and
// "*u2".
const ArgvCase kArgvCases[] = {
    {"install_dvd_with_startup_and_flags",
     {"Install", "cd0:", "127.0.0.1", "My \"Best\" Game", "SLUS_200.02", "DVD-ROM", "+1+3"},
     {"inject_dvd", "127.0.0.1", "My \"Best\" Game", "cd0:", "SLUS_200.02", "+1+3"}},
    {"install_cd_flags_without_startup",
     {"Install", "@/my isos/game.iso", "127.0.0.1", "Plain", "", "CD-ROM", "+2"},
     // No empty argument: the tool would install the game without a startup file.
     {"inject_cd", "127.0.0.1", "Plain", "@/my isos/game.iso", "+2"}},
    {"install_chosen_dma_after_flags",
     {"Install", "cd0:", "127.0.0.1", "Dma", "SLUS_200.02", "DVD-ROM", "+1+3 *u2"},
     {"inject_dvd", "127.0.0.1", "Dma", "cd0:", "SLUS_200.02", "+1+3", "*u2"}},
    {"install_startup_with_blank_and_quote",
     {"Install", "cd0:", "127.0.0.1", "Odd", "A\"B C", "DVD-ROM", "+4"},
     {"inject_dvd", "127.0.0.1", "Odd", "cd0:", "A\"B C", "+4"}},
    {"install_other_type_without_startup_or_flags",
     {"Install", "cd0:", "hdd1:", "Name", "", "dvd-rom", ""},
     {"inject_cd", "hdd1:", "Name", "cd0:"}},
    {"install_name_ending_in_backslash",
     {"Install", "cd0:", "127.0.0.1", "Back Slash\\", "SLUS_200.02", "DVD-ROM", ""},
     {"inject_dvd", "127.0.0.1", "Back Slash\\", "cd0:", "SLUS_200.02"}},
    {"make_iso",
     {"Make ISO", "cd0:", "@/out dir/x.iso", "", "", "", ""},
     {"dump", "cd0:", "@/out dir/x.iso"}},
    {"copy_to_pc",
     {"Copy to PC", "127.0.0.1", "@/Old Game.iso", "Old Game", "", "", ""},
     {"extract", "127.0.0.1", "Old Game", "@/Old Game.iso"}},
};

class JobArgvTest : public JobsFixture {
protected:
    // Takes the list by value, so the shared table keeps its "@". With the test folder /tmp/x,
    // "@/Old Game.iso" becomes "/tmp/x/Old Game.iso".
    QStringList Expand(QStringList texts) const {
        for (QString& text : texts) {
            text.replace(QLatin1Char('@'), dir->path());
        }
        return texts;
    }
};

TEST_F(JobArgvTest, EachKindOfJobReachesTheToolAsItsCells) {
    frmMain* w = Start();
    QList<QStringList> expected;
    for (const ArgvCase& c : kArgvCases) {
        const QStringList cells = Expand(c.cells);
        // Guards the fixed indexes 0 to 6 in the next line against a table row with a missing
        // cell.
        ASSERT_EQ(cells.size(), 7) << c.label;
        Add(w, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]);
        expected << Expand(c.argv);
    }
    // Drops calls recorded before this point, so the first recorded run belongs to the first job.
    ClearRuns();
    RunJobs(w);
    const QList<QStringList> runs = ToolRuns();
    // Stops here if runs are missing, since the loop below indexes runs by the expected count.
    ASSERT_GE(runs.size(), expected.size());
    // All jobs go through one run, so run i must belong to table row i; a job run out of order
    // fails here too.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(kArgvCases[i].label);
        EXPECT_EQ(runs[i], expected[i]);
    }
    // The eight jobs fill runs 0 to 7, so exactly one more, the hdl_toc call, may follow. A job
    // started twice would show up here.
    EXPECT_EQ(runs.mid(expected.size()), (QList<QStringList>{{"hdl_toc", "127.0.0.1"}}))
        << "after the jobs only the refresh runs";
}

} // namespace
