// Whether an ended "hdl_toc" may be shown as the disk's contents, and what a failed one tells the
// user.
#pragma once

#include "tool/ToolResult.h"

#include <QString>

namespace interpret {

// What a listing was read from.
struct ListingTarget {
    enum class Kind {
        Console, // a networked console; name is the address as typed
        Disk,    // a local disk; name is the device path given to the tool
        Image,   // a disk image attached as a device; name is that device, imageName its file
    };
    Kind kind = Kind::Console;
    QString name;
    QString imageName;

    bool operator==(const ListingTarget&) const = default;
};

struct ListingVerdict {
    // Which row of the failure table matched (Shown when the listing is the disk's contents).
    enum class Row {
        Shown,
        NotRun,           // the tool never started; the session has said why
        StoppedByProgram, // the program ended the tool (a close); nothing to tell
        TooMuchOutput,
        ConnectionLost,
        ConsoleNotFound,
        NotPs2Disk,
        PermissionDenied,
        DeviceUnsupported,
        OtherFailure,
    };
    // What happens to the game list, the space bar and label, and the game buttons.
    enum class Action {
        Show,             // replace them with the listing
        LeaveAlone,       // change nothing
        KeepIfSameTarget, // kept when they show this same console or disk, else reset
        Reset,            // no rows, bar at 0, empty label, the game buttons disabled
    };
    enum class Icon { None, Warning, Critical };

    Row row = Row::Shown;
    Action action = Action::Show;
    Icon icon = Icon::None;
    QString message; // "" when nothing is to be shown
};

// The verdict on a listing whose tool has ended. The failure texts are looked for anywhere in the
// whole output, and only when the tool did not exit with code 0.
ListingVerdict JudgeListing(const ToolResult& result, const ListingTarget& target);

} // namespace interpret
