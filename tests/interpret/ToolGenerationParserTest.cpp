/*
 * Checks how the usage and help texts of hdl_dump are turned into a generation and a set of
 * capability flags, and how terminal escapes are removed from such text. ParseToolGeneration gets
 * both texts raw, with escapes and either kind of line end still in them. The sample texts differ
 * in which commands they list and in how inject_dvd takes its DMA argument. The escape remover is
 * then tested alone.
 */
#include "interpret/AnsiEscapes.h"
#include "interpret/ToolGenerationParser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

// Shapes of the three generations' usage and "inject_dvd" help (wording shortened).
const QString kCurrentUsage = QStringLiteral(
    "\x1b[1mhdl_dump-0.9.2 #7be7e97\x1b[0m\n"
    "Usage: hdl_dump command arguments\n"
    "  \x1b[1mdump\x1b[0m device file           - dumps a disc\n"
    "  \x1b[1mhdl_toc\x1b[0m device [--csv]    - lists the games, to delete use a PC\n"
    "  \x1b[1minject_dvd\x1b[0m target name source [startup] [+flags] [*dma]\n"
    "  \x1b[1mmodify_header\x1b[0m device game\n"
    "  \x1b[1mcopy_hdd\x1b[0m src dst [yn...]\n");
// The brackets around *dma make it optional, so DMA is accepted but not required.
const QString kCurrentHelp = QStringLiteral(
    "\x1b[1mUsage:\x1b[0m\tinject_dvd target name source [startup] [+flags] [*dma] "
    "[@slice_index] [-hide]\n");
// The version number is 0.9.2 as in the current text, so the number alone cannot tell the two
// apart. The star before a name is not part of it. *initialize is listed here, yet
// initializeFormats is expected to be false, so finding that command is not enough to set the
// flag.
const QString k2013Usage = QStringLiteral(
    "hdl_dump-0.9.2 (2013)\n"
    "Usage: hdl_dump command arguments\n"
    "Where command is one of:\n"
    "  dump, compare_iin, toc, hdl_toc, info, extract, *inject_cd, *inject_dvd,\n"
    "  *install, cdvd_info, cdvd_info2, poweroff, backup_toc, *restore_toc, diag,\n"
    "  *modify, *copy_hdd, map, *zero, cutout, *initialize, *modify_header\n");
// Here dma stands without brackets, which makes it required; the other arguments in brackets stay
// optional.
const QString k2013Help = QStringLiteral(
    "Usage:\tinject_dvd target name source [startup] [flags] dma [@slice_index]\n");
// This list has *delete but no *modify_header, and its help does not mention DMA, so both DMA
// flags are false. Among the cases below, this generation alone needs install files.
const QString kOldUsage = QStringLiteral(
    "hdl_dump-0.9.1 (2009)\n"
    "Usage: hdl_dump command arguments\n"
    "Where command is one of:\n"
    "  dump, compare_iin, toc, hdl_toc, *delete, info, extract, *inject_cd,\n"
    "  *inject_dvd, *install, cdvd_info, cdvd_info2, poweroff, *initialize\n");
const QString kOldHelp =
    QStringLiteral("Usage:\tinject_dvd target name source [startup] [flags] [@slice_index]\n");

struct GenerationCase {
    std::string name;
    QString usage;
    QString help;
    ToolBuild generation;
    bool hasDelete;
    bool initializeFormats;
    bool dmaAccepted;
    bool dmaRequired;
    bool needsInstallFiles;
};

class ToolGenerationTest : public testing::TestWithParam<GenerationCase> {};

TEST_P(ToolGenerationTest, Reads) {
    const GenerationCase& c = GetParam();
    const ToolCapabilities caps = ParseToolGeneration(c.usage, c.help);
    EXPECT_EQ(caps.generation, c.generation);
    EXPECT_EQ(caps.hasDelete, c.hasDelete);
    EXPECT_EQ(caps.initializeFormats, c.initializeFormats);
    EXPECT_EQ(caps.dmaAccepted, c.dmaAccepted);
    EXPECT_EQ(caps.dmaRequired, c.dmaRequired);
    EXPECT_EQ(caps.needsInstallFiles, c.needsInstallFiles);
}

// The five flags follow the generation in the order hasDelete, initializeFormats, dmaAccepted,
// dmaRequired, needsInstallFiles. With both texts empty the result is NotFound and every flag is
// false. In the last case inject_cd and inject_dvd are joined by a bar, and its [*dma] still has
// to be found in the usage, as the help is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolGenerationTest,
    testing::Values(
        GenerationCase{"Current", kCurrentUsage, kCurrentHelp, ToolBuild::Current, false,
                       false, true, false, false},
        GenerationCase{"Build2013", k2013Usage, k2013Help, ToolBuild::Build2013, false,
                       false, true, true, false},
        GenerationCase{"Old", kOldUsage, kOldHelp, ToolBuild::Old, true, true, false, false,
                       true},
        // A tool that prints CR LF lines (the Windows build) reads alike.
        GenerationCase{"Build2013CrLf", QString(k2013Usage).replace("\n", "\r\n"),
                       QString(k2013Help).replace("\n", "\r\n"), ToolBuild::Build2013,
                       false, false, true, true, false},
        // The help went missing: the usage's own inject line still tells the DMA rule.
        GenerationCase{"CurrentWithoutHelp", kCurrentUsage, QString(), ToolBuild::Current,
                       false, false, true, false, false},
        GenerationCase{"NothingRan", QString(), QString(), ToolBuild::NotFound, false,
                       false, false, false, false},
        // A usage without a version line that lists every command (a Windows build).
        GenerationCase{"AllCommandsNoVersion",
                       "Usage: hdl_dump command arguments\nCommands:\n  query\n"
                       "  inject_cd|inject_dvd target name source [startup] [+flags] [*dma]\n"
                       "  delete target name\n  initialize target\n",
                       "", ToolBuild::Current, true, true, true, false, false}));

TEST(ToolGenerationText, NamesEachGeneration) {
    EXPECT_EQ(ToolGenerationText(ToolBuild::Current),
              QStringLiteral("hdl_dump: current build (2021 or later)"));
    EXPECT_EQ(ToolGenerationText(ToolBuild::Build2013),
              QStringLiteral("hdl_dump: 2013\u20132020 build (needs a DMA mode)"));
    EXPECT_EQ(ToolGenerationText(ToolBuild::Old),
              QStringLiteral("hdl_dump: old build (0.9.1 or earlier)"));
    EXPECT_EQ(ToolGenerationText(ToolBuild::NotFound), QStringLiteral("hdl_dump: not found"));
}

struct AnsiCase {
    std::string name;
    QString text;
    QString expected;
};

class StripAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(StripAnsiTest, Strips) {
    EXPECT_EQ(StripAnsiEscapes(GetParam().text), GetParam().expected);
}

// An escape followed by a bracket runs through its parameters up to a closing letter, so
// "\x1b[1;31;40m" and "\x1b[K" vanish whole; otherwise the escape and one more character go. A
// sequence cut off by the end of the text is dropped too. The literal "a\x1b" "cb" is in two parts
// because c and b are hex digits and would be read as part of the \x escape. Tabs, line feeds and
// carriage returns are kept, since later parsing splits on them.
INSTANTIATE_TEST_SUITE_P(
    Table, StripAnsiTest,
    testing::Values(AnsiCase{"Plain", "hdl_toc dev\n", "hdl_toc dev\n"},
                    AnsiCase{"BoldAndReset", "\x1b[1mUsage:\x1b[0m\tx", "Usage:\tx"},
                    AnsiCase{"Parameters", "a\x1b[1;31;40mb\x1b[Kc", "abc"},
                    AnsiCase{"TwoCharacterEscape", "a\x1b" "cb", "ab"},
                    AnsiCase{"LoneEscapeAtEnd", "abc\x1b", "abc"},
                    AnsiCase{"UnfinishedSequence", "ab\x1b[1", "ab"},
                    AnsiCase{"ProgressKept", " 42%, 1 sec remaining\r", " 42%, 1 sec remaining\r"}));

} // namespace
