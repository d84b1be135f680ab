/*
 * Checks, from tables and without a window or a started tool, the text side of a job: how a job
 * row becomes a command line and how the tool's words are read back. Commands are compared both as
 * text and after SplitCommandLine, because the text is what gets built while the split arguments
 * are what the tool should see. Further tables cover the DMA word, which shares the Flags cell
 * with the flags, the letters that pick one game for copy_hdd, the result read from that command's
 * output, and the default DMA mode read from the tool's settings text. The helpers install(),
 * dump() and copy() fill the rows, and each table feeds one parameterized test.
 */
#include "jobs/InstallDma.h"
#include "jobs/JobCommands.h"
#include "tool/CommandLine.h"
#include "support/CaseName.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Picks the function under test. The copies need two values, since "Copy to PC" becomes an extract
// command while "Copy to PS2" and "Copy to HDD" become copy_hdd, which needs selection letters as
// well.
enum class Builder { Install, Dump, Copy, CopyHdd };

// Holds the same command twice: text pins down the exact quoting, argv the fields that must come
// back when that text is split. Either one alone could hide an error, such as needless quotes or a
// quote left unescaped.
struct CommandCase {
    const char* label;
    Builder builder;
    JobRow row;
    QString text;
    QStringList argv;
};

// The parameters follow the order of the tool's command, but JobRow is filled by position in the
// order of the list's columns: Result, Task, Source, Destination, Name, Startup, Type, Flags.
// Since these are all strings, two swapped values would compile and only show up as failing cases.
JobRow install(const QString& type, const QString& destination, const QString& name,
               const QString& source, const QString& startup, const QString& flags) {
    return JobRow{QStringLiteral("Pending"),
                  QStringLiteral("Install"),
                  source,
                  destination,
                  name,
                  startup,
                  type,
                  flags};
}

// The drive goes into Source and the image path into Destination; Name, Startup, Type and Flags
// stay empty, as a disc dump has none.
JobRow dump(const QString& drive, const QString& isoPath) {
    return JobRow{
        QStringLiteral("Pending"), QStringLiteral("Make ISO"), drive, isoPath, {}, {}, {}, {}};
}

// Startup, Type and Flags are filled on purpose although no expected copy command contains them,
// so a builder that let one of them through would fail.
JobRow copy(const QString& task, const QString& source, const QString& destination,
            const QString& name) {
    return JobRow{QStringLiteral("Pending"),
                  task,
                  source,
                  destination,
                  name,
                  QStringLiteral("SLUS_200.62"),
                  QStringLiteral("DVD-ROM"),
                  QStringLiteral("+1")};
}

// Must stay above the tables that use it: objects in one source file are initialized from top to
// bottom, and a table placed earlier would copy a string not yet constructed.
const QString Iso = QStringLiteral("/isos/gt4.iso");

const CommandCase Cases[] = {
    {"DvdWithStartupAndFlags",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Gran_Turismo", Iso, "SCUS_973.28", "+1+3"),
     "inject_dvd 127.0.0.5 Gran_Turismo /isos/gt4.iso SCUS_973.28 +1+3",
     {"inject_dvd", "127.0.0.5", "Gran_Turismo", Iso, "SCUS_973.28", "+1+3"}},
    {"CdRomIsInjectCd",
     Builder::Install,
     install("CD-ROM", "hdd1:", "Game", "cd0:", "SLES_500.01", "+2"),
     "inject_cd hdd1: Game cd0: SLES_500.01 +2",
     {"inject_cd", "hdd1:", "Game", "cd0:", "SLES_500.01", "+2"}},
    {"LowerCaseDvdIsInjectCd",
     Builder::Install,
     install("dvd-rom", "hdd1:", "Game", Iso, "SLES_500.01", "+2"),
     "inject_cd hdd1: Game /isos/gt4.iso SLES_500.01 +2",
     {"inject_cd", "hdd1:", "Game", Iso, "SLES_500.01", "+2"}},
    {"DvdWithBlankIsInjectCd",
     Builder::Install,
     install("DVD-ROM ", "hdd1:", "Game", Iso, "SLES_500.01", ""),
     "inject_cd hdd1: Game /isos/gt4.iso SLES_500.01",
     {"inject_cd", "hdd1:", "Game", Iso, "SLES_500.01"}},
    {"EmptyTypeIsInjectCd",
     Builder::Install,
     install("", "hdd1:", "Game", Iso, "", ""),
     "inject_cd hdd1: Game /isos/gt4.iso",
     {"inject_cd", "hdd1:", "Game", Iso}},
    {"StartupWithoutFlagsEndsWithStartup",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "SLUS_200.62", ""),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso SLUS_200.62",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "SLUS_200.62"}},
    {"FlagsWithoutStartupFollowTheSource",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "", "+1+2+8"),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso +1+2+8",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "+1+2+8"}},
    {"StartupWithBlankIsOneArgument",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "SLUS 203.12", "+1"),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso \"SLUS 203.12\" +1",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "SLUS 203.12", "+1"}},
    {"StartupWithQuoteKeepsTheFlagsApart",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "A\"B", "+4"),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso \"A\\\"B\" +4",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "A\"B", "+4"}},
    {"StartupOfBlanksStaysOneArgument",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "   ", ""),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso \"   \"",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "   "}},
    {"StartupLookingLikeOptionsStaysOneArgument",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "--help -rf", ""),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso \"--help -rf\"",
     {"inject_dvd", "127.0.0.5", "Game", Iso, "--help -rf"}},
    {"NeitherEndsWithBareSource",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", Iso, "", ""),
     "inject_dvd 127.0.0.5 Game /isos/gt4.iso",
     {"inject_dvd", "127.0.0.5", "Game", Iso}},
    {"NeitherEndsWithQuotedSource",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Game", "/isos/My Game.iso", "", ""),
     "inject_dvd 127.0.0.5 Game \"/isos/My Game.iso\"",
     {"inject_dvd", "127.0.0.5", "Game", "/isos/My Game.iso"}},
    {"InstallNameWithBlanksQuoted",
     Builder::Install,
     install("DVD-ROM", "127.0.0.5", "Gran Turismo 4", Iso, "SCUS_973.28", ""),
     "inject_dvd 127.0.0.5 \"Gran Turismo 4\" /isos/gt4.iso SCUS_973.28",
     {"inject_dvd", "127.0.0.5", "Gran Turismo 4", Iso, "SCUS_973.28"}},
    {"InstallNameWithDoubleQuote",
     Builder::Install,
     install("CD-ROM", "hdd1:", "Say \"Hi\"", Iso, "", "+5"),
     "inject_cd hdd1: \"Say \\\"Hi\\\"\" /isos/gt4.iso +5",
     {"inject_cd", "hdd1:", "Say \"Hi\"", Iso, "+5"}},
    {"ChosenDmaIsAWordOfItsOwn",
     Builder::Install,
     install("DVD-ROM", "/dev/sdb", "Game", Iso, "SLUS_200.62", "+1+3 *u2"),
     "inject_dvd /dev/sdb Game /isos/gt4.iso SLUS_200.62 +1+3 *u2",
     {"inject_dvd", "/dev/sdb", "Game", Iso, "SLUS_200.62", "+1+3", "*u2"}},
    {"DmaWithoutStartupOrFlags",
     Builder::Install,
     install("DVD-ROM", "/dev/sdb", "Game", Iso, "", "*m1"),
     "inject_dvd /dev/sdb Game /isos/gt4.iso *m1",
     {"inject_dvd", "/dev/sdb", "Game", Iso, "*m1"}},

    {"DumpBare",
     Builder::Dump,
     dump("cd0:", "/home/me/gt4.iso"),
     "dump cd0: /home/me/gt4.iso",
     {"dump", "cd0:", "/home/me/gt4.iso"}},
    {"DumpPathWithBlanks",
     Builder::Dump,
     dump("cd0:", "/home/me/My Games/gt4.iso"),
     "dump cd0: \"/home/me/My Games/gt4.iso\"",
     {"dump", "cd0:", "/home/me/My Games/gt4.iso"}},
    {"DumpFolderEndingInBackslash",
     Builder::Dump,
     dump("cd0:", "C:\\My Isos\\"),
     "dump cd0: \"C:\\My Isos\\\\\"",
     {"dump", "cd0:", "C:\\My Isos\\"}},
    {"DumpWithoutPathHasNoTrailingBlank",
     Builder::Dump,
     dump("cd0:", ""),
     "dump cd0:",
     {"dump", "cd0:"}},

    {"CopyToPc",
     Builder::Copy,
     copy("Copy to PC", "127.0.0.5", "/home/me/gt4.iso", "Game"),
     "extract 127.0.0.5 Game /home/me/gt4.iso",
     {"extract", "127.0.0.5", "Game", "/home/me/gt4.iso"}},
    {"CopyToPcNameWithBlanks",
     Builder::Copy,
     copy("Copy to PC", "/dev/sdb", "/home/me/My Games/gt4.iso", "Gran Turismo 4"),
     "extract /dev/sdb \"Gran Turismo 4\" \"/home/me/My Games/gt4.iso\"",
     {"extract", "/dev/sdb", "Gran Turismo 4", "/home/me/My Games/gt4.iso"}},
    {"CopyToPs2",
     Builder::CopyHdd,
     copy("Copy to PS2", "127.0.0.5", "127.0.0.6", "Game"),
     "copy_hdd 127.0.0.5 127.0.0.6 nyn",
     {"copy_hdd", "127.0.0.5", "127.0.0.6", "nyn"}},
    {"CopyToPs2DestinationKeepsItsBlanks",
     Builder::CopyHdd,
     copy("Copy to PS2", "127.0.0.5", " 127.0.0.6 ", "Game"),
     "copy_hdd 127.0.0.5 \" 127.0.0.6 \" nyn",
     {"copy_hdd", "127.0.0.5", " 127.0.0.6 ", "nyn"}},
    {"CopyToHdd",
     Builder::CopyHdd,
     copy("Copy to HDD", "/dev/sdb", "/dev/loop3", "Gran Turismo 4"),
     "copy_hdd /dev/sdb /dev/loop3 nyn",
     {"copy_hdd", "/dev/sdb", "/dev/loop3", "nyn"}},
};

class JobCommandsTest : public testing::TestWithParam<CommandCase> {};

TEST_P(JobCommandsTest, BuildsExactArgumentsThatSplitIntoTheFields) {
    const CommandCase& c = GetParam();
    // Stays empty if a new Builder value gets no case below, and the comparison with the expected
    // text then fails.
    QString text;
    switch (c.builder) {
    case Builder::Install:
        text = BuildInstallCommand(c.row);
        break;
    case Builder::Dump:
        text = BuildDumpCommand(c.row);
        break;
    case Builder::Copy:
        text = BuildCopyCommand(c.row);
        break;
    case Builder::CopyHdd:
        // The letters come from the caller and not from the row. That is why the game's name is
        // absent from the expected copy_hdd commands: "nyn" alone says that the second of three
        // games is meant.
        text = BuildCopyHddCommand(c.row, QStringLiteral("nyn"));
        break;
    }
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(text.toStdString(), c.text.toStdString());
    // Splits the text that was really built, not the expected one, so the quoting and the splitter
    // are checked against each other.
    EXPECT_EQ(SplitCommandLine(text), c.argv) << text.toStdString();
}

// The last argument produces the case names. Googletest wants them unique and made of letters,
// digits and underscores, which a new label should respect.
INSTANTIATE_TEST_SUITE_P(Rows, JobCommandsTest, testing::ValuesIn(Cases),
                         CaseName());

// What the install's DMA word is in each generation: (tool options, Flags cell) -> last words.
struct DmaCase {
    const char* label;
    // As the rows below show, the first value decides whether a DMA word may be passed at all, the
    // second whether the default is passed when the cell names no mode, and the third is that
    // default.
    InstallOptions options;
    QString flagsCell;
    QStringList tail; // the argv after the source and startup
};

// A mode chosen in the cell beats the default: "+2 *u1" with default *m2 ends in "+2", "*u1". With
// the first option false even a chosen mode is dropped, so "+3 *u2" leaves only "+3", while the
// flags still go through.
const DmaCase DmaCases[] = {
    {"CurrentToolDefaultPassesNone", {true, false, "*u4"}, "", {}},
    {"CurrentChosenModePassed", {true, false, "*u4"}, "*u2", {"*u2"}},
    {"Build2013ToolDefaultPassesDefault", {true, true, "*u4"}, "+1", {"+1", "*u4"}},
    {"Build2013ConfDefault", {true, true, "*m2"}, "", {"*m2"}},
    {"Build2013ChosenModeWins", {true, true, "*m2"}, "+2 *u1", {"+2", "*u1"}},
    {"OldNeverPassesDma", {false, false, "*u4"}, "+3 *u2", {"+3"}},
};

class InstallDmaTest : public testing::TestWithParam<DmaCase> {};

TEST_P(InstallDmaTest, DmaWordFollowsTheTool) {
    const DmaCase& c = GetParam();
    const JobRow row = install(QStringLiteral("DVD-ROM"), QStringLiteral("/dev/sdb"),
                               QStringLiteral("Game"), Iso, QStringLiteral("SLUS_200.62"),
                               c.flagsCell);
    // The same in each case, so a failure can only come from the words after the startup or from a
    // change to the common part.
    QStringList expected{"inject_dvd", "/dev/sdb", "Game", Iso, "SLUS_200.62"};
    expected << c.tail;
    // Here the options are passed explicitly. The command table above calls the builder without
    // them, and its rows show that a DMA word then appears only when the cell holds one.
    EXPECT_EQ(SplitCommandLine(BuildInstallCommand(row, c.options)), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InstallDmaTest, testing::ValuesIn(DmaCases),
                         CaseName());

struct SelectionCase {
    const char* label;
    QStringList titles;
    QString title;
    // Empty when the title is not on the source. That is different from a string of only "n",
    // which would still be a valid-looking selection that copies nothing.
    std::optional<QString> letters;
};

// One letter per title in list order, with a single "y": "Ico" among FFX, Ico, Okami gives "nyn".
// Of two equal titles only the first is picked, so the copy does not take both. The match is
// exact, so "ffx" does not stand for "FFX".
const SelectionCase SelectionCases[] = {
    {"First", {"FFX", "Ico", "Okami"}, "FFX", QString("ynn")},
    {"Middle", {"FFX", "Ico", "Okami"}, "Ico", QString("nyn")},
    {"Last", {"FFX", "Ico", "Okami"}, "Okami", QString("nny")},
    {"OnlyGame", {"FFX"}, "FFX", QString("y")},
    {"SameTitleTwiceTakesTheFirst", {"FFX", "FFX"}, "FFX", QString("yn")},
    {"CaseMatters", {"ffx", "FFX"}, "FFX", QString("ny")},
    {"GoneFromTheSource", {"FFX", "Ico"}, "Okami", std::nullopt},
    {"EmptySource", {}, "FFX", std::nullopt},
    {"AccentedTitleMatches", {QString::fromUtf8("Jos\xc3\xa9"), "Ico"},
     QString::fromUtf8("Jos\xc3\xa9"), QString("yn")},
};

class CopySelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(CopySelectionTest, OneLetterPerGame) {
    const SelectionCase& c = GetParam();
    // Compares the optionals as a whole, so a missing selection and an empty string count as
    // different.
    EXPECT_EQ(CopySelection(c.titles, c.title), c.letters);
}

INSTANTIATE_TEST_SUITE_P(Rows, CopySelectionTest, testing::ValuesIn(SelectionCases),
                         CaseName());

struct CopyOutcomeCase {
    const char* label;
    QString output;
    // Empty when the output does not settle what became of the game; the caller then has to decide
    // by other means.
    std::optional<QString> result;
};

// Progress is redrawn with carriage returns, so "Game One copied." follows "100%\r" within one
// newline-ended line, padded with blanks. It must be found there, yet the name has to match whole:
// "Big Game One copied." is another game and gives no result. Progress up to 100% without the
// copied line proves nothing either.
const CopyOutcomeCase CopyOutcomeCases[] = {
    {"Copied",
     "4608dMB in 1 game(s) remaining...\n  0%\r 50%\r100%\r  Game One copied.         \n",
     QString("Complete")},
    {"Skipped", " ...skipping Game One\n", QString("Skipped (already on the target)")},
    {"NothingToDo", "Nothing to do.\n", QString("Error (game not found on the source)")},
    {"AnotherGameCopied", "  Game Two copied.\n", std::nullopt},
    {"NameIsOnlyPartOfTheLine", "  Big Game One copied.\n", std::nullopt},
    {"ProgressWithoutCopiedLine", "  0%\r 50%\r100%\r", std::nullopt},
};

class CopyHddOutcomeTest : public testing::TestWithParam<CopyOutcomeCase> {};

TEST_P(CopyHddOutcomeTest, ReadsWhatTheToolSaid) {
    const CopyOutcomeCase& c = GetParam();
    // The game asked about is the same in all cases; only the output changes.
    EXPECT_EQ(CopyHddOutcome(c.output, QStringLiteral("Game One")), c.result);
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyHddOutcomeTest, testing::ValuesIn(CopyOutcomeCases),
                         CaseName());

// The cell joins flags and DMA mode with one blank, and only when both are present, so neither
// part alone brings a stray blank. FlagsOfCell and DmaOfCell take it apart again: "+1+3 *u2" gives
// "+1+3" and "*u2", and a cell without a mode gives an empty DMA string.
TEST(FlagsCell, KeepsFlagsAndDmaApartAndTogether) {
    EXPECT_EQ(FlagsCell(QStringLiteral("+1+3"), QStringLiteral("*u2")), QStringLiteral("+1+3 *u2"));
    EXPECT_EQ(FlagsCell(QString(), QStringLiteral("*u2")), QStringLiteral("*u2"));
    EXPECT_EQ(FlagsCell(QStringLiteral("+8"), QString()), QStringLiteral("+8"));
    EXPECT_EQ(FlagsOfCell(QStringLiteral("+1+3 *u2")), QStringLiteral("+1+3"));
    EXPECT_EQ(DmaOfCell(QStringLiteral("+1+3 *u2")), QStringLiteral("*u2"));
    EXPECT_EQ(DmaOfCell(QStringLiteral("+1+3")), QString());
}

} // namespace

namespace {

// The text is given as raw bytes, as read from a file, so line ends such as "\r\n" reach the
// reader unchanged. The rows show that quotes are optional around key and value, that blanks
// around both are dropped, and that a later line replaces an earlier one: *u1 followed by *u3
// gives *u3.
struct ConfCase {
    const char* label;
    QByteArray text;
    QString dma;
};

// default_dma read as the tool reads its file; anything it would not take gives *u4.
const ConfCase ConfCases[] = {
    {"Missing", "\"last_ip\" = \"127.0.0.1\"\n", "*u4"},
    {"Quoted", "\"default_dma\" = \"*u2\"\n", "*u2"},
    {"Unquoted", "default_dma=*m1\n", "*m1"},
    {"LeadingBlanksAndCrLf", "   \"default_dma\"   =   \"*u0\"\r\n", "*u0"},
    {"LastLineWins", "\"default_dma\" = \"*u1\"\n\"default_dma\" = \"*u3\"\n", "*u3"},
    {"KeyCaseMatters", "\"Default_DMA\" = \"*u1\"\n", "*u4"},
    {"InvalidMode", "\"default_dma\" = \"*u9\"\n", "*u4"},
    {"EmptyValue", "\"default_dma\" = \"\"\n", "*u4"},
    {"UnquotedValueTrimmed", "default_dma =  *m2  \n", "*m2"},
    // The tool takes no key from a line with more than blanks between the key and "=".
    {"WordBeforeEquals", "\"default_dma\" x = \"*u1\"\n", "*u4"},
};

class DefaultDmaTest : public testing::TestWithParam<ConfCase> {};

TEST_P(DefaultDmaTest, ReadsTheToolsDefault) {
    // The text is passed in directly, so no settings file on the machine can influence the result.
    EXPECT_EQ(DefaultDmaFromConf(GetParam().text), GetParam().dma);
}

INSTANTIATE_TEST_SUITE_P(Rows, DefaultDmaTest, testing::ValuesIn(ConfCases),
                         CaseName());

} // namespace
