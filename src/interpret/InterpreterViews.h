#pragma once
#include <QString>

namespace interpret {
struct DiscInfoResult;
struct JobProgress;
struct QueryResult;
struct TocResult;
} // namespace interpret

// Where the interpreter writes what it has read. The windows implement these views, so the
// interpreter reads the tool's output without knowing a single window.

// A message to the user about a run: the lost connection, a listing that failed.
class ToolMessageView {
public:
    enum class Icon { Warning, Critical };
    virtual void ShowToolMessage(Icon icon, const QString& text) = 0;

protected:
    ~ToolMessageView() = default;
};

// The status window's figures for the running job.
class JobProgressView {
public:
    virtual void ShowJobProgress(const interpret::JobProgress& progress) = 0;

protected:
    ~JobProgressView() = default;
};

// The install frame's fields for the disc or image just read.
class DiscInfoView {
public:
    // True when the reading ends here: the fields were filled, or the no-disc warning shown.
    virtual bool ShowDiscInfo(const interpret::DiscInfoResult& result) = 0;

protected:
    ~DiscInfoView() = default;
};

// The local disks, the "Copy to HDD" menu and the optical drives, as the awaiting flags ask.
class DriveListView {
public:
    // True when the reading ends here (no game disc in any drive: the warning was shown).
    virtual bool ShowDriveLists(const interpret::QueryResult& result) = 0;

protected:
    ~DriveListView() = default;
};

// The game list, the disk's space and the buttons that act on a listed game.
class ListingView {
public:
    // Empties the game list and the space figures and disables the game buttons.
    virtual void ClearListing() = 0;
    // Shows a table of contents in place of what was shown.
    virtual void ShowListing(const interpret::TocResult& result) = 0;

protected:
    ~ListingView() = default;
};
