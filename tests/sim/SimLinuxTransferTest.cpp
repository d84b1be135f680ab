// The Linux tool's installs and copies in each generation: arguments, the files of the working
// folder, progress records and their pacing, Ctrl+C, $HOME/.hdl_dump.conf and the disc database.
#include "SimHarness.h"
#include "support/CaseName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace simtest {
namespace {

const char* const kTransferWorld = R"(console 127.0.0.1 size_mb=20480
disk /dev/sdb size_mb=4096
disk /dev/sde size_mb=256
game /dev/sdb "Game One" startup=SLUS_203.12 size_kb=41314 type=DVD flags=+1+3
game /dev/sdb "Game Two" startup=SCES_500.00 size_kb=41314 type=CD
game /dev/sdb "Game Three" startup=SLES_000.03 size_kb=1024 type=CD
)";

class TransferWorld : public LinuxSimWorld {
public:
    TransferWorld() : LinuxSimWorld(kTransferWorld) {}
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One row of the install table. An empty row field also means that the run must leave the disc
// list untouched, so it selects which half of the final checks applies.
struct InstallCase {
    const char* name;
    const char* generation;
    std::vector<const char*> args;  // after `inject_dvd /dev/sdb`
    std::vector<const char*> files; // made empty in the working folder first
    const char* conf;               // $HOME/.hdl_dump.conf before the run, or nullptr
    int exitCode;
    std::string err; // exact stderr; for a help on stdout, its first line instead
    std::string row; // the new game's hdl_toc row ("" when none)
};

// The rows pair up to show one rule each. Without a dma word the current generation writes *u4, or
// the default_dma of the conf; 2013-2020 demands the word and does not take it from the conf; old
// has no dma column and needs both icon.bin and PATINFO.ELF. Flags may be written as +1+3 or as
// the mask 0x05, which is 1 for flag 1 plus 4 for flag 3, and both show as 1+3.
const InstallCase kInstalls[] = {
    {"CurrentDefaults",
     "current",
     {"FFX", "ffx.iso"},
     {},
     nullptr,
     0,
     "",
     "DVD   40000KB               0 *u4 SLUS_203.12  FFX\n"},
    {"CurrentFlagsBeforeStartup",
     "current",
     {"FFX", "ffx.iso", "+1+3", "*u2"},
     {},
     nullptr,
     0,
     "",
     "DVD   40000KB             1+3 *u2 SLUS_203.12  FFX\n"},
    {"CurrentDmaThenFlags",
     "current",
     {"FFX", "ffx.iso", "SLUS_999.99", "*m1", "0x05"},
     {},
     nullptr,
     0,
     "",
     "DVD   40000KB             1+3 *m1 SLUS_999.99  FFX\n"},
    // An empty startup is taken literally: the game has none.
    {"CurrentEmptyStartup",
     "current",
     {"FFX", "ffx.iso", "", "+1"},
     {},
     nullptr,
     0,
     "",
     "DVD   40000KB               1 *u4              FFX\n"},
    {"CurrentDefaultDma",
     "current",
     {"FFX", "ffx.iso"},
     {},
     "default_dma = *m2\n",
     0,
     "",
     "DVD   40000KB               0 *m2 SLUS_203.12  FFX\n"},
    {"CurrentBadDefaultDma",
     "current",
     {"FFX", "ffx.iso"},
     {},
     "\"default_dma\" = \"*u9\"\n",
     100,
     "Usage:\tinject_dvd",
     ""},
    {"CurrentBadFlags",
     "current",
     {"FFX", "ffx.iso", "+1+1"},
     {},
     nullptr,
     100,
     "Usage:\tinject_dvd",
     ""},
    {"2013NeedsDma",
     "2013-2020",
     {"FFX", "ffx.iso", "+1"},
     {},
     nullptr,
     100,
     "Usage:\tinject_dvd",
     ""},
    {"2013IgnoresDefaultDma",
     "2013-2020",
     {"FFX", "ffx.iso"},
     {},
     "default_dma = *m2\n",
     100,
     "Usage:\tinject_dvd",
     ""},
    {"2013WithDma",
     "2013-2020",
     {"FFX", "ffx.iso", "*u3"},
     {},
     nullptr,
     0,
     "",
     "DVD   40000KB                 *u3 SLUS_203.12  FFX\n"},
    {"OldWithoutHelperFiles",
     "old",
     {"FFX", "ffx.iso"},
     {"icon.bin"},
     nullptr,
     103,
     "/dev/sdb: partition not found: \"FFX\".\n",
     ""},
    {"OldWithHelperFiles",
     "old",
     {"FFX", "ffx.iso", "+2"},
     {"icon.bin", "PATINFO.ELF"},
     nullptr,
     0,
     "",
     "DVD   40000KB               2 SLUS_203.12  FFX\n"},
    // Errors name the target device, even where the source is at fault.
    {"NotAPs2Disc",
     "current",
     {"FFX", "data.iso"},
     {},
     nullptr,
     103,
     "/dev/sdb: partition not found: \"unknown partition\".\n",
     ""},
    {"NameTaken",
     "current",
     {"Game One", "ffx.iso"},
     {},
     nullptr,
     110,
     "/dev/sdb: partition with such name already exists: \"Game One\".\n",
     ""},
    {"MissingImage",
     "current",
     {"FFX", "gone.iso"},
     {},
     nullptr,
     1,
     "00000002 (2): No such file or directory\n",
     ""},
    {"Chd",
     "current",
     {"FFX", "game.chd"},
     {"game.chd"},
     nullptr,
     114,
     "Input or output is unsupported.\n",
     ""},
    {"MissingDevice",
     "current",
     {"FFX", "ffx.iso"},
     {},
     nullptr,
     114,
     "Input or output is unsupported.\n",
     ""},
};

class InstallRun : public ::testing::TestWithParam<InstallCase> {};

// The list is read with the same generation before and after the run, because the columns differ
// between generations. A refused install must give two identical lists, while a successful one
// must add the expected row.
TEST_P(InstallRun, InstallsOrRefuses) {
    const InstallCase& c = GetParam();
    TransferWorld world;
    for (const char* file : c.files) {
        // One byte is enough because these cases turn on whether the file is there under that
        // name, not on what it holds.
        world.writeFile(QString::fromUtf8(file), "x");
    }
    // A null conf leaves the home folder without the file, which is a different start from a file
    // with no settings.
    if (c.conf) {
        world.writeFile(QStringLiteral("home/.hdl_dump.conf"), c.conf);
    }
    // The case name doubles as a switch here. If that row is renamed, its install goes to
    // /dev/sdb, where the same arguments succeed, and the expected 114 no longer matches. The
    // std::string is needed because == on two char pointers would compare addresses.
    const bool missingDevice = std::string(c.name) == "MissingDevice";
    QStringList args{QStringLiteral("inject_dvd"),
                     missingDevice ? QStringLiteral("/dev/sdz") : QStringLiteral("/dev/sdb")};
    for (const char* word : c.args) {
        // An empty word still becomes an argument of its own, which CurrentEmptyStartup relies on.
        args << QString::fromUtf8(word);
    }
    const std::string before = world.toc(c.generation);
    const SimResult r = world.run(c.generation, args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // rfind with position 0 can match at the very start only, so this is a prefix test. Help texts
    // are compared by their beginning and other messages in full.
    if (c.err.rfind("Usage:", 0) == 0) {
        const bool current = std::string(c.generation) == "current";
        // The current generation prints its help on stderr, the other two on stdout.
        EXPECT_EQ((current ? r.err : r.out).rfind(c.err, 0), 0u) << r.out << r.err;
    } else {
        EXPECT_EQ(r.err, c.err);
    }
    const std::string after = world.toc(c.generation);
    // info.sys serves as a second witness beside the list: it must appear in the working folder
    // after a successful install and must not be left there by a refused one.
    if (c.row.empty()) {
        EXPECT_EQ(after, before);
        EXPECT_FALSE(QFileInfo::exists(world.path("info.sys")));
    } else {
        // The row runs to its line break, so a longer name that merely starts with FFX would not
        // match.
        EXPECT_TRUE(contains(after, c.row)) << after;
        EXPECT_TRUE(QFileInfo::exists(world.path("info.sys")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InstallRun, ::testing::ValuesIn(kInstalls),
                         CaseName());

// Both installs go to the same disk, so the second also shows that the refused one took no space.
TEST(SimLinuxInstall, SpaceCountsChunksOf128MbAndTheHeader) {
    TransferWorld world;
    world.makeIso("big.iso", "SLUS_203.12", "BIG", 129 * 1024);
    // 256 MB disk: the header's 128 MB leave one chunk, and 129 MB need two.
    SimResult r = world.run("current", {"inject_dvd", "/dev/sde", "Big", "big.iso"});
    EXPECT_EQ(r.exitCode, 106);
    EXPECT_EQ(r.err, "/dev/sde: not enough free space.\n");
    // ffx.iso has 40000 KB, about 39 MB, yet it takes the whole remaining chunk: 128 MB for the
    // header plus 128 MB for the game leave 0 of 256 MB.
    r = world.run("current", {"inject_dvd", "/dev/sde", "Small", "ffx.iso"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        contains(world.toc("current", "/dev/sde"), "total 256MB, used 256MB, available 0MB\n"));
}

TEST(SimLinuxInstall, ZsoBesideTheImageIsInstalledInstead) {
    TransferWorld world;
    // Startup and size differ from those of ffx.iso, so the row in the list tells which of the two
    // files was read.
    world.makeIso("ffx.zso", "SLUS_111.11", "ZSO", 2000);
    ASSERT_EQ(world.run("current", {"inject_dvd", "/dev/sdb", "FFX", "ffx.iso"}).exitCode, 0);
    EXPECT_TRUE(
        contains(world.toc("current"), "DVD    2000KB               0 *u4 SLUS_111.11  FFX\n"));
    // Only the current build looks for it.
    ASSERT_EQ(
        world.run("2013-2020", {"inject_dvd", "/dev/sdb", "Other", "ffx.iso", "*u4"}).exitCode, 0);
    EXPECT_TRUE(
        contains(world.toc("2013-2020"), "DVD   40000KB                 *u4 SLUS_203.12  Other\n"));
}

// Both sheets name the same bin, so the different outcomes come from the sheets. MODE1/2048
// sectors carry user data only, which lets a plain image stand as the bin.
TEST(SimLinuxInstall, CueSheetReadsItsBinAndRefusesMultitrack) {
    TransferWorld world;
    world.makeIso("game.bin", "SLUS_222.22", "CUEGAME", 3000);
    world.writeFile("game.cue",
                    "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    world.writeFile("multi.cue",
                    "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2048\n  TRACK 02 AUDIO\n");
    SimResult r = world.run("current", {"cdvd_info2", "game.cue"});
    EXPECT_EQ(r.out, "? 3000KB \"CUEGAME\" \"SLUS_222.22\" \n");
    r = world.run("current", {"inject_cd", "/dev/sdb", "Cue", "multi.cue"});
    EXPECT_EQ(r.exitCode, 133);
    EXPECT_EQ(r.err, "Multitrack images isnt supported. Please convert to 1 cue/bin with CDMage "
                     "before.\n");
}

TEST(SimLinuxInstall, SuccessWritesTheDiscDatabaseAndTheConfWhole) {
    TransferWorld world;
    // The input mixes what the rewrite has to deal with: a comment, loose spaces, a quoted value
    // with escaped quotes, a key given twice and a line without an equals sign. For zeta the later
    // value wins.
    world.writeFile("home/.hdl_dump.conf",
                    "# mine\n  zeta = last one  \n\"alpha\" = \"a \\\"q\\\"\"\n"
                    "zeta = wins\nno equals here\n");
    ASSERT_EQ(
        world.run("current", {"inject_dvd", "/dev/sdb", "FFX", "ffx.iso", "", "+1+3"}).exitCode, 0);
    // The home folder belongs to this world and ends up inside the written conf, so the expected
    // text has to be put together at run time.
    const QByteArray home = world.home().toUtf8();
    // Sorted, every key it read, comments and broken lines gone, quoted and escaped.
    EXPECT_EQ(world.readFile("home/.hdl_dump.conf"),
              "\"alpha\" = \"a \\\"q\\\"\"\n\"disc_database_file\" = \"" + home +
                  "/.hdl_dump.list\"\n\"zeta\" = \"wins\"\n");
    // The flags are stored as a mask: +1 gives 1 and +3 gives 4, together 0x05.
    EXPECT_EQ(world.readFile("home/.hdl_dump.list"), "\"\" = \"FFX;0x05\"\n");
}

// The Linux half uses the old generation without any command, so the conf cannot depend on a
// command having done its work. Exit codes are left out because only the file matters here.
TEST(SimLinuxConf, EveryRunCreatesTheConfAndTheWindowsBuildLeavesItAlone) {
    SimWorld windows(true);
    windows.run({"query"});
    EXPECT_FALSE(QFileInfo::exists(windows.path("home/.hdl_dump.conf")));
    TransferWorld world;
    world.run("old", {});
    EXPECT_EQ(world.readFile("home/.hdl_dump.conf"),
              "\"disc_database_file\" = \"" + world.home().toUtf8() + "/.hdl_dump.list\"\n");
}

// Shortens progress output for failure messages. Each record ends in a carriage return and is cut
// to its four characters of percentage, so " 10%, 20 sec remaining" becomes " 10%|". Text after
// the last carriage return is dropped.
std::string bare(const std::string& records) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t cr = records.find('\r'); cr != std::string::npos;
         cr = records.find('\r', start)) {
        out += records.substr(start, cr - start).substr(0, 4) + "|";
        start = cr + 1;
    }
    return out;
}

// Game One has 41314 KB, about 40 MB, which takes some 0.4 simulated seconds at this speed.
TEST(SimLinuxProgress, ShortTransfersPrintOnlyBarePercentages) {
    TransferWorld world;
    // 40000 KB at 100 MB/s is under a second.
    const SimResult r = world.run("current", {"extract", "/dev/sdb", "Game One", "out.iso"},
                                  {{"HDL_DUMP_SIM_SPEED", "100"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A comma occurs only in records that carry time and speed, so its absence proves that all of
    // them are bare.
    EXPECT_EQ(r.out.find(','), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, 10), "  0%\r  1%\r");
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "100%\r");
}

// The image is 4096 MB, about 22 seconds at 186.49 MB/s. At 10 percent some 19.8 seconds are left,
// shown as 20. The target is the console because /dev/sdb, with 4096 MB less its header, could not
// hold the game.
TEST(SimLinuxProgress, LongTransfersShowTimeAndSpeedFromTenPercent) {
    TransferWorld world;
    world.makeIso("big.iso", "SLUS_203.12", "BIG", 4194304);
    const SimResult r = world.run("current", {"inject_dvd", "127.0.0.1", "Big", "big.iso"},
                                  {{"HDL_DUMP_SIM_SPEED", "186.49"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "  8%\r  9%\r 10%, 20 sec remaining, 186.49 MB/sec         \r"))
        << bare(r.out);
    // The last two records both say 1 sec, even the one at 100 percent. The padding before the
    // carriage return is part of the comparison.
    const std::string end = " 99%, 1 sec remaining, 186.49 MB/sec         \r"
                            "100%, 1 sec remaining, 186.49 MB/sec         \r";
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    EXPECT_TRUE(contains(world.run("current", {"hdl_toc", "127.0.0.1"}).out, "  Big\n"));
}

TEST(SimLinuxProgress, RecordsArriveInBurstsOncePerSecond) {
    TransferWorld world;
    world.makeIso("big.iso", "SLUS_203.12", "BIG", 1048576);
    // The process is driven by hand because the test needs to see how the output arrives, not just
    // its final text. The generation therefore goes in through the environment.
    QProcess process;
    // 1 GB at 200 MB/s: about five simulated seconds, 200 ms each.
    world.prepare(process, {"inject_dvd", "127.0.0.1", "Big", "big.iso"},
                  {{"HDL_DUMP_SIM_GENERATION", "current"},
                   {"HDL_DUMP_SIM_SPEED", "200"},
                   {"HDL_DUMP_SIM_TIME_SCALE", "0.2"}});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    std::vector<int> reads;
    // The loop goes on after the program has ended until the pipe is empty, otherwise the last
    // burst could be lost.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        // A failed wait means either a timeout or the end of the process, and the loop condition
        // tells the two apart.
        if (process.bytesAvailable() == 0 && !process.waitForReadyRead(10000)) {
            continue;
        }
        const QByteArray chunk = process.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            // Carriage returns count the records in one read. If a read ends in the middle of a
            // record, that record counts in the next one, so the total stays exact.
            reads.push_back(static_cast<int>(chunk.count('\r')));
        }
    }
    reap(process);
    ASSERT_EQ(process.exitCode(), 0);
    // 101 records in six bursts (a slow reader may get two at once), never one read per record.
    int total = 0;
    for (const int n : reads) {
        total += n;
    }
    // Percentages from 0 to 100 make 101 records. The total is exact, but the number of reads
    // depends on scheduling, so it only has to lie between 3 and 8; a flush per record would push
    // it far higher.
    EXPECT_EQ(total, 101);
    EXPECT_LE(reads.size(), 8u);
    EXPECT_GE(reads.size(), 3u);
}

TEST(SimLinuxProgress, CtrlCIsEchoedAtOnceAndTheExtractFileStaysAtFullSize) {
    TransferWorld world;
    QProcess process;
    // Two real seconds per simulated one: the stop waits for the next progress step.
    world.prepare(process, {"extract", "/dev/sdb", "Game One", "out.iso"},
                  {{"HDL_DUMP_SIM_GENERATION", "current"},
                   {"HDL_DUMP_SIM_SPEED", "1"},
                   {"HDL_DUMP_SIM_TIME_SCALE", "2"}});
    process.start();
    QByteArray seen;
    // The first record shows that the transfer is under way, so the signal does not hit the
    // program while it is still starting.
    ASSERT_TRUE(waitForOutput(process, seen, "  0%\r"));
    interrupt(process);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("Ctrl+C\n") && clock.elapsed() < 10000) {
        // waitForReadyRead watches the current read channel, which is stdout by default. Short
        // waits let the loop look at stderr often, even when nothing new comes on stdout.
        process.waitForReadyRead(50);
        err += process.readAllStandardError();
    }
    EXPECT_EQ(err, "Ctrl+C\n");
    EXPECT_EQ(process.state(), QProcess::Running) << "Interrupted. came before the next step";
    // An uninterrupted run would need far more than these 10 seconds, so finishing in time shows
    // that the signal ended it.
    ASSERT_TRUE(process.waitForFinished(10000));
    err += process.readAllStandardError();
    // The second message starts with a line break of its own, hence the blank line after the echo.
    EXPECT_EQ(err, "Ctrl+C\n\nInterrupted.\n");
    EXPECT_EQ(process.exitCode(), 109);
    // The file has all 42305536 bytes although the transfer stopped near its beginning, so its
    // size says nothing about whether the copy is complete.
    EXPECT_EQ(QFileInfo(world.path("out.iso")).size(), 41314LL * 1024);
    reap(process);
}

// The target looks like a console address followed by a game name, but extract takes it as a plain
// file name. The last check confirms that the console received nothing.
TEST(SimLinuxExtract, AnAddressTargetIsAFileInTheWorkingFolder) {
    TransferWorld world;
    const SimResult r =
        world.run("current", {"extract", "/dev/sdb", "Game One", "127.0.0.1:Game One"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(QFileInfo(world.path("127.0.0.1:Game One")).size(), 41314LL * 1024);
    EXPECT_EQ(world.run("current", {"cdvd_info", "127.0.0.1:Game One"}).out,
              "\"SLUS_203.12\" \"Game One\"  41314KB\n");
    EXPECT_EQ(world.toc("current", "127.0.0.1").find("Game One"), std::string::npos);
}

// The letters answer for the source games in list order: y copies, n leaves out, and games beyond
// the last letter are copied.
struct CopyCase {
    const char* name;
    const char* generation;
    const char* letters; // nullptr: none given
    std::string header;
    std::vector<std::string> copied;
    std::string err;
};

// The header counts only the chosen games. Game One and Game Two add 41 each and Game Three adds
// 1, which gives 41+1=42 and 41+41+1=83. The current rows expect a d before MB, the other
// generations do not.
const CopyCase kCopies[] = {
    {"First", "current", "ynn", "41dMB in 1 game(s) remaining...\n", {"Game One"}, ""},
    {"Middle2013", "2013-2020", "nyn", "41MB in 1 game(s) remaining...\n", {"Game Two"}, ""},
    {"LastOld", "old", "nny", "1MB in 1 game(s) remaining...\n", {"Game Three"}, ""},
    {"MissingLettersMeanYes",
     "current",
     "n",
     "42dMB in 2 game(s) remaining...\n",
     {"Game Two", "Game Three"},
     ""},
    {"AllWithoutLetters",
     "current",
     nullptr,
     "83dMB in 3 game(s) remaining...\n",
     {"Game One", "Game Two", "Game Three"},
     ""},
};

class CopyRun : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRun, CopiesTheChosenGames) {
    const CopyCase& c = GetParam();
    TransferWorld world;
    QStringList args{"copy_hdd", "/dev/sdb", "127.0.0.1"};
    if (c.letters) {
        args << c.letters;
    }
    const SimResult r = world.run(c.generation, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.substr(0, c.header.size()), c.header);
    std::string lines;
    // Collects the "copied" lines and skips the progress records between them. The search relies
    // on every game name in this world starting with "Game"; the header has "game(s)" in lower
    // case and does not match.
    for (std::size_t at = r.out.find("  Game"); at != std::string::npos;
         at = r.out.find("  Game", at + 1)) {
        lines += r.out.substr(at, r.out.find('\n', at) - at) + "|";
    }
    std::string expected;
    for (const auto& name : c.copied) {
        expected += "  " + name + " copied.         |";
    }
    // Comparing the joined lines checks the order of the copies as well, and that no other game
    // was reported.
    EXPECT_EQ(lines, expected);
    const std::string toc = world.toc(c.generation, "127.0.0.1");
    for (const auto& name : c.copied) {
        EXPECT_TRUE(contains(toc, "  " + name + "\n")) << toc;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CopyRun, ::testing::ValuesIn(kCopies),
                         CaseName());

// The first run puts Game One on the console. The second asks for it again together with Game Two,
// which must still be copied, and the skip does not turn the exit code into a failure.
TEST(SimLinuxCopy, AGameAlreadyOnTheTargetIsSkipped) {
    TransferWorld world;
    ASSERT_EQ(world.run("current", {"copy_hdd", "/dev/sdb", "127.0.0.1", "ynn"}).exitCode, 0);
    const SimResult r = world.run("current", {"copy_hdd", "/dev/sdb", "127.0.0.1", "yyn"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, " ...skipping Game One\n");
    EXPECT_TRUE(contains(r.out, "  Game Two copied."));
    const std::string toc = world.toc("current", "127.0.0.1");
    // The first and the last occurrence are the same one, so the second run added no duplicate.
    EXPECT_EQ(toc.find("Game One"), toc.rfind("Game One")) << toc;
}

} // namespace
} // namespace simtest
