// The stand-in as the Linux tool in each of its generations: one table per command, with the
// exact streams and exit codes, and what a later listing shows after a command changed the disk.
#include "SimHarness.h"
#include "support/CaseName.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace simtest {
namespace {

// Runs one command line after another against a simulated set of disks, drives and consoles and
// compares exit codes and output streams with expected values. Each test body builds its own
// CommandsWorld from this text, so a row that deletes or renames a game cannot disturb another.
// Four tables drive the parameterised tests: exact output, usage and help, edits to Game One, and
// a change followed by a check. Three longer tests at the end chain several edits in one world.
// The generation string passed to run picks the behaviour, and the expected ids, columns and
// streams depend on it.
const char* const kCommandsWorld = R"(console 127.0.0.1 size_mb=20480
console 127.0.0.2 power=off
console 127.0.0.3 server=down
console 127.0.0.4 formatted=no
disk /dev/sdb size_mb=4096
disk /dev/sdc access=no
disk /dev/sdd formatted=no
disk /dev/sde size_mb=512
optical /dev/sr0 disc=yes startup=SCES_500.00 name="RIDGE RACER V" size_kb=41314 type=CD
optical /dev/sr1 disc=no
optical /dev/sr2 disc=yes startup=SLUS_212.00 name=BIG size_kb=8388608 type=DVD dual=yes
game /dev/sdb "Game One" startup=SLUS_203.12 size_kb=41314 type=DVD flags=+1+3 dma=*u4
game /dev/sdb "Game Two" startup=SCES_500.00 size_kb=41314 type=CD dma=*m1
game /dev/sde Filler startup=SLES_000.01 size_kb=262144 type=DVD
)";

// A Linux-build world with the files the tables use that are not images.
class CommandsWorld : public LinuxSimWorld {
public:
    // Both files are expected to be refused with exit code 114: junk.iso holds plain text, and
    // game.chd holds just the eight-byte tag that opens a CHD file. The tables name them by these
    // relative paths, so a rename here has to be matched in kExact.
    CommandsWorld() : LinuxSimWorld(kCommandsWorld) {
        writeFile("junk.iso", "not an image");
        writeFile("game.chd", "MComprHD");
    }
};

// Lets the tables hold plain string literals while run receives a QStringList. An empty vector
// gives an empty list, which is how the Bare rows start the tool with no arguments at all.
QStringList argsOf(const std::vector<const char*>& words) {
    QStringList list;
    for (const char* word : words) {
        list << QString::fromUtf8(word);
    }
    return list;
}

// Rows are filled by position, so a new field has to go at the same place in each row of kExact.
// Both streams are compared whole: an empty string demands a silent stream, it does not mean "not
// checked".
struct ExactCase {
    const char* name;
    const char* generation;
    std::vector<const char*> args;
    int exitCode;
    std::string out;
    std::string err;
};

// Shared by the current and 2013-2020 rows; the old build has no dma column, so its rows spell out
// their own heading. These strings are built at start-up in the order they are written, so they
// have to stay above the tables that concatenate them.
const std::string kLinuxTocHeader = "type     size flags           dma startup      name\n";
// Space is counted in 128 MB chunks: 128 for the __mbr partition plus 128 for each of the two
// 41314 KB games makes 384, and 4096 - 384 leaves 3712. Adding a game to /dev/sdb in the world
// text changes this line.
const std::string kSdbTotal = "total 4096MB, used 384MB, available 3712MB\n";
// The heading is the same in the three generations, but the rows under it are not: the 2013-2020
// and old builds pad the id with spaces to 32 characters, the current one ends the line right
// after it.
const std::string kPartitions = "type   start     #parts size name\n";

// System errors exit with 1 and print errno in hex and then decimal, as in 0000006f (111); the
// tool's own errors have codes of their own, such as 103 for an unknown game or 107 for a disk
// that is not formatted. The copy rows also fix the order of checks: an unknown game fails before
// any progress is printed, while an existing target file fails after "  0%\r" is already on
// stdout. CopyTooBig needs 2 x 128 MB, and /dev/sde has 512 - 384 = 128 MB free.
const ExactCase kExact[] = {
    // Listings: flags 0 or blank, the DMA column, allocation chunks of 128 MB.
    {"TocCurrent",
     "current",
     {"hdl_toc", "/dev/sdb"},
     0,
     kLinuxTocHeader +
         "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n"
         "CD    41314KB               0 *m1 SCES_500.00  Game Two\n" +
         kSdbTotal,
     ""},
    {"Toc2013FlagsBlank",
     "2013-2020",
     {"hdl_toc", "/dev/sdb"},
     0,
     kLinuxTocHeader +
         "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n"
         "CD    41314KB                 *m1 SCES_500.00  Game Two\n" +
         kSdbTotal,
     ""},
    // Old builds keep flags at another header offset: the later builds' flags are not seen.
    {"TocOldNoDmaColumn",
     "old",
     {"hdl_toc", "/dev/sdb"},
     0,
     "type     size flags           startup      name\n"
     "DVD   41314KB                 SLUS_203.12  Game One\n"
     "CD    41314KB                 SCES_500.00  Game Two\n" +
         kSdbTotal,
     ""},
    {"TocEmptyConsoleShowsTheHeaderPartition",
     "current",
     {"hdl_toc", "127.0.0.1"},
     0,
     kLinuxTocHeader + "total 20480MB, used 128MB, available 20352MB\n",
     ""},
    {"PartitionsCurrent",
     "current",
     {"toc", "/dev/sdb"},
     0,
     kPartitions + "0x0001 00000000.:  1   128MB __mbr\n"
                   "0x1337 00040000.:  1   128MB PP.SLUS-20312..GAME_ONE\n"
                   "0x1337 00080000.:  1   128MB PP.SCES-50000..GAME_TWO\n"
                   "Total slice size: 4096MB, used: 384MB, available: 3712MB\n",
     ""},
    {"Partitions2013PadTheId",
     "2013-2020",
     {"toc", "/dev/sde"},
     0,
     kPartitions + "0x0001 00000000.:  1   128MB __mbr                           \n"
                   "0x1337 00040000.:  1   256MB PP.SLUS-00000.HDL.Filler        \n"
                   "Total slice size: 512MB, used: 384MB, available: 128MB\n",
     ""},
    {"PartitionsOld",
     "old",
     {"toc", "/dev/sde"},
     0,
     kPartitions + "0x0001 00000000.:  1   128MB __mbr                           \n"
                   "0x1337 00040000.:  1   256MB PP.HDL.Filler                   \n"
                   "Total slice size: 512MB, used: 384MB, available: 128MB\n",
     ""},

    // Devices and targets, the same in every generation.
    {"NoAccess", "current", {"hdl_toc", "/dev/sdc"}, 1, "", "0000000d (13): Permission denied\n"},
    {"NotPs2",
     "2013-2020",
     {"hdl_toc", "/dev/sdd"},
     107,
     "",
     "/dev/sdd: APA partition is broken; aborting.\n"},
    {"MissingDevice", "old", {"hdl_toc", "/dev/sdz"}, 114, "", "Input or output is unsupported.\n"},
    {"WindowsDiskName",
     "current",
     {"hdl_toc", "hdd1:"},
     114,
     "",
     "Input or output is unsupported.\n"},
    {"PlainImageFile",
     "current",
     {"hdl_toc", "ffx.iso"},
     114,
     "",
     "Input or output is unsupported.\n"},
    {"NoServerListening",
     "current",
     {"hdl_toc", "127.0.0.3"},
     1,
     "",
     "0000006f (111): Connection refused\n"},
    {"ConsoleOff",
     "current",
     {"hdl_toc", "127.0.0.2"},
     127,
     "",
     "Network communication timeout.\n"},
    {"NobodyThere", "old", {"toc", "127.0.0.9"}, 127, "", "Network communication timeout.\n"},
    {"ConsoleDiskNotPs2",
     "current",
     {"hdl_toc", "127.0.0.4"},
     107,
     "",
     "127.0.0.4: APA partition is broken; aborting.\n"},

    // Disc information: the size is the image file's, the label is whole.
    {"DiscInfo",
     "current",
     {"cdvd_info", "ffx.iso"},
     0,
     "\"SLUS_203.12\" \"FINAL FANTASY X\"  40000KB\n",
     ""},
    {"DiscInfo2Image",
     "2013-2020",
     {"cdvd_info2", "ffx.iso"},
     0,
     "? 40000KB \"FINAL FANTASY X\" \"SLUS_203.12\" \n",
     ""},
    {"DiscInfo2CdDrive",
     "old",
     {"cdvd_info2", "/dev/sr0"},
     0,
     "CD 41314KB \"RIDGE RACER V\" \"SCES_500.00\" \n",
     ""},
    {"DiscInfo2DualLayer",
     "current",
     {"cdvd_info2", "/dev/sr2"},
     0,
     "dual-layer DVD 8388608KB \"BIG\" \"SLUS_212.00\" \n",
     ""},
    {"DiscInfoDualLayer",
     "current",
     {"cdvd_info", "/dev/sr2"},
     0,
     "\"SLUS_212.00\" \"BIG\" dual layer 8388608KB\n",
     ""},
    {"DiscInfoNoDisc",
     "current",
     {"cdvd_info2", "/dev/sr1"},
     1,
     "",
     "0000007b (123): No medium found\n"},
    {"DiscInfoNoCdNames",
     "current",
     {"cdvd_info", "cd0:"},
     1,
     "",
     "00000002 (2): No such file or directory\n"},
    {"DiscInfoNoSystemCnf",
     "current",
     {"cdvd_info2", "data.iso"},
     103,
     "",
     "data.iso: partition not found: \"unknown partition\".\n"},
    {"DiscInfoNotPs2",
     "current",
     {"cdvd_info", "ps1.iso"},
     112,
     "",
     "ps1.iso: not a Playstation CD-ROM/DVD-ROM.\n"},
    {"DiscInfoNotAnIso",
     "current",
     {"cdvd_info", "junk.iso"},
     114,
     "",
     "Input or output is unsupported.\n"},
    {"DiscInfoChd",
     "current",
     {"cdvd_info2", "game.chd"},
     114,
     "",
     "Input or output is unsupported.\n"},
    {"DiscInfoMissing",
     "current",
     {"cdvd_info2", "gone.iso"},
     1,
     "",
     "00000002 (2): No such file or directory\n"},

    // Copies: the extract target is always a local file.
    {"ExtractUnknownGame",
     "current",
     {"extract", "/dev/sdb", "Nope", "out.iso"},
     103,
     "",
     "/dev/sdb: partition not found: \"Nope\".\n"},
    {"ExtractExistingFile",
     "current",
     {"extract", "/dev/sdb", "Game One", "ffx.iso"},
     1,
     "  0%\r",
     "00000011 (17): File exists\n"},
    {"ExtractMissingFolder",
     "2013-2020",
     {"extract", "/dev/sdb", "Game One", "no/x.iso"},
     1,
     "  0%\r",
     "00000002 (2): No such file or directory\n"},
    {"DumpExistingFile",
     "current",
     {"dump", "/dev/sr0", "ffx.iso"},
     1,
     "  0%\r",
     "00000011 (17): File exists\n"},
    {"DumpCdName",
     "current",
     {"dump", "cd0:", "x.iso"},
     1,
     "",
     "00000002 (2): No such file or directory\n"},
    {"CopyNothingChosen",
     "current",
     {"copy_hdd", "/dev/sdb", "127.0.0.1", "nn"},
     0,
     "Nothing to do.\n",
     ""},
    {"CopyTooBig",
     "current",
     {"copy_hdd", "/dev/sdb", "/dev/sde"},
     106,
     "",
     "/dev/sde: not enough free space.\n"},

    // Power: silent, whether or not anything listens.
    {"PoweroffNobody", "current", {"poweroff", "127.0.0.9"}, 0, "", ""},
    {"PoweroffDisk", "old", {"poweroff", "/dev/sdb"}, 0, "", ""},

    // Editing a game: the errors.
    {"ModifyUnknownGame",
     "current",
     {"modify", "/dev/sdb", "Nope", "+1"},
     103,
     "",
     "/dev/sdb: partition not found: \"Nope\".\n"},
    {"ModifyNotPs2",
     "old",
     {"modify", "/dev/sdd", "Game One", "X"},
     107,
     "",
     "/dev/sdd: APA partition is broken; aborting.\n"},
    {"ModifyMissingDevice",
     "2013-2020",
     {"modify", "/dev/sdq", "Game One", "X"},
     114,
     "",
     "Input or output is unsupported.\n"},

    // Delete: only old builds have it.
    {"DeleteOldUnknown",
     "old",
     {"delete", "/dev/sdb", "Nope"},
     103,
     "",
     "/dev/sdb: partition not found: \"Nope\".\n"},
    {"DeleteOld", "old", {"delete", "/dev/sdb", "Game Two"}, 0, "", ""},
    {"Initialize2013WithoutBootRecord",
     "2013-2020",
     {"initialize", "/dev/sdb"},
     1,
     "",
     "00000002 (2): No such file or directory\n"},
};

// Holds no state of its own; the world is created in the test body, so it starts afresh for each
// row.
class ExactRun : public ::testing::TestWithParam<ExactCase> {};

// Compares both streams as well as the exit code, so text that moves from stderr to stdout fails
// the row even when the wording is right. DeleteOld shows why the world is rebuilt each time: it
// removes Game Two, which other rows still list.
TEST_P(ExactRun, PrintsExactlyThis) {
    const ExactCase& c = GetParam();
    CommandsWorld world;
    const SimResult r = world.run(c.generation, argsOf(c.args), {{"HDL_DUMP_SIM_TIMEOUT_MS", "5"}});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// GoogleTest runs a TEST_P only for the values it is instantiated with, so a new row in the array
// is enough to add a case. Names produced by the last argument must be unique within the suite.
// The prefix Table can be reused below because the suite name differs.
INSTANTIATE_TEST_SUITE_P(Table, ExactRun, ::testing::ValuesIn(kExact),
                         CaseName());

// The usage, an unknown command and a known one with the wrong arguments.
struct UsageCase {
    const char* name;
    const char* generation;
    std::vector<const char*> args;
    int stream;            // where the usage or help goes
    std::string firstLine; // of that stream
    std::string contains;  // somewhere in it
    std::string err;       // the whole of stderr, when the text went to stdout; else its end
};

// Three outcomes share this table: the bare usage, the usage plus an "unrecognized command" line
// on stderr, and the help of a known command given too few or too many words. The rows also record
// which build knows which command: delete is refused by the current and 2013-2020 builds,
// initialize by the current one, map by the old one. The inject help shows dma as optional in the
// current build, required in 2013-2020 and absent in the old one.
const UsageCase kUsageCases[] = {
    {"BareCurrent", "current", {}, 2, "hdl_dump-0.9.2 ", "\x1b[1mmodify_header\x1b[0m", ""},
    {"Bare2013", "2013-2020", {}, 1, "hdl_dump-0.9.2 ", "Where command is one of:\n", ""},
    {"Bare2013MarksWriters", "2013-2020", {}, 1, "hdl_dump-0.9.2 ", "*initialize", ""},
    {"BareOld", "old", {}, 1, "hdl_dump-0.9.1 ", "*delete", ""},
    {"QueryCurrent",
     "current",
     {"query"},
     2,
     "hdl_dump-0.9.2 ",
     "Commands:",
     "query: unrecognized command.\n"},
    {"QueryOld", "old", {"query"}, 1, "hdl_dump-0.9.1 ", "", "query: unrecognized command.\n"},
    {"DeleteCurrent",
     "current",
     {"delete", "/dev/sdb", "Game One"},
     2,
     "hdl_dump-0.9.2 ",
     "",
     "delete: unrecognized command.\n"},
    {"Delete2013",
     "2013-2020",
     {"delete", "/dev/sdb", "Game One"},
     1,
     "hdl_dump-0.9.2 ",
     "",
     "delete: unrecognized command.\n"},
    {"InitializeCurrent",
     "current",
     {"initialize", "/dev/sdb"},
     2,
     "hdl_dump-0.9.2 ",
     "",
     "initialize: unrecognized command.\n"},
    {"MapOld",
     "old",
     {"map", "/dev/sdb"},
     1,
     "hdl_dump-0.9.1 ",
     "",
     "map: unrecognized command.\n"},
    {"TocHelpCurrent", "current", {"hdl_toc"}, 2, "Usage:\thdl_toc device [--csv]", "\x1b[1m", ""},
    {"TocHelpOld", "old", {"hdl_toc", "a", "b", "c"}, 1, "Usage:\thdl_toc device [--csv]", "", ""},
    {"InjectHelpCurrent",
     "current",
     {"inject_dvd"},
     2,
     "Usage:\tinject_dvd target name source [startup] [+flags] [*dma] [@slice_index] [-hide]",
     "",
     ""},
    {"InjectHelp2013",
     "2013-2020",
     {"inject_dvd"},
     1,
     "Usage:\tinject_dvd target name source [startup] [flags] dma [@slice_index]",
     "and could cause corruption. Use with care.\n",
     ""},
    {"InjectHelpOld",
     "old",
     {"inject_cd"},
     1,
     "Usage:\tinject_cd target name source [startup] [flags]",
     "",
     ""},
    {"ModifyHelpCurrent",
     "current",
     {"modify", "/dev/sdb", "Game One"},
     2,
     "Usage:\tmodify device game [new_name] [new_flags] [dma] [-hide/-unhide]",
     "",
     ""},
    {"ModifyHelp2013",
     "2013-2020",
     {"modify", "/dev/sdb", "Game One"},
     1,
     "Usage:\tmodify device game [new_name] [new_flags] [dma]",
     "",
     ""},
    {"ModifyHelpOld",
     "old",
     {"modify", "/dev/sdb", "Game One"},
     1,
     "Usage:\tmodify device game [new_name] [new_flags]",
     "",
     ""},
};

class UsageRun : public ::testing::TestWithParam<UsageCase> {};

// Picks the stream the row names, checks how its text begins and what it contains, then checks the
// other stream and the state of the world. The three kinds of row share exit code 100, so only the
// text tells them apart.
TEST_P(UsageRun, PrintsTheUsageOrHelpAndExits100) {
    const UsageCase& c = GetParam();
    CommandsWorld world;
    const SimResult r = world.run(c.generation, argsOf(c.args));
    EXPECT_EQ(r.exitCode, 100);
    const std::string& text = c.stream == 2 ? r.err : r.out;
    // A prefix test: substr returns whatever is there when the output is shorter, so a short or
    // empty stream fails the comparison instead of throwing. The version rows end in a space,
    // which leaves the rest of that first line unchecked.
    EXPECT_EQ(text.substr(0, c.firstLine.size()), c.firstLine) << text;
    // Only the current build, which writes to stderr, prints escapes.
    EXPECT_EQ(text.find("\x1b[") != std::string::npos, c.stream == 2) << text;
    // An empty contains is found at position 0, so rows that leave it blank pass this check
    // whatever the text is.
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    // With the usage on stdout, stderr holds nothing but the error line and can be compared whole;
    // a row with an empty err then demands a silent stderr.
    if (c.stream == 1) {
        EXPECT_EQ(r.err, c.err);
    } else {
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), c.err.size())), c.err);
    }
    // Byte-for-byte equality with the starting text: a refused command, such as delete with a
    // valid disk and game on the current build, may not remove the game or even rewrite the state
    // in another layout.
    EXPECT_EQ(world.readState(), QByteArray(kCommandsWorld)) << "the world changed";
}

INSTANTIATE_TEST_SUITE_P(Table, UsageRun, ::testing::ValuesIn(kUsageCases),
                         CaseName());

// Editing a game: success is silent, then the listings show the change.
struct ModifyCase {
    const char* name;
    const char* generation;
    // Only the words after "modify /dev/sdb Game One", which the test puts in front.
    std::vector<const char*> options;
    int exitCode;
    // Marks a refused edit: the help must then be printed, and row and id describe the game as it
    // was before.
    bool helpShown;
    std::string row; // the game's hdl_toc row afterwards ("" when unchanged)
    std::string id;  // its toc id afterwards
};

// Game One's untouched row on the current build. It is expected after refused edits, after -hide,
// and after 0x05, because mode n is bit n - 1: modes 1 and 3 give 1 + 4 = 5, the flags the game
// already has.
const std::string kOneCurrent = "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n";

// New flags replace the old ones, they are not added: +2 turns 1+3 into 2. The current build tells
// options apart by their form and takes them in any order, but answers a repeated mode, a mode out
// of range or an unknown DMA value with the help and 100. It also refuses a name that differs only
// in case, which 2013-2020 accepts without changing anything. The 2013-2020 rows give name, flags
// and dma in that order; the old build has no dma, so *u2 becomes a name.
const ModifyCase kModify[] = {
    {"CurrentAnyOrder",
     "current",
     {"*u2", "New Name", "+2"},
     0,
     false,
     "DVD   41314KB               2 *u2 SLUS_203.12  New Name\n",
     "PP.SLUS-20312..NEW_NAME"},
    {"CurrentClearFlags",
     "current",
     {"0x00"},
     0,
     false,
     "DVD   41314KB               0 *u4 SLUS_203.12  Game One\n",
     "PP.SLUS-20312..GAME_ONE"},
    {"CurrentHexFlags", "current", {"0x05"}, 0, false, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    // Hidden games are listed without a mark; only toc shows it.
    {"CurrentHide", "current", {"-hide"}, 0, false, kOneCurrent, "__.SLUS-20312..GAME_ONE"},
    {"CurrentRepeatedMode", "current", {"+1+1"}, 100, true, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    {"CurrentModeNine", "current", {"+9"}, 100, true, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    {"CurrentAllBits", "current", {"0xff"}, 100, true, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    {"CurrentBadDma", "current", {"*u5"}, 100, true, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    {"CurrentCaseOnly", "current", {"GAME ONE"}, 100, true, kOneCurrent, "PP.SLUS-20312..GAME_ONE"},
    {"2013OneIsFlags",
     "2013-2020",
     {"+2"},
     0,
     false,
     "DVD   41314KB               2 *u4 SLUS_203.12  Game One\n",
     "PP.SLUS-00000.HDL.Game One"},
    {"2013OneIsDma",
     "2013-2020",
     {"*m0"},
     0,
     false,
     "DVD   41314KB             1+3 *m0 SLUS_203.12  Game One\n",
     "PP.SLUS-00000.HDL.Game One"},
    // What the older builds cannot read as flags becomes the name.
    {"2013HideIsAName",
     "2013-2020",
     {"-hide"},
     0,
     false,
     "DVD   41314KB             1+3 *u4 SLUS_203.12  -hide\n",
     "PP.SLUS-00000.HDL.-hide"},
    {"2013FlagsAndDma",
     "2013-2020",
     {"+3", "*u1"},
     0,
     false,
     "DVD   41314KB               3 *u1 SLUS_203.12  Game One\n",
     "PP.SLUS-00000.HDL.Game One"},
    {"2013NameAndDma",
     "2013-2020",
     {"Renamed", "*u1"},
     0,
     false,
     "DVD   41314KB             1+3 *u1 SLUS_203.12  Renamed\n",
     "PP.SLUS-00000.HDL.Renamed"},
    {"2013ThreeInOrder",
     "2013-2020",
     {"Renamed", "+2", "*u0"},
     0,
     false,
     "DVD   41314KB               2 *u0 SLUS_203.12  Renamed\n",
     "PP.SLUS-00000.HDL.Renamed"},
    {"2013CaseOnlyChangesNothing",
     "2013-2020",
     {"game one"},
     0,
     false,
     "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n",
     "PP.SLUS-00000.HDL.Game One"},
    {"OldDmaIsAName",
     "old",
     {"*u2"},
     0,
     false,
     "DVD   41314KB                 SLUS_203.12  *u2\n",
     "PP.HDL.*u2"},
    {"OldNameThenFlags",
     "old",
     {"Renamed", "+4"},
     0,
     false,
     "DVD   41314KB               4 SLUS_203.12  Renamed\n",
     "PP.HDL.Renamed"},
};

class ModifyRun : public ::testing::TestWithParam<ModifyCase> {};

// Makes one edit, then reads the disk back through both listings, since hdl_toc shows name, flags
// and DMA while the id, and with it the hidden mark, appears only in toc. The read-back also runs
// after a refused edit, to show that nothing was half applied.
TEST_P(ModifyRun, ChangesTheGameSilently) {
    const ModifyCase& c = GetParam();
    CommandsWorld world;
    QStringList args{"modify", "/dev/sdb", "Game One"};
    args << argsOf(c.options);
    const SimResult r = world.run(c.generation, args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.helpShown) {
        // The current build prints help on stderr, the others on stdout.
        const std::string& help = std::string(c.generation) == "current" ? r.err : r.out;
        // rfind with position 0 can match only at the very start, so this is a "begins with" test
        // that does not scan the rest of the text.
        EXPECT_EQ(help.rfind("Usage:\tmodify device game", 0), 0u) << help;
    } else {
        // Joining the streams checks with one comparison that both are empty.
        EXPECT_EQ(r.out + r.err, "");
    }
    // The listing has to come from the same generation as the edit, because columns and id format
    // differ: the same game is PP.SLUS-20312..GAME_ONE on the current build and
    // PP.SLUS-00000.HDL.Game One on 2013-2020.
    const std::string toc = world.run(c.generation, {"hdl_toc", "/dev/sdb"}).out;
    EXPECT_NE(toc.find(c.row), std::string::npos) << toc;
    const std::string partitions = world.run(c.generation, {"toc", "/dev/sdb"}).out;
    // The size in front anchors the start of the id, so a PP. id cannot pass for a hidden __. one.
    // The end is left open because the older builds pad with spaces; a longer id with the same
    // beginning would match too.
    EXPECT_NE(partitions.find("128MB " + c.id), std::string::npos) << partitions;
}

INSTANTIATE_TEST_SUITE_P(Table, ModifyRun, ::testing::ValuesIn(kModify),
                         CaseName());

// A command that changes the world, and what a later command sees.
struct ChangeCase {
    const char* name;
    const char* generation;
    // Has to succeed with a silent stderr; the test stops otherwise.
    std::vector<const char*> change;
    std::vector<const char*> check;
    // This and the two streams below describe the check command, not the change.
    int exitCode;
    std::string out;
    std::string err;
};

// The totals follow from the 128 MB chunks. Deleting Game One takes /dev/sdb from 384 to 256 used,
// so 4096 - 256 = 3840 are free; initialize leaves only __mbr, so /dev/sde has 512 - 128 = 384
// free. /dev/sdd has no size in the world text and is expected at 476928 MB. The delete row passes
// the old-style id instead of the name. The dumped disc reads back as "?" and not CD, as other
// image files do. The title with a line break matters because the world text holds one entry per
// line.
const ChangeCase kChanges[] = {
    {"PoweroffSwitchesTheConsoleOff",
     "current",
     {"poweroff", "127.0.0.1"},
     {"hdl_toc", "127.0.0.1"},
     127,
     "",
     "Network communication timeout.\n"},
    {"OldInitializeFormats",
     "old",
     {"initialize", "/dev/sdd"},
     {"hdl_toc", "/dev/sdd"},
     0,
     "type     size flags           startup      name\n"
     "total 476928MB, used 128MB, available 476800MB\n",
     ""},
    {"OldInitializeEmptiesTheDisk",
     "old",
     {"initialize", "/dev/sde"},
     {"toc", "/dev/sde"},
     0,
     kPartitions + "0x0001 00000000.:  1   128MB __mbr                           \n"
                   "Total slice size: 512MB, used: 128MB, available: 384MB\n",
     ""},
    {"OldDeleteRemoves",
     "old",
     {"delete", "/dev/sdb", "PP.HDL.Game One"},
     {"hdl_toc", "/dev/sdb"},
     0,
     "type     size flags           startup      name\n"
     "CD    41314KB                 SCES_500.00  Game Two\n"
     "total 4096MB, used 256MB, available 3840MB\n",
     ""},
    {"DumpOfADriveReadsBack",
     "2013-2020",
     {"dump", "/dev/sr0", "rr.iso"},
     {"cdvd_info2", "rr.iso"},
     0,
     "? 41314KB \"RIDGE RACER V\" \"SCES_500.00\" \n",
     ""},
    {"TitleWithALineBreakSurvivesTheStateFile",
     "current",
     {"modify", "/dev/sdb", "Game Two", "Two\nLines"},
     {"hdl_toc", "/dev/sdb"},
     0,
     kLinuxTocHeader +
         "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n"
         "CD    41314KB               0 *m1 SCES_500.00  Two\nLines\n" +
         kSdbTotal,
     ""},
};

class ChangeRun : public ::testing::TestWithParam<ChangeCase> {};

// The two commands share nothing but the world, so the second can see the change only if the first
// one stored it there.
TEST_P(ChangeRun, ALaterCommandSeesTheChange) {
    const ChangeCase& c = GetParam();
    CommandsWorld world;
    const SimResult change = world.run(c.generation, argsOf(c.change));
    // Stops here on failure, since a check of a disk that was never changed would only add
    // misleading mismatches.
    ASSERT_EQ(change.exitCode, 0) << change.err;
    // Stdout of the change is left out on purpose of the comparison: dump writes its progress
    // there.
    EXPECT_EQ(change.err, "");
    // The power-off row expects its check to run into the network timeout, hence the same 5 ms
    // setting as in ExactRun.
    const SimResult r =
        world.run(c.generation, argsOf(c.check), {{"HDL_DUMP_SIM_TIMEOUT_MS", "5"}});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeRun, ::testing::ValuesIn(kChanges),
                         CaseName());

// Hiding swaps the PP. at the start of the id for __. and leaves the name alone. The second edit
// therefore still finds Game Two by name, and the third uses the id in its hidden form, the one
// toc shows at that moment.
TEST(SimLinuxModify, HiddenGameIsFoundByNameAndUnhiddenById) {
    CommandsWorld world;
    ASSERT_EQ(world.run("current", {"modify", "/dev/sdb", "Game Two", "-hide"}).exitCode, 0);
    ASSERT_EQ(world.run("current", {"modify", "/dev/sdb", "Game Two", "+2"}).exitCode, 0);
    EXPECT_EQ(
        world.run("current", {"modify", "/dev/sdb", "__.SCES-50000..GAME_TWO", "-unhide"}).exitCode,
        0);
    // Exit code 0 alone would not prove the game is visible again; the PP. prefix in toc does.
    EXPECT_NE(world.run("current", {"toc", "/dev/sdb"}).out.find("PP.SCES-50000..GAME_TWO"),
              std::string::npos);
}

// What clashes is the partition id, not the title. The current build puts the startup into the id,
// so PP.SCES-50000..GAME_ONE and PP.SLUS-20312..GAME_ONE can coexist. On 2013-2020 the part before
// the name is the same for both games, so both would become PP.SLUS-00000.HDL.Game One.
TEST(SimLinuxModify, ANameTakenIsRefusedOnlyWhenTheIdExists) {
    CommandsWorld world;
    // Different startups: two games of the same name on the current build.
    EXPECT_EQ(world.run("current", {"modify", "/dev/sdb", "Game Two", "Game One"}).exitCode, 0);
    // A second world is needed because the rename above succeeded: the first one no longer has a
    // Game Two.
    CommandsWorld older;
    const SimResult r = older.run("2013-2020", {"modify", "/dev/sdb", "Game Two", "Game One"});
    EXPECT_EQ(r.exitCode, 110);
    // The message quotes the game that was to be renamed, not the name that is already taken.
    EXPECT_EQ(r.err, "/dev/sdb: partition with such name already exists: \"Game Two\".\n");
}

// The two lengths sit on either side of the limit: a 64-byte name is listed as given and can be
// looked up, while a 65-byte one is listed with the startup run on behind it and a lookup by those
// 65 bytes ends in 103.
TEST(SimLinuxModify, LongNamesAreStoredButFoundOnlyById) {
    CommandsWorld world;
    const std::string name64(64, 'a');
    const std::string name65(65, 'b');
    ASSERT_EQ(
        world.run("current", {"modify", "/dev/sdb", "Game One", QString::fromStdString(name64)})
            .exitCode,
        0);
    ASSERT_EQ(
        world.run("current", {"modify", "/dev/sdb", "Game Two", QString::fromStdString(name65)})
            .exitCode,
        0);
    const std::string toc = world.run("current", {"hdl_toc", "/dev/sdb"}).out;
    EXPECT_NE(toc.find("SLUS_203.12  " + name64 + "\n"), std::string::npos) << toc;
    EXPECT_NE(toc.find("SCES_500.00  " + name65 + "SCES_500.00\n"), std::string::npos) << toc;
    EXPECT_EQ(
        world.run("current", {"modify", "/dev/sdb", QString::fromStdString(name64), "+1"}).exitCode,
        0);
    EXPECT_EQ(
        world.run("current", {"modify", "/dev/sdb", QString::fromStdString(name65), "+1"}).exitCode,
        103);
    // The id still works because it is built from the start of the name: 15 characters of
    // PP.SCES-50000.. plus the first 16 letters in upper case, 31 in all.
    EXPECT_EQ(world.run("current", {"modify", "/dev/sdb", "PP.SCES-50000..BBBBBBBBBBBBBBBB", "+1"})
                  .exitCode,
              0);
}

// The edit itself reports success; the effect shows only in the listing, where four columns of
// Game One now come from the tail of its name.
TEST(SimLinuxModify, NamesOver160BytesOverwriteTheHeaderFieldsAfterThem) {
    CommandsWorld world;
    // Bytes 161, 162-163, 164-174 and 175-178 land on flags, DMA, startup and size.
    const std::string name = std::string(160, 'c') + "\x03" + "u2" + "SLUS_777.77" + "AAAA";
    const SimResult r =
        world.run("current", {"modify", "/dev/sdb", "Game One", QString::fromStdString(name)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string toc = world.run("current", {"hdl_toc", "/dev/sdb"}).out;
    // Byte 0x03 has bits 0 and 1 set, so the flags read 1+2. AAAA is 0x41414141, or 1094795585,
    // the same in either byte order because the four bytes are equal. Its ten digits overflow the
    // seven-wide size column and push the rest of the row to the right. The name is followed by
    // the startup, as with 65 bytes, but by the one just written over the original.
    EXPECT_NE(toc.find("DVD 1094795585KB             1+2 *u2 SLUS_777.77  " +
                       std::string(160, 'c') + "SLUS_777.77\n"),
              std::string::npos)
        << toc;
}

} // namespace
} // namespace simtest
