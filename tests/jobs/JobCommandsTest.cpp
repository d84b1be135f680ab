#include "jobs/JobCommands.h"
#include "tool/CommandLine.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

enum class Builder { Install, Dump, Copy };

struct CommandCase {
    const char* label;
    Builder builder;
    JobRow row;
    QString text;
    QStringList argv;
};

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

JobRow dump(const QString& drive, const QString& isoPath) {
    return JobRow{
        QStringLiteral("Pending"), QStringLiteral("Make ISO"), drive, isoPath, {}, {}, {}, {}};
}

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
     copy("Copy to PC", "hdd1:", "/home/me/My Games/gt4.iso", "Gran Turismo 4"),
     "extract hdd1: \"Gran Turismo 4\" \"/home/me/My Games/gt4.iso\"",
     {"extract", "hdd1:", "Gran Turismo 4", "/home/me/My Games/gt4.iso"}},
    {"CopyToPs2BareName",
     Builder::Copy,
     copy("Copy to PS2", "127.0.0.5", "127.0.0.6", "Game"),
     "extract 127.0.0.5 Game 127.0.0.6:Game",
     {"extract", "127.0.0.5", "Game", "127.0.0.6:Game"}},
    {"CopyToPs2TargetIsOneQuotedWord",
     Builder::Copy,
     copy("Copy to PS2", "127.0.0.5", "127.0.0.6", "Gran Turismo 4"),
     "extract 127.0.0.5 \"Gran Turismo 4\" \"127.0.0.6:Gran Turismo 4\"",
     {"extract", "127.0.0.5", "Gran Turismo 4", "127.0.0.6:Gran Turismo 4"}},
    {"CopyToPs2DestinationKeepsItsBlanks",
     Builder::Copy,
     copy("Copy to PS2", "127.0.0.5", " 127.0.0.6 ", "Game"),
     "extract 127.0.0.5 Game \" 127.0.0.6 :Game\"",
     {"extract", "127.0.0.5", "Game", " 127.0.0.6 :Game"}},
    {"CopyToHddJoinsWithAColon",
     Builder::Copy,
     copy("Copy to HDD", "/dev/sda", "/dev/sdb", "Game"),
     "extract /dev/sda Game /dev/sdb:Game",
     {"extract", "/dev/sda", "Game", "/dev/sdb:Game"}},
    {"CopyToHddNameWithBlanks",
     Builder::Copy,
     copy("Copy to HDD", "/dev/sda", "/dev/sdb", "Gran Turismo 4"),
     "extract /dev/sda \"Gran Turismo 4\" \"/dev/sdb:Gran Turismo 4\"",
     {"extract", "/dev/sda", "Gran Turismo 4", "/dev/sdb:Gran Turismo 4"}},
    {"CopyNameWithDoubleQuote",
     Builder::Copy,
     copy("Copy to PS2", "127.0.0.5", "127.0.0.6", "Say \"Hi\""),
     "extract 127.0.0.5 \"Say \\\"Hi\\\"\" \"127.0.0.6:Say \\\"Hi\\\"\"",
     {"extract", "127.0.0.5", "Say \"Hi\"", "127.0.0.6:Say \"Hi\""}},
    {"CopyKeepsTrailingBlank",
     Builder::Copy,
     copy("Copy to PC", "127.0.0.5", "", "Game"),
     "extract 127.0.0.5 Game ",
     {"extract", "127.0.0.5", "Game"}},
};

class JobCommandsTest : public testing::TestWithParam<CommandCase> {};

TEST_P(JobCommandsTest, BuildsExactArgumentsThatSplitIntoTheFields) {
    const CommandCase& c = GetParam();
    QString text;
    switch (c.builder) {
    case Builder::Install:
        text = BuildInstallCommand(c.row);
        break;
    case Builder::Dump:
        text = BuildDumpCommand(c.row);
        break;
    case Builder::Copy:
        // During a run the row being built is the selected row.
        text = BuildCopyCommand(c.row, c.row.task);
        break;
    }
    EXPECT_EQ(text.toStdString(), c.text.toStdString());
    EXPECT_EQ(SplitCommandLine(text), c.argv) << text.toStdString();
}

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.label;
}

INSTANTIATE_TEST_SUITE_P(Rows, JobCommandsTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(BuildCopyCommand, TargetFollowsTheSelectedRowsTask) {
    const JobRow row = copy(QStringLiteral("Copy to PS2"), QStringLiteral("hdd1:"),
                            QStringLiteral("hdd2:"), QStringLiteral("Game"));
    EXPECT_EQ(BuildCopyCommand(row, QStringLiteral("Copy to PC")),
              QStringLiteral("extract hdd1: Game hdd2:"));
    EXPECT_EQ(BuildCopyCommand(row, QStringLiteral("Copy to HDD")),
              QStringLiteral("extract hdd1: Game hdd2::Game"));
    EXPECT_EQ(BuildCopyCommand(row, QStringLiteral("Copy to PS2")),
              QStringLiteral("extract hdd1: Game hdd2::Game"));
}

} // namespace
