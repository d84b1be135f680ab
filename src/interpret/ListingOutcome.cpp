/*
 * Turns an ended listing command into a verdict: which failure it was, what becomes of the game
 * list and what the user is told. The checks go from how the process ended to what it printed, and
 * the first match decides. A failure with no known text gets a general message that quotes the
 * tool's last line or describes its end.
 */
#include "interpret/ListingOutcome.h"

#include "interpret/AnsiEscapes.h"
#include "interpret/TextRules.h"
#include "interpret/TocParser.h"
#include "interpret/ToolOutputLines.h"

namespace interpret {

namespace {

using Row = ListingVerdict::Row;
using Action = ListingVerdict::Action;
using Icon = ListingVerdict::Icon;

const QLatin1String kReadFailed("The list of games could not be read: ");

// Disks and attached images both carry a local device path in name, a console only its address.
bool IsDevice(const ListingTarget& target) {
    return target.kind != ListingTarget::Kind::Console;
}

// The tool's last message line, leaving out the lines of the listing it had printed so far.
QString LastMessageOf(const QString& text) {
    QStringList messages = SplitLinesLf(text);
    // Otherwise a listing that broke off halfway could have one of its game rows quoted as the
    // cause.
    messages.removeIf([](const QString& line) { return IsListingLine(line); });
    return LastMessageLine(messages.join(QLatin1Char('\n')));
}

} // namespace

ListingVerdict JudgeListing(const ToolResult& result, const ListingTarget& target) {
    if (result.end == ToolResult::End::FailedToStart) {
        return {Row::NotRun, Action::LeaveAlone, Icon::None, {}};
    }
    if (result.interrupted) {
        return {Row::StoppedByProgram, Action::Reset, Icon::None, {}};
    }
    // Tested before the exit code: a cut listing may lack games, so it is refused even when the
    // tool exited with 0.
    if (result.outputTruncated) {
        return {Row::TooMuchOutput, Action::Reset, Icon::Warning,
                kReadFailed + QLatin1String("hdl_dump printed more than 64 MB.")};
    }
    if (result.succeeded()) {
        return {};
    }
    // An escape sequence in the middle of a text would defeat the searches below and end up in the
    // quoted message.
    const QString text = StripAnsiEscapes(result.output);
    if (ContainsConnectionLost(text)) {
        return {Row::ConnectionLost, Action::Reset, Icon::Critical,
                QStringLiteral("An error has occurred and you must reload hdld_svr.elf on PS2.")};
    }
    if (ContainsConnectionFailed(text)) {
        return {Row::ConsoleNotFound, Action::KeepIfSameTarget, Icon::Critical,
                QStringLiteral("The PS2 console could not be found at the IP address entered. "
                               "Make sure that the console has hdld_svr.elf running and the IP "
                               "address is configured properly in IPCONFIG.DAT.")};
    }
    // Either text is enough. An image is named by its file, since its target.name is the device it
    // is attached as.
    if (text.contains(QLatin1String("not a PlayStation 2 HDD.")) ||
        text.contains(QLatin1String("APA partition is broken"))) {
        return {Row::NotPs2Disk, Action::KeepIfSameTarget, Icon::Warning,
                target.kind == ListingTarget::Kind::Image
                    ? target.imageName + QLatin1String(" is not a PlayStation 2 disk image.")
                    : QStringLiteral("This drive is not a PlayStation 2 HDD.")};
    }
    // For a console the same text falls through to OtherFailure, as advice about groups and ls
    // fits only a local device path.
    if (IsDevice(target) && text.contains(QLatin1String("Permission denied"))) {
        return {Row::PermissionDenied, Action::Reset, Icon::Warning,
                QLatin1String("You may not open ") + target.name +
                    QLatin1String(". Add your user to the group that owns it (ls -l ") +
                    target.name +
                    QLatin1String(" shows it; often disk) and log in again, or start PS2 Deck "
                                  "with the rights to open disks.")};
    }
    if (IsDevice(target) && text.contains(QLatin1String("Input or output is unsupported."))) {
        return {Row::DeviceUnsupported, Action::Reset, Icon::Warning,
                target.name + QLatin1String(" could not be opened as a disk. It may have been "
                                            "unplugged.")};
    }
    // With nothing but listing lines printed and exit code 1, line is empty and the message ends
    // in "hdl_dump ended with code 1".
    const QString line = LastMessageOf(text);
    return {Row::OtherFailure, Action::Reset, Icon::Warning,
            kReadFailed + (line.isEmpty() ? EndDescription(result) : line)};
}

} // namespace interpret
