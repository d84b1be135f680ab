#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The cells of one job list row, in column order.
struct JobRow {
    QString result, task, source, destination, name, startup, type, flags;
};

// What the tool in use asks of an install's DMA argument.
struct InstallOptions {
    bool dmaAccepted = true;  // the tool takes a "*dma" argument
    bool dmaRequired = false; // the tool refuses an install without one
    QString defaultDma = QStringLiteral("*u4"); // given when required and the job names none
};

// Arguments of an install: "inject_dvd"/"inject_cd", destination, name, source, then the startup
// when there is one, the flags when there are any and the DMA mode as a word of its own. The
// "Flags" cell holds both, as shown in the job list ("+1+3 *u2").
QString BuildInstallCommand(const JobRow& row, const InstallOptions& options = {});
// Arguments of "dump", the optical drive and the ISO path, without trailing blanks.
QString BuildDumpCommand(const JobRow& row);
// Arguments of "extract", source, name and the image file to write ("Copy to PC").
QString BuildCopyCommand(const JobRow& row);
// Arguments of "copy_hdd", source, destination (a console's address or a disk) and one letter
// per game of the source ("Copy to PS2", "Copy to HDD").
QString BuildCopyHddCommand(const JobRow& row, const QString& selection);
// The letters for copy_hdd: "y" for the first game of the source listing whose title is exactly
// the title, "n" for every other game; nullopt when no game has that title.
std::optional<QString> CopySelection(const QStringList& sourceTitles, const QString& title);
// The result of a copy_hdd job from its whole output: "Complete" when it reports the game copied,
// "Skipped (already on the target)" when it skipped it, "Error (game not found on the source)"
// when it had nothing to do; nullopt when it says none of these.
std::optional<QString> CopyHddOutcome(const QString& wholeOutput, const QString& title);
// The flags and the DMA mode of a "Flags" cell ("+1+3 *u2" -> "+1+3" and "*u2").
QString FlagsOfCell(const QString& flagsCell);
QString DmaOfCell(const QString& flagsCell);
// The "Flags" cell for flags and a DMA mode, either of which may be empty.
QString FlagsCell(const QString& flags, const QString& dma);
