// Every command and knob of the stand-in tool: exact stdout, stderr and exit code against a
// prepared world, and where the command changes the world, what a second command then sees.
#include "SimHarness.h"
#include "support/CaseName.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace simtest {
namespace {

// World shared by most rows, so a changed size here also shifts the expected texts below that are
// worked out from it. The disks and drives are picked for their differences: hdd2 is unformatted,
// cd1 is empty, cd2 holds a dual-layer disc, and one console is off while another has its server
// down. hdd3 is nearly full: its game takes 922624 / 1024 = 901 of 1000 MB, so 99 MB are left and
// the 100 MB disc in cd0 is refused for lack of space. The order of the games is the order in
// which a listing prints them.
const char* const kInvocationWorld = R"(# a console with games, one off, one without server; three local disks
console 127.0.0.1 size_mb=476928
console 127.0.0.2 power=off
console 127.0.0.3 server=down
disk hdd1: size_mb=152625
disk hdd2: size_mb=152625 formatted=no
disk hdd3: size_mb=1000
optical cd0: disc=yes startup=SLUS_203.12 name=FFX size_kb=102400 type=DVD
optical cd1: disc=no
optical cd2: disc=yes startup=SLUS_212.00 name=BIGDISC size_kb=8388608 dual=yes
game 127.0.0.1 "Final Fantasy X" startup=SLUS_203.12 size_kb=4194304 type=DVD flags=+1+2 dma=*u4
game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=614400 type=CD
game 127.0.0.1 "Small Game" startup=SLPS_250.01 size_kb=102400 type=CD flags=+8 dma=*m1
game hdd1: "Gran Turismo 4" startup=SCUS_973.28 size_kb=7000000 type=DVD flags=+3 dma=*m2
game hdd3: Filler startup=SLES_000.01 size_kb=922624 type=CD
)";

// Two games with one title, told apart by startup, size and type, so a listing shows which of them
// a delete by title took. After the first is gone, the 2048 KB DVD entry remains, giving 2 MB used
// and 998 MB available of 1000. The row that deletes an unknown title also uses this world.
const char* const kTwins = R"(disk hdd1: size_mb=1000
game hdd1: Twin startup=SLUS_000.01 size_kb=1024 type=CD
game hdd1: Twin startup=SLUS_000.02 size_kb=2048 type=DVD
)";

// Printed to stderr with exit code 100. Without a command it stands alone; a bad command or a
// wrong set of arguments adds one more line, such as "query: unrecognized command.", which the
// rows append themselves. The whole text is compared, so a change of one space in the tool's usage
// breaks those rows together.
const std::string kUsage = "Usage: hdl_dump command arguments\n"
                           "Commands:\n"
                           "  query\n"
                           "  hdl_toc target\n"
                           "  cdvd_info drive|iso_file\n"
                           "  cdvd_info2 drive|iso_file\n"
                           "  copy_hdd source target [yn...]\n"
                           "  inject_cd|inject_dvd target name source [startup] [+flags] [*dma]\n"
                           "  dump drive iso_file\n"
                           "  extract target name iso_file|target:name\n"
                           "  delete target name\n"
                           "  poweroff ip\n"
                           "  initialize target\n";

// Listing of kInvocationWorld. Sizes of discs are given there in KB and printed here in MB: 102400
// / 1024 = 100 for cd0 and 8388608 / 1024 = 8192 for cd2. The unformatted hdd2 has just its size,
// and a drive without a disc says so in place of a size. Fault rows that let the command run
// normally expect this same text.
const std::string kQuery = "Hard drives:\n"
                           "\thdd1: 152625 MB, formatted Playstation 2 HDD\n"
                           "\thdd2: 152625 MB\n"
                           "\thdd3: 1000 MB, formatted Playstation 2 HDD\n"
                           "\n"
                           "Optical drives:\n"
                           "\tcd0: 100 MB\n"
                           "\tcd1: no disc\n"
                           "\tcd2: 8192 MB\n";

// Heading of the layout with a dma column. Rows that ask for the old layout or for CRLF line ends
// spell out their own heading, since the column or the line end differs. It has to stay above the
// strings built from it: globals in one source file are initialized from top to bottom, and a
// string used before its turn would not be constructed yet.
const std::string kTocHeader = "type     size flags           dma startup      name\n";
// The first console's listing. Used space is 4194304 + 614400 + 102400 KB, or 4096 + 600 + 100 =
// 4796 MB, and 476928 - 4796 leaves 472132 MB. The second game has no flags or dma in its world
// line, so this also pins the defaults printed for them: 0 and *u4.
const std::string kConsoleToc = kTocHeader +
                                "DVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n"
                                "CD   614400KB               0 *u4 SCUS_971.13  Ico\n"
                                "CD   102400KB               8 *m1 SLPS_250.01  Small Game\n"
                                "total 476928MB, used 4796MB, available 472132MB\n";
// Kept apart from the full listing because rows that add a game to hdd1 expect this line first,
// then the new game, then a different total.
const std::string kGt4Line = "DVD 7000000KB               3 *m2 SCUS_973.28  Gran Turismo 4\n";
// hdd1 before any change. Used megabytes are rounded up: 7000000 / 1024 is about 6835.94, printed
// as 6836, and 152625 - 6836 = 145789. Rows with a failed, silent or crashed transfer expect
// exactly this from their second command, which proves that no partly written game was left on the
// disk.
const std::string kHdd1Toc =
    kTocHeader + kGt4Line + "total 152625MB, used 6836MB, available 145789MB\n";

// Expected alike for a console that is switched off, one whose server is down and an address the
// world does not define. These rows exit with 127, unlike the code 1 that goes with the numbered
// errors below.
const std::string kTimeout = "Network communication timeout.\n";
// Numbered errors start with the code as eight hexadecimal digits, then repeat it in decimal. This
// is the default wording even though the fixture's world is a Windows build: the build setting
// selects commands and device names, while the texts change only under the separate wording knob.
// Unknown drives and disks, missing images and a missing target folder share this message.
const std::string kNoEnt = "00000002 (2): No such file or directory\n";
// Hexadecimal 7b is 7 * 16 + 11 = 123. It is expected for a drive without a disc and also for the
// injected fault named notready.
const std::string kNoMedium = "0000007b (123): No medium found\n";
// Expected when the flags or the dma word has the right leading sign but a value that is not
// accepted, such as +9 or *x4. Words in the wrong order or too many of them give the usage text
// and exit code 100 instead.
const std::string kInvalid = "00000016 (22): Invalid argument\n";

// Builds one progress record as the tool prints it. The caller passes the percentage already
// padded to three digits, so rec(" 20%", "4 sec") gives " 20%, 4 sec remaining, 20.00 MB/sec"
// followed by nine spaces and a carriage return. The spaces and the return are compared too. The
// opening "  0%" record carries no time or speed, so it is written out separately wherever a
// transfer begins.
std::string rec(const char* percent, const char* remaining, const char* speed = "20.00") {
    return std::string(percent) + ", " + remaining + " remaining, " + speed + " MB/sec         \r";
}

// A 100 MB transfer at the default 20 MB/s: one record per simulated second.
const std::string k100Mb = "  0%\r" + rec(" 20%", "4 sec") + rec(" 40%", "3 sec") +
                           rec(" 60%", "2 sec") + rec(" 80%", "1 sec") + rec("100%", "0 sec");

// One case: the world to prepare, the command with its environment, and what must come back. Rows
// use designated initializers, which C++ requires in the order of declaration, so moving a field
// here means reordering it in the table as well. Fields with a default may be left out of a row.
struct Row {
    // Identifies the case within the suite, so two rows must not share a name.
    std::string name;
    // An empty string would differ from nullptr: it creates an empty state file, while nullptr
    // leaves the path without a file. In both cases the tool is still given that path in its
    // environment.
    const char* state; // nullptr: no state file at all
    // Handed to the process as separate arguments with no shell in between. A title with spaces is
    // therefore one argument, and an empty string still takes its place: one inject row passes ""
    // as the startup so that the flags and dma words after it keep their positions.
    QStringList args;
    // Added on top of the cleaned environment for the first command only. The second command runs
    // without these entries, so a fault set here cannot strike twice, whereas one written in the
    // state file can.
    Env env;
    // Complete stdout, byte for byte, including carriage returns. A row that fails in the middle
    // of a transfer lists the records printed up to that point. %S stands for the full path of the
    // state file.
    std::string out;
    // Complete stderr, with %S expanded as in out. Expecting "" is a real check: a run that
    // succeeds must not print any warning.
    std::string err;
    // Compared only when crashes is false. Rows that crash put -1 here to match what the harness
    // reports, but the test does not look at it.
    int exit = 0;
    // True when the process must be ended by a signal rather than by a normal exit. Which signal
    // it was is not compared, so the abort and segv rows check the same thing here.
    bool crashes = false;
    // A second command in the same world shows what the first one changed (or did not).
    QStringList afterArgs = {};
    // Compared as it stands, without expanding %S, so the state path cannot be written here in
    // short form.
    std::string afterOut = {};
    // Also compared without expansion. Left out, it demands an empty stderr from the second
    // command.
    std::string afterErr = {};
    // There is no separate crash field for the second command. The harness reports a crash as exit
    // code -1, which matches no value used here, so a crash still fails the row.
    int afterExit = 0;
};

// Makes an environment with a single entry, which is what most rows with a knob need. A row that
// sets two, such as a fault together with the Windows wording, writes the list of pairs in place.
Env knob(const char* key, const char* value) {
    return {{QString::fromLatin1(key), QString::fromLatin1(value)}};
}

// A transfer under a simulated second: every percentage bare.
std::string barePercentages() {
    // Collects the 101 records in one string because they arrive on stdout as one unbroken run,
    // with no newline between them. The row that uses it copies 100 MB at 1000 MB/s, which takes a
    // tenth of a simulated second, so no record ever gains a time or a speed.
    std::string records;
    // The longest record is "100%" with a carriage return and the terminating zero, six bytes in
    // all, so eight are enough as long as the format and the range stay as they are.
    char record[8];
    // Both ends are included: the transfer announces 0 before it starts and 100 when it is
    // complete.
    for (int percent = 0; percent <= 100; ++percent) {
        // Width 3 pads on the left, giving "  0%", " 42%" and "100%", the same alignment that rec
        // expects from its callers. The doubled percent sign prints a single one.
        std::snprintf(record, sizeof record, "%3d%%\r", percent);
        records += record;
    }
    // The caller adds the line before the transfer and the "copied" line after it, so nothing but
    // the percentages belongs here.
    return records;
}

// Rows are independent, since each gets a world of its own, so their order does not matter.
// Progress follows from size and speed: 100 MB at 50 MB/s takes two seconds and prints 50% and
// 100%. A fault strikes at the first record that reaches its percentage: with records every 20%,
// at=40 stops after 40%, but at=50 stops after 60%. In the copy_hdd row, "nny" answers for the
// console's three games in order, so just the third, of 100 MB, is copied.
const Row kRows[] = {
    // query
    {.name = "query_lists_disks_and_drives",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = {},
     .out = kQuery,
     .err = ""},
    {.name = "query_of_missing_state_is_empty_world",
     .state = nullptr,
     .args = {"query"},
     .env = {},
     .out = "Hard drives:\n\nOptical drives:\n",
     .err = ""},
    {.name = "query_crlf",
     .state = "disk hdd1: size_mb=768\noptical cd0: disc=yes size_kb=2097152\n",
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_EOL", "crlf"),
     .out = "Hard drives:\r\n\thdd1: 768 MB, formatted Playstation 2 HDD\r\n\r\nOptical drives:\r\n"
            "\tcd0: 2048 MB\r\n",
     .err = ""},
    {.name = "query_listed_size_of_drive",
     .state = "optical cd0: disc=no size_mb=4482\n",
     .args = {"query"},
     .env = {},
     .out = "Hard drives:\n\nOptical drives:\n\tcd0: 4482 MB\n",
     .err = ""},
    // hdl_toc
    {.name = "toc_console",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.1"},
     .env = {},
     .out = kConsoleToc,
     .err = ""},
    {.name = "toc_local_disk",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd1:"},
     .env = {},
     .out = kHdd1Toc,
     .err = ""},
    {.name = "toc_old_layout",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd1:"},
     .env = knob("HDL_DUMP_SIM_TOC", "old"),
     .out = "type     size flags           startup      name\n"
            "DVD 7000000KB               3 SCUS_973.28  Gran Turismo 4\n"
            "total 152625MB, used 6836MB, available 145789MB\n",
     .err = ""},
    {.name = "toc_knobs_from_state_file",
     .state = "set toc=old eol=crlf\ndisk hdd1:\n",
     .args = {"hdl_toc", "hdd1:"},
     .env = {},
     .out = "type     size flags           startup      name\r\n"
            "total 476928MB, used 0MB, available 476928MB\r\n",
     .err = ""},
    {.name = "toc_env_beats_state_file",
     .state = "set toc=old\ndisk hdd1:\n",
     .args = {"hdl_toc", "hdd1:"},
     .env = knob("HDL_DUMP_SIM_TOC", "dma"),
     .out = kTocHeader + "total 476928MB, used 0MB, available 476928MB\n",
     .err = ""},
    {.name = "toc_unformatted_disk",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd2:"},
     .env = {},
     .out = "",
     .err = "hdd2: not a PlayStation 2 HDD.\n",
     .exit = 101},
    {.name = "toc_console_powered_off",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.2"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "toc_console_server_down",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.3"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "toc_console_absent",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.4"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "toc_timeout_windows_wording",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.4"},
     .env = knob("HDL_DUMP_SIM_WORDING", "windows"),
     .out = "",
     .err = "0000274c (10060): A connection attempt failed because the connected party did not "
            "properly respond after a period of time, or established connection failed because "
            "connected host has failed to respond.\n",
     .exit = 127},
    {.name = "toc_unknown_disk",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd9:"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    // cdvd_info
    {.name = "cdvd_drive",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "cd0:"},
     .env = {},
     .out = "\"SLUS_203.12\" \"FFX\"  102400KB\n",
     .err = ""},
    {.name = "cdvd_drive_dual_layer",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "cd2:"},
     .env = {},
     .out = "\"SLUS_212.00\" \"BIGDISC\" dual layer 8388608KB\n",
     .err = ""},
    {.name = "cdvd_drive_without_disc",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "cd1:"},
     .env = {},
     .out = "",
     .err = kNoMedium,
     .exit = 1},
    {.name = "cdvd_drive_without_disc_windows",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "cd1:"},
     .env = knob("HDL_DUMP_SIM_WORDING", "windows"),
     .out = "",
     .err = "00000015 (21): The device is not ready.\n",
     .exit = 1},
    {.name = "cdvd_unknown_drive",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "cd7:"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    {.name = "cdvd_image",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "game.iso"},
     .env = {},
     .out = "\"SLUS_209.46\" \"GAME VOL\"  102400KB\n",
     .err = ""},
    {.name = "cdvd_image_dual_layer",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "dual.iso"},
     .env = {},
     .out = "\"SLUS_212.00\" \"BIGDISC\" dual layer 8388608KB\n",
     .err = ""},
    {.name = "cdvd_missing_image",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "missing.iso"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    {.name = "cdvd_missing_image_windows",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "missing.iso"},
     .env = knob("HDL_DUMP_SIM_WORDING", "windows"),
     .out = "",
     .err = "00000002 (2): The system cannot find the file specified.\n",
     .exit = 1},
    {.name = "cdvd_image_without_system_cnf",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "plain.iso"},
     .env = {},
     .out = "",
     .err = "plain.iso: not a Playstation CD-ROM/DVD-ROM.\n",
     .exit = 112},
    {.name = "cdvd_file_that_is_no_image",
     .state = kInvocationWorld,
     .args = {"cdvd_info", "junk.bin"},
     .env = {},
     .out = "",
     .err = "junk.bin: not a Playstation CD-ROM/DVD-ROM.\n",
     .exit = 112},
    // inject
    {.name = "inject_dvd_from_drive",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "FFX Copy", "cd0:"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + kGt4Line +
                 "DVD  102400KB               0 *u4 SLUS_203.12  FFX Copy\n"
                 "total 152625MB, used 6936MB, available 145689MB\n"},
    {.name = "inject_cd_from_image_flags_dma",
     .state = kInvocationWorld,
     .args = {"inject_cd", "hdd1:", "My Game", "game.iso", "", "+1+2", "*u2"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + kGt4Line +
                 "CD   102400KB             1+2 *u2 SLUS_209.46  My Game\n"
                 "total 152625MB, used 6936MB, available 145689MB\n"},
    {.name = "inject_startup_given",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "127.0.0.1", "Other", "game.iso", "SLES_999.99", "+5"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "127.0.0.1"},
     .afterOut = kTocHeader + "DVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n"
                              "CD   614400KB               0 *u4 SCUS_971.13  Ico\n"
                              "CD   102400KB               8 *m1 SLPS_250.01  Small Game\n"
                              "DVD  102400KB               5 *u4 SLES_999.99  Other\n"
                              "total 476928MB, used 4896MB, available 472032MB\n"},
    {.name = "inject_any_file_with_startup",
     .state = kInvocationWorld,
     .args = {"inject_cd", "hdd3:", "Junk", "junk.bin", "SLES_000.00"},
     .env = {},
     .out = "  0%\r" + rec("100%", "0 sec"),
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd3:"},
     .afterOut = kTocHeader + "CD   922624KB               0 *u4 SLES_000.01  Filler\n"
                              "CD        3KB               0 *u4 SLES_000.00  Junk\n"
                              "total 1000MB, used 902MB, available 98MB\n"},
    {.name = "inject_speed_knob",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "Fast", "cd0:"},
     .env = knob("HDL_DUMP_SIM_SPEED", "50"),
     .out = "  0%\r" + rec(" 50%", "1 sec", "50.00") + rec("100%", "0 sec", "50.00"),
     .err = ""},
    {.name = "inject_speed_from_state_file",
     .state = "set speed=25.5\ndisk hdd1:\noptical cd0: disc=yes startup=S size_kb=52224\n",
     .args = {"inject_dvd", "hdd1:", "Fast", "cd0:"},
     .env = {},
     .out = "  0%\r" + rec(" 50%", "1 sec", "25.50") + rec("100%", "0 sec", "25.50"),
     .err = ""},
    {.name = "inject_name_exists",
     .state = kInvocationWorld,
     .args = {"inject_cd", "127.0.0.1", "Ico", "game.iso"},
     .env = {},
     .out = "",
     .err = "127.0.0.1: partition with such name already exists: \"Ico\".\n",
     .exit = 110},
    {.name = "inject_no_room",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd3:", "Big", "cd0:"},
     .env = {},
     .out = "",
     .err = "hdd3: not enough free space.\n",
     .exit = 106},
    {.name = "inject_unformatted",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd2:", "X", "cd0:"},
     .env = {},
     .out = "",
     .err = "hdd2: not a PlayStation 2 HDD.\n",
     .exit = 101},
    {.name = "inject_console_off",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "127.0.0.2", "X", "cd0:"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "inject_bad_flags",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:", "", "+9"},
     .env = {},
     .out = "",
     .err = kInvalid,
     .exit = 1},
    {.name = "inject_bad_flags_windows",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:", "", "+1+"},
     .env = knob("HDL_DUMP_SIM_WORDING", "windows"),
     .out = "",
     .err = "00000057 (87): The parameter is incorrect.\n",
     .exit = 1},
    {.name = "inject_bad_dma",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:", "S", "*x4"},
     .env = {},
     .out = "",
     .err = kInvalid,
     .exit = 1},
    {.name = "inject_drive_without_disc",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd1:"},
     .env = {},
     .out = "",
     .err = kNoMedium,
     .exit = 1},
    {.name = "inject_missing_image",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "missing.iso"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    {.name = "inject_image_without_startup",
     .state = kInvocationWorld,
     .args = {"inject_cd", "hdd1:", "X", "plain.iso"},
     .env = {},
     .out = "",
     .err = "plain.iso: not a Playstation CD-ROM/DVD-ROM.\n",
     .exit = 112},
    {.name = "inject_too_many_words",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:", "S", "+1", "*u4", "more"},
     .env = {},
     .out = "",
     .err = kUsage + "inject_dvd: unrecognized command.\n",
     .exit = 100},
    {.name = "inject_flags_after_dma",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:", "*u4", "+1"},
     .env = {},
     .out = "",
     .err = kUsage + "inject_dvd: unrecognized command.\n",
     .exit = 100},
    {.name = "inject_too_few_words",
     .state = kInvocationWorld,
     .args = {"inject_cd", "hdd1:", "X"},
     .env = {},
     .out = "",
     .err = kUsage + "inject_cd: unrecognized command.\n",
     .exit = 100},
    // dump
    {.name = "dump_drive_to_image",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "out.iso"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"cdvd_info", "out.iso"},
     .afterOut = "\"SLUS_203.12\" \"FFX\"  102400KB\n"},
    {.name = "dump_existing_file",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "game.iso"},
     .env = {},
     .out = "",
     .err = "00000011 (17): File exists\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"cdvd_info", "game.iso"},
     .afterOut = "\"SLUS_209.46\" \"GAME VOL\"  102400KB\n"},
    {.name = "dump_existing_file_windows",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "game.iso"},
     .env = knob("HDL_DUMP_SIM_WORDING", "windows"),
     .out = "",
     .err = "00000050 (80): The file exists.\n",
     .exit = 1},
    {.name = "dump_drive_without_disc",
     .state = kInvocationWorld,
     .args = {"dump", "cd1:", "out.iso"},
     .env = {},
     .out = "",
     .err = kNoMedium,
     .exit = 1,
     .crashes = false,
     .afterArgs = {"cdvd_info", "out.iso"},
     .afterOut = "",
     .afterErr = kNoEnt,
     .afterExit = 1},
    {.name = "dump_unknown_drive",
     .state = kInvocationWorld,
     .args = {"dump", "cd5:", "out.iso"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    {.name = "dump_into_missing_folder",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "nofolder/out.iso"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    // extract
    {.name = "extract_to_image",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "small.iso"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"cdvd_info", "small.iso"},
     .afterOut = "\"SLPS_250.01\" \"Small Game\"  102400KB\n"},
    {.name = "extract_to_same_console",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "127.0.0.1:Small Copy"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "127.0.0.1"},
     .afterOut = kTocHeader + "DVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n"
                              "CD   614400KB               0 *u4 SCUS_971.13  Ico\n"
                              "CD   102400KB               8 *m1 SLPS_250.01  Small Game\n"
                              "CD   102400KB               8 *m1 SLPS_250.01  Small Copy\n"
                              "total 476928MB, used 4896MB, available 472032MB\n"},
    {.name = "extract_to_local_disk",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "hdd1:Small"},
     .env = {},
     .out = k100Mb,
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + kGt4Line +
                 "CD   102400KB               8 *m1 SLPS_250.01  Small\n"
                 "total 152625MB, used 6936MB, available 145689MB\n"},
    {.name = "extract_unknown_game",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Nope", "x.iso"},
     .env = {},
     .out = "",
     .err = "127.0.0.1: partition not found: \"Nope\".\n",
     .exit = 103},
    {.name = "extract_name_taken_on_target",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "127.0.0.1:Ico"},
     .env = {},
     .out = "",
     .err = "127.0.0.1: partition with such name already exists: \"Ico\".\n",
     .exit = 110},
    {.name = "extract_target_full",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "hdd3:S"},
     .env = {},
     .out = "",
     .err = "hdd3: not enough free space.\n",
     .exit = 106},
    {.name = "extract_target_console_off",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "127.0.0.2:S"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "extract_existing_image",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "game.iso"},
     .env = {},
     .out = "",
     .err = "00000011 (17): File exists\n",
     .exit = 1},
    {.name = "extract_from_unformatted",
     .state = kInvocationWorld,
     .args = {"extract", "hdd2:", "X", "x.iso"},
     .env = {},
     .out = "",
     .err = "hdd2: not a PlayStation 2 HDD.\n",
     .exit = 101},
    // delete
    {.name = "delete_removes_first_of_title",
     .state = kTwins,
     .args = {"delete", "hdd1:", "Twin"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + "DVD    2048KB               0 *u4 SLUS_000.02  Twin\n"
                              "total 1000MB, used 2MB, available 998MB\n"},
    {.name = "delete_on_console",
     .state = kInvocationWorld,
     .args = {"delete", "127.0.0.1", "Final Fantasy X"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "127.0.0.1"},
     .afterOut = kTocHeader + "CD   614400KB               0 *u4 SCUS_971.13  Ico\n"
                              "CD   102400KB               8 *m1 SLPS_250.01  Small Game\n"
                              "total 476928MB, used 700MB, available 476228MB\n"},
    {.name = "delete_unknown_game",
     .state = kTwins,
     .args = {"delete", "hdd1:", "Nope"},
     .env = {},
     .out = "",
     .err = "hdd1: partition not found: \"Nope\".\n",
     .exit = 103},
    {.name = "delete_on_console_off",
     .state = kInvocationWorld,
     .args = {"delete", "127.0.0.2", "X"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    // poweroff and initialize
    {.name = "poweroff_switches_console_off",
     .state = kInvocationWorld,
     .args = {"poweroff", "127.0.0.1"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "127.0.0.1"},
     .afterOut = "",
     .afterErr = kTimeout,
     .afterExit = 127},
    {.name = "poweroff_absent_console",
     .state = kInvocationWorld,
     .args = {"poweroff", "127.0.0.9"},
     .env = {},
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "poweroff_needs_address",
     .state = kInvocationWorld,
     .args = {"poweroff", "hdd1:"},
     .env = {},
     .out = "",
     .err = kUsage + "poweroff: unrecognized command.\n",
     .exit = 100},
    {.name = "initialize_formats_disk",
     .state = kInvocationWorld,
     .args = {"initialize", "hdd2:"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd2:"},
     .afterOut = kTocHeader + "total 152625MB, used 0MB, available 152625MB\n"},
    {.name = "initialize_empties_disk",
     .state = kInvocationWorld,
     .args = {"initialize", "hdd1:"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + "total 152625MB, used 0MB, available 152625MB\n"},
    // usage
    {.name = "no_command",
     .state = kInvocationWorld,
     .args = {},
     .env = {},
     .out = "",
     .err = kUsage,
     .exit = 100},
    {.name = "unknown_command",
     .state = kInvocationWorld,
     .args = {"format", "hdd1:"},
     .env = {},
     .out = "",
     .err = kUsage + "format: unrecognized command.\n",
     .exit = 100},
    {.name = "query_with_argument",
     .state = kInvocationWorld,
     .args = {"query", "hdd1:"},
     .env = {},
     .out = "",
     .err = kUsage + "query: unrecognized command.\n",
     .exit = 100},
    {.name = "toc_without_target",
     .state = kInvocationWorld,
     .args = {"hdl_toc"},
     .env = {},
     .out = "",
     .err = kUsage + "hdl_toc: unrecognized command.\n",
     .exit = 100},
    // injected faults
    {.name = "fault_fail_at_percent",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = knob("HDL_DUMP_SIM_FAULT_INJECT_DVD", "mode=fail at=40 error=connreset"),
     .out = "  0%\r" + rec(" 20%", "4 sec") + rec(" 40%", "3 sec"),
     .err = "00000068 (104): Connection reset by peer\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kHdd1Toc},
    {.name = "fault_fail_between_records",
     .state = kInvocationWorld,
     .args = {"extract", "127.0.0.1", "Small Game", "e.iso"},
     .env = knob("HDL_DUMP_SIM_FAULT_EXTRACT", "mode=fail at=50 error=connreset"),
     .out = "  0%\r" + rec(" 20%", "4 sec") + rec(" 40%", "3 sec") + rec(" 60%", "2 sec"),
     .err = "00000068 (104): Connection reset by peer\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"cdvd_info", "e.iso"},
     .afterOut = "",
     .afterErr = kNoEnt,
     .afterExit = 1},
    {.name = "fault_connreset_windows",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = {{"HDL_DUMP_SIM_FAULT", "mode=fail at=0 error=connreset"},
             {"HDL_DUMP_SIM_WORDING", "windows"}},
     .out = "  0%\r",
     .err = "00002746 (10054): An existing connection was forcibly closed by the remote host.\n",
     .exit = 1},
    {.name = "fault_disk_full_removes_image",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "out.iso"},
     .env = knob("HDL_DUMP_SIM_FAULT_DUMP", "mode=fail at=60 error=diskfull"),
     .out = "  0%\r" + rec(" 20%", "4 sec") + rec(" 40%", "3 sec") + rec(" 60%", "2 sec"),
     .err = "0000001c (28): No space left on device\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"cdvd_info", "out.iso"},
     .afterOut = "",
     .afterErr = kNoEnt,
     .afterExit = 1},
    {.name = "fault_disk_full_windows",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "out.iso"},
     .env = {{"HDL_DUMP_SIM_FAULT_DUMP", "mode=fail at=0 error=diskfull"},
             {"HDL_DUMP_SIM_WORDING", "windows"}},
     .out = "  0%\r",
     .err = "00000070 (112): There is not enough space on the disk.\n",
     .exit = 1},
    {.name = "fault_after_last_record",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = knob("HDL_DUMP_SIM_FAULT_INJECT_DVD", "mode=fail at=100 error=exists"),
     .out = k100Mb,
     .err = "00000011 (17): File exists\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kHdd1Toc},
    {.name = "fault_fail_at_once_in_transfer",
     .state = kInvocationWorld,
     .args = {"dump", "cd0:", "out.iso"},
     .env = knob("HDL_DUMP_SIM_FAULT_DUMP", "mode=fail error=notready"),
     .out = "",
     .err = kNoMedium,
     .exit = 1,
     .crashes = false,
     .afterArgs = {"cdvd_info", "out.iso"},
     .afterOut = "",
     .afterErr = kNoEnt,
     .afterExit = 1},
    {.name = "fault_percent_ignored_outside_transfer",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT_QUERY", "mode=fail at=50 error=invalid"),
     .out = "",
     .err = kInvalid,
     .exit = 1},
    {.name = "fault_literal_message",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd1:"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=fail message=\"hdd1: something odd.\" exit=42"),
     .out = "",
     .err = "hdd1: something odd.\n",
     .exit = 42},
    {.name = "fault_named_timeout_exit",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "127.0.0.1"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=fail error=timeout"),
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "fault_unsupported",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=fail error=unsupported"),
     .out = "",
     .err = "Input or output is unsupported.\n",
     .exit = 1},
    {.name = "fault_command_beats_every_command",
     .state = kInvocationWorld,
     .args = {"hdl_toc", "hdd1:"},
     .env = {{"HDL_DUMP_SIM_FAULT", "mode=fail message=general"},
             {"HDL_DUMP_SIM_FAULT_HDL_TOC", "mode=fail message=specific"}},
     .out = "",
     .err = "specific\n",
     .exit = 1},
    {.name = "fault_other_command_untouched",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT_HDL_TOC", "mode=fail message=specific"),
     .out = kQuery,
     .err = ""},
    {.name = "fault_from_state_file",
     .state = "fault hdl_toc mode=fail message=\"from state\"\ndisk hdd1:\n",
     .args = {"hdl_toc", "hdd1:"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=fail message=general"),
     .out = "",
     .err = "from state\n",
     .exit = 1},
    {.name = "fault_env_beats_state_file",
     .state = "fault hdl_toc mode=fail message=\"from state\"\ndisk hdd1:\n",
     .args = {"hdl_toc", "hdd1:"},
     .env = knob("HDL_DUMP_SIM_FAULT_HDL_TOC", "mode=fail message=env"),
     .out = "",
     .err = "env\n",
     .exit = 1},
    {.name = "fault_every_command_in_state_file",
     .state = "fault * mode=fail message=all\ndisk hdd1:\n",
     .args = {"delete", "hdd1:", "X"},
     .env = {},
     .out = "",
     .err = "all\n",
     .exit = 1},
    {.name = "fault_counted_runs",
     .state = "fault hdl_toc mode=fail message=once times=1\ndisk hdd1:\n",
     .args = {"hdl_toc", "hdd1:"},
     .env = {},
     .out = "",
     .err = "once\n",
     .exit = 1,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + "total 476928MB, used 0MB, available 476928MB\n"},
    {.name = "fault_silent",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=silent"),
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kHdd1Toc},
    {.name = "fault_silent_exit_code",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=silent exit=3"),
     .out = "",
     .err = "",
     .exit = 3},
    {.name = "fault_normal_exit_code",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=normal exit=4"),
     .out = kQuery,
     .err = "",
     .exit = 4},
    {.name = "fault_crash_abort",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=crash"),
     .out = "",
     .err = "",
     .exit = -1,
     .crashes = true},
    {.name = "fault_crash_segv_mid_transfer",
     .state = kInvocationWorld,
     .args = {"inject_dvd", "hdd1:", "X", "cd0:"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=crash signal=segv at=20"),
     .out = "  0%\r" + rec(" 20%", "4 sec"),
     .err = "",
     .exit = -1,
     .crashes = true,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kHdd1Toc},
    {.name = "fault_close_output",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT", "mode=closeout ms=20 exit=6"),
     .out = "",
     .err = "",
     .exit = 6},
    {.name = "fault_with_delay_runs_normally",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT", "delay_ms=10"),
     .out = kQuery,
     .err = ""},
    // mistakes in a world or a knob fail loudly
    {.name = "bad_fault",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_FAULT_QUERY", "mode=explode"),
     .out = "",
     .err = "hdl_dump_sim: HDL_DUMP_SIM_FAULT_QUERY: fault: bad value for mode: \"explode\"\n",
     .exit = 2},
    {.name = "bad_state_line",
     .state = "disk hdd1:\ndisk hdd2: colour=blue\n",
     .args = {"query"},
     .env = {},
     .out = "",
     .err = "hdl_dump_sim: %S: line 2: unknown key \"colour\"\n",
     .exit = 2},
    {.name = "game_on_undefined_disk",
     .state = "game hdd4: X size_kb=1\n",
     .args = {"query"},
     .env = {},
     .out = "",
     .err = "hdl_dump_sim: %S: line 1: no console or disk \"hdd4:\"\n",
     .exit = 2},
    {.name = "bad_knob",
     .state = kInvocationWorld,
     .args = {"query"},
     .env = knob("HDL_DUMP_SIM_SPEED", "fast"),
     .out = "",
     .err = "hdl_dump_sim: bad value for speed: \"fast\"\n",
     .exit = 2},
    {.name = "unknown_setting",
     .state = "set colour=blue\n",
     .args = {"query"},
     .env = {},
     .out = "",
     .err = "hdl_dump_sim: unknown setting \"colour\"\n",
     .exit = 2},
    // The commands of every build, with the Windows build's names.
    {.name = "cdvd_info2_drive",
     .state = kInvocationWorld,
     .args = {"cdvd_info2", "cd0:"},
     .env = {},
     .out = "DVD 102400KB \"FFX\" \"SLUS_203.12\" \n",
     .err = ""},
    {.name = "cdvd_info2_image",
     .state = kInvocationWorld,
     .args = {"cdvd_info2", "game.iso"},
     .env = {},
     .out = "? 102400KB \"GAME VOL\" \"SLUS_209.46\" \n",
     .err = ""},
    {.name = "cdvd_info2_no_disc",
     .state = kInvocationWorld,
     .args = {"cdvd_info2", "cd1:"},
     .env = {},
     .out = "",
     .err = kNoMedium,
     .exit = 1},
    {.name = "cdvd_info2_unknown_drive",
     .state = kInvocationWorld,
     .args = {"cdvd_info2", "cd7:"},
     .env = {},
     .out = "",
     .err = kNoEnt,
     .exit = 1},
    {.name = "copy_hdd_to_disk",
     .state = kInvocationWorld,
     .args = {"copy_hdd", "127.0.0.1", "hdd1:", "nny"},
     .env = knob("HDL_DUMP_SIM_SPEED", "1000"),
     .out = "100dMB in 1 game(s) remaining...\n" + barePercentages() +
            "  Small Game copied.         \n",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + kGt4Line +
                 "CD   102400KB               8 *m1 SLPS_250.01  Small Game\n"
                 "total 152625MB, used 6936MB, available 145689MB\n"},
    {.name = "copy_hdd_unformatted_target",
     .state = kInvocationWorld,
     .args = {"copy_hdd", "hdd3:", "hdd2:"},
     .env = {},
     .out = "",
     .err = "hdd2: not a PlayStation 2 HDD.\n",
     .exit = 101},
    {.name = "copy_hdd_console_off",
     .state = kInvocationWorld,
     .args = {"copy_hdd", "hdd3:", "127.0.0.2"},
     .env = knob("HDL_DUMP_SIM_TIMEOUT_MS", "1"),
     .out = "",
     .err = kTimeout,
     .exit = 127},
    {.name = "modify_renames",
     .state = kInvocationWorld,
     .args = {"modify", "hdd1:", "Gran Turismo 4", "GT4"},
     .env = {},
     .out = "",
     .err = "",
     .exit = 0,
     .crashes = false,
     .afterArgs = {"hdl_toc", "hdd1:"},
     .afterOut = kTocHeader + "DVD 7000000KB               3 *m2 SCUS_973.28  GT4\n" +
                 "total 152625MB, used 6836MB, available 145789MB\n"},
    {.name = "modify_unknown_game",
     .state = kInvocationWorld,
     .args = {"modify", "hdd1:", "Nope", "+1"},
     .env = {},
     .out = "",
     .err = "hdd1: partition not found: \"Nope\".\n",
     .exit = 103},
};

// gtest builds a new fixture object for each row, so every case starts in an empty temporary
// folder and cannot see files or state left by another. The order inside a case matters: first the
// images, then the state file, then the command under test, and last the optional second command,
// which reads whatever the first left in the folder.
class SimInvocation : public testing::TestWithParam<Row> {
protected:
    // Small real images for the commands that read them, made only for the rows that name them.
    void MakeImagesNamedBy(const Row& row) {
        // All the places where a row can mention a file, joined into one text to search: both
        // command lines and the state. The spaces keep the last word of one part from running into
        // the first word of the next and forming a name by accident. A row without a state
        // contributes an empty text, because the null pointer is replaced before the conversion.
        const QString named = row.args.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                              row.afterArgs.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                              QString::fromUtf8(row.state ? row.state : "");
        // Each entry is a full command line: the switch, the target path, the startup, the volume
        // name and the size in KB. The values reappear in the table's expected texts. game.iso is
        // 102400 KB, or 100 MB, so injecting it at the default speed prints the same records as
        // the disc in cd0. plain.iso has an empty startup, which is why reading it must end with
        // "not a Playstation CD-ROM/DVD-ROM" and exit code 112.
        const QStringList images[] = {
            {"--sim-make-iso", world.path("game.iso"), "SLUS_209.46", "GAME VOL", "102400"},
            {"--sim-make-iso", world.path("dual.iso"), "SLUS_212.00", "BIGDISC", "8388608"},
            {"--sim-make-iso", world.path("plain.iso"), "", "PLAIN", "2048"},
        };
        // A row may need more than one image, so the loop looks at all three instead of stopping
        // at the first match.
        for (const QStringList& args : images) {
            // Position 1 holds an absolute path, while rows use bare names, so only the file name
            // is looked up. The match is by substring: a longer name that contained "game.iso"
            // would also cause that image to be made. Names meant to be absent, such as
            // missing.iso, or to be created by the command, such as out.iso, must therefore not
            // contain one of the three.
            if (!named.contains(QFileInfo(args.at(1)).fileName())) {
                // Skipping is more than a saving of time: the folder then holds only the images
                // that the row mentions.
                continue;
            }
            // Runs before the row's state file exists and without the row's environment. A fault,
            // a counted fault or a deliberate mistake in the world thus cannot hit this helper run
            // or be used up by it.
            const SimResult made = world.run(args);
            // A fatal assertion leaves only this helper, not the test that called it, so the
            // caller has to check for it. The tool's stderr is added to the failure because the
            // exit code alone would not say why the image could not be made.
            ASSERT_EQ(made.exitCode, 0) << made.err;
        }
        // The file is written directly, since it must not be an image at all. The same name serves
        // two purposes: cdvd_info must reject it, while inject_cd must accept it once a startup is
        // given on the command line.
        if (named.contains(QLatin1String("junk.bin"))) {
            // 3000 bytes are not a whole number of KB, so the row that injects the file also pins
            // rounding: 3000 / 1024 is about 2.93 and is listed as 3KB. Together with the 922624
            // KB already on hdd3 that is just over 901 MB, shown as 902 used and 98 available.
            world.writeFile("junk.bin", QByteArray(3000, 'x'));
        }
    }

    // Fills in the state file's path, which is known only once the temporary folder exists and so
    // cannot be written in the table. The text is taken by value, so the row itself stays
    // unchanged. A text without the mark comes back as it was.
    std::string expand(std::string text) const {
        // Comes from the same function that sets the path in the tool's environment, so the two
        // spellings agree and the messages can be compared exactly.
        const std::string state = world.statePath().toStdString();
        // Each pass searches from the start again and removes one mark, so the loop handles
        // several in one text. It ends because the inserted path is not expected to contain the
        // mark itself.
        for (auto at = text.find("%S"); at != std::string::npos; at = text.find("%S")) {
            text.replace(at, 2, state);
        }
        // What is returned is the edited copy, ready for a plain string comparison with the
        // captured output.
        return text;
    }

    // Default construction selects the Windows build, which the rows rely on for query, delete and
    // disk names such as hdd1:. The folder belongs to this member and is removed when the fixture
    // is destroyed at the end of the case.
    SimWorld world;
};

// Runs one row from preparation to the second command. The comparisons do not stop at the first
// mismatch, so a single failure report can show wrong output, wrong errors and a wrong exit code
// side by side.
TEST_P(SimInvocation, PrintsExactlyAndExits) {
    // A reference is enough, because gtest keeps the parameter alive for as long as the test runs.
    const Row& row = GetParam();
    // Stops here if an image could not be made. Without this wrapper the assertion inside the
    // helper would only return from the helper, and the test would go on to report misleading "No
    // such file" mismatches.
    ASSERT_NO_FATAL_FAILURE(MakeImagesNamedBy(row));
    // Writing nothing for nullptr is a case of its own: query must then describe an empty world,
    // with both headings and no entries, and exit with 0.
    if (row.state != nullptr) {
        world.writeState(row.state);
    }
    // Waits until the process has ended, so its output is complete and its changes to the folder
    // are finished before anything is compared or a second command starts.
    const SimResult result = world.run(row.args, row.env);
    // Only the row's text is expanded. The captured output is left alone, so a mark printed
    // literally by the tool would be noticed as a difference.
    EXPECT_EQ(result.out, expand(row.out));
    EXPECT_EQ(result.err, expand(row.err));
    // Checked in both directions: an unexpected crash fails an ordinary row, and a crash row fails
    // if the tool exits normally.
    EXPECT_EQ(result.crashed, row.crashes);
    // After a crash the process has no exit code of its own, and the harness fills in -1, so
    // comparing it would add nothing to the check above.
    if (!row.crashes) {
        EXPECT_EQ(result.exitCode, row.exit);
    }
    // An empty list means that the row has no second command. A second run without any arguments
    // therefore cannot be expressed.
    if (!row.afterArgs.isEmpty()) {
        // Uses the same folder but not the row's environment, so knobs and faults set there are
        // gone and the answer shows only what the first command left behind. In the counted-fault
        // row the fault sits in the state file with times=1: the first listing fails with "once",
        // and this one must succeed, which shows that the count survived between two processes.
        const SimResult after = world.run(row.afterArgs);
        // The added text names the second command, since both runs compare similar strings and the
        // failure would otherwise not say which of them went wrong.
        EXPECT_EQ(after.out, row.afterOut) << "after: " << row.afterArgs.join(' ').toStdString();
        // For an image that a failed dump or extract must not leave behind, this is where the
        // proof lies: cdvd_info on its name has to answer "No such file or directory".
        EXPECT_EQ(after.err, row.afterErr) << "after: " << row.afterArgs.join(' ').toStdString();
        // Always compared, with 0 as the default, so a row that expects the second command to fail
        // has to state its code.
        EXPECT_EQ(after.exitCode, row.afterExit);
    }
}

// Turns every row into a test of its own, so one can be run or fail without the others. ValuesIn
// takes the whole array, and a new row needs no registration beyond its entry in the table. The
// last argument supplies the test names; gtest requires them to be unique in the suite and limited
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, SimInvocation, testing::ValuesIn(kRows),
                         CaseName());

} // namespace
} // namespace simtest
