#pragma once
#include <QObject>
#include <QString>

#include "panels/TitleLookup.h"
#include <functional>
#include <optional>

class ConnectionState;
class frmMain;
class Interpreter;
class JobList;
class ToolSession;
struct ToolCapabilities;

// The "Install" frame: an ISO file or an optical drive as the source, the game's name, startup
// file, type and compatibility flags, and "Add Install to Job Queue".
class InstallPanel : public QObject {
    Q_OBJECT
public:
    // Reads sources with `tool` and `interpreter` and queues installs onto `jobs` for the disk
    // `connection` works on. While `controlsHeld` says a job run holds the controls, what the
    // tool can do waits until the run gives them back.
    InstallPanel(frmMain& main, ToolSession& tool, Interpreter& interpreter, JobList& jobs,
                 ConnectionState& connection, std::function<bool()> controlsHeld);

    // Switches the source to an image file: the drive list keeps its entries but loses its choice.
    void optISO_Click();
    // Switches the source to an optical drive, lists the drives and re-reads the drive chosen
    // before, when it is still listed.
    void optOptical_Click();
    // Reads the disc of the chosen drive; nothing when no drive is chosen.
    void cmbOptical_Click();
    // Lets the user pick an image file and reads it; a cancel empties the fields.
    void cmdISO_Click();
    // Opens the flags pop-up, which comes back after every choice until "Done".
    void cmdCompat_Click();
    // Ends the flags pop-up session.
    void mnuDone_Click();
    // Validates the fields and queues an "Install" job; the panel is then ready for the next one.
    void cmdAddGame_Click();

    // "+n" for every checked flag in ascending order, e.g. "+2+8"; empty when none is checked.
    QString FlagsText() const;
    // The chosen DMA argument ("*u2"), or "" for "Tool default" or a tool without DMA modes.
    QString DmaText() const;
    // Offers the DMA choice only where the tool takes a DMA argument.
    void ShowToolCapabilities(const ToolCapabilities& capabilities);
    // Clears the check marks of all eight flags.
    void ResetFlags();

    // The title sources of the settings, read again only when a file changed.
    TitleLookup Titles;

    // False, after telling the user, when the tool cannot install without helper files that
    // are missing from the program's folder (old builds need icon.bin and PATINFO.ELF).
    static bool CheckInstallFiles(frmMain& f);
    // The image types of the file dialogs, in the "Text|*.ext|" form.
    static QString ImageFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtISO_Change();
    void tmrCompat_Timer();
    void popupCompat();
    // Runs the disc probe and fills the fields; false, after telling the user, when it gave
    // no game.
    bool readDiscInfo(const QString& command);
    // Unpacks a chosen CHD and reads the unpacked image.
    void readChd(const QString& chdPath);
    // Removes the unpacked image of the CHD last chosen, unless a job took it.
    void releaseChd();
    // The name (and, from the tool's disc database, the flags) for the disc just read.
    void proposeTitle();
    void holdSource();
    void releaseSource();

    frmMain& f;
    ToolSession& tool;
    Interpreter& interpreter;
    JobList& queue;
    ConnectionState& connection;
    std::function<bool()> controlsHeld;
    // The drive list is being refilled: Qt selects the first entry added to an empty list, which
    // must not read a disc the user never chose.
    bool listingDrives = false;
    // The drive choice that has just been read by its index change.
    bool choiceJustRead = false;
    // While a source is being read or was rejected, "Add Install to Job Queue" stays disabled;
    // this is the state the rest of the program last gave it, which it gets back once a source
    // is read.
    std::optional<bool> addGameWithoutHold;
    bool holdingAddGame = false;
    // The CHD whose unpacked image was read for the fields and is not yet a job's.
    QString heldChd;
};
