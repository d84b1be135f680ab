#pragma once
#include "interpret/FormatDiskList.h"

#include "settings/HdlDumpConf.h"

#include <QByteArray>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class ConnectionState;
class FormatTool;
class Interpreter;
class ToolSession;
struct ToolCapabilities;

// What the settings window works with, given by the composition root.
struct SettingsWindowParts {
    // Kept on top together with this window.
    QWidget& mainWindow;
    ToolSession& tool;
    Interpreter& interpreter;
    ConnectionState& link;
    // The status window while a job run lasts, else nullptr.
    std::function<QWidget*()> statusWindow;
    // "Save and Exit" has unloaded the window: whoever keeps it lets it go.
    std::function<void()> unloaded;
};

// The " Settings & Tools" window: the "HDL_Dump" tab edits hdl_dump.conf (written by "Save and
// Exit"), the "GUI" tab edits config.cfg (written at every change), the "Tools" tab formats a
// local disk. Controls are public members named as their object names.
//
// The window is loaded at start but seldom opened, so its controls are built when it is first
// used (BuildControls); until then the load step keeps what it read, and the controls start
// from that.
class frmSettings : public QWidget, public FormatDiskList {
    Q_OBJECT
public:
    // A hidden window of the loaded size, without its controls yet.
    explicit frmSettings(SettingsWindowParts parts);
    ~frmSettings() override;

    // The load step: writes the defaults when config.cfg is missing, reads the "GUI" tab from
    // config.cfg (with the effects of each box it checks), then reads hdl_dump.conf. Needs no
    // controls; those built later show what it read.
    void Load();
    // Builds every control, showing what the load step read; once, before the window is shown
    // or a control is reached.
    void BuildControls();
    bool ControlsBuilt() const { return built; }
    // Sets the "HDL_Dump" tab from the file named by hdl_config; warns when there is no file.
    void LoadHdlDumpConf();
    // Writes the "HDL_Dump" tab into the file named by hdl_config, keeping the file's other
    // lines; on failure the old file stays as it was, the user is warned and false is returned.
    bool SaveHdlDumpConf();
    // "Save and Exit": saves hdl_dump.conf, hides the window and lets the main window forget it.
    // A failed save keeps the window open with the user's edits; false then.
    bool Unload();
    void AddFormatDisk(const QString& entry) override;

    // The file the "HDL_Dump" tab is read from and saved to: hdl_config, or the default path
    // while config.cfg holds none. When tooLong is given, it tells that the stored path is
    // longer than a setting can be read back, so the path returned is not the user's.
    static QString HdlDumpConfPath(bool* tooLong = nullptr);
    // The "HDL_Dump" tab's states as values of hdl_dump.conf.
    HdlDumpConfValues ConfValues() const;
    // Shows values in the "HDL_Dump" tab (keeps them for the tab while it is not built).
    void ShowConfValues(const HdlDumpConfValues& values);

    // Window size in twips as the load step sets it.
    static constexpr int kWidth = 5400;
    static constexpr int kHeight = 3825;
    // Where the load step puts the three tab frames, in twips.
    static constexpr int kFrameLeft = 240;
    static constexpr int kFrameTop = 480;

    QTabBar* TabStrip2 = nullptr;
    QFrame* fmPage = nullptr; // the page border under the three frames
    QPushButton* cmdExit = nullptr;

    // "HDL_Dump"
    QFrame* fmHDL_Dump = nullptr;
    QCheckBox* chkAutoThrottle = nullptr;
    QCheckBox* chkEnableASPI = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QCheckBox* chkLimit28bit = nullptr;
    QCheckBox* chkUseCompression = nullptr;
    QCheckBox* chkToxicOS = nullptr;
    QFrame* lineHDL_Dump = nullptr;
    QLabel* lblTargetkbps = nullptr;
    QLineEdit* txtTargetkbps = nullptr;
    QLabel* lblDiscDatabase = nullptr;
    QLineEdit* txtDiscDatabase = nullptr;
    // Which generation of hdl_dump is in use, as the last probe found.
    QLabel* lblToolGeneration = nullptr;

    // "GUI"
    QFrame* fmGUI = nullptr;
    QCheckBox* chkShutdownPS2 = nullptr;
    QCheckBox* chkShutdownPC = nullptr;
    QCheckBox* chkStandby = nullptr;
    QCheckBox* chkClosePS2 = nullptr;
    QCheckBox* chkStayOnTop = nullptr;
    QLabel* lblDefaultISO = nullptr;
    QLineEdit* txtDefaultISO = nullptr;
    QPushButton* cmdDefaultISO = nullptr;
    QLabel* lblUnpackFolder = nullptr;
    QLineEdit* txtUnpackFolder = nullptr;
    QPushButton* cmdUnpackFolder = nullptr;
    QLabel* lblHDLDumpConfig = nullptr;
    QLineEdit* txtHDLDumpConfig = nullptr;
    QPushButton* cmdHDLDumpConfig = nullptr;
    // "Game titles file": the user's list of game IDs and titles (config.cfg "TitlesFile").
    QLabel* lblTitlesFile = nullptr;
    QLineEdit* txtTitlesFile = nullptr;
    QPushButton* cmdTitlesFile = nullptr;

    // "Tools"
    QFrame* fmTools = nullptr;
    QLabel* lblFormat = nullptr;
    QPushButton* cmdRefresh = nullptr;
    // The format tool's disk list, filled by the drive query.
    QComboBox* cmbHD = nullptr;
    QPushButton* cmdFormat = nullptr;
    // Shown beside "Format this Drive" when the tool cannot format.
    QLabel* lblFormatUnavailable = nullptr;
    QFrame* lineTools = nullptr;

    // Shows what the tool can do: the generation line, and the format button only where the
    // tool's "initialize" formats.
    void ShowToolCapabilities(const ToolCapabilities& capabilities);
    // True when the tool in use formats disks (waits for a running probe).
    static bool FormatAvailable();

    // The "Tools" tab's handlers.
    FormatTool* Format = nullptr;

protected:
    // Closing the window by the window manager unloads it as "Save and Exit" does.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHdlDumpFrame();
    void buildGuiFrame();
    void buildToolsFrame();
    void placeWindow();
    void placeFrames();
    void connectControls();
    // Puts what the load step read into the built controls.
    void showLoaded();

    void TabStrip2_Click(int index);
    // A "GUI" tab box changed (by the user or by the load step): its key is written, with the
    // effects the box has. The states live here, so the load step needs no controls.
    void setGuiBox(std::size_t box, bool checked);
    void chkStayOnTop_Change();
    void cmdDefaultISO_Click();
    // Lets the user choose where CHD images are unpacked.
    void cmdUnpackFolder_Click();
    void cmdHDLDumpConfig_Click();
    void cmdTitlesFile_Click();
    void LoadGuiSettings();

    // The text boxes' values as the file held them, with the text the box showed for each: a
    // box the user leaves as it was is written back byte for byte.
    struct KeptText {
        QByteArray raw;
        QString shown;
    };
    std::optional<KeptText> keptDiscDatabase;
    std::optional<KeptText> keptTargetKbps;

    // What the load step read, until the controls show it (and after that, the box states).
    std::array<bool, 5> guiChecked{};
    HdlDumpConfValues confShown;
    QString defaultIsoShown;
    QString hdlConfigShown;
    QString titlesFileShown;
    QString unpackFolderShown;

    const SettingsWindowParts parts;
    bool built = false;
    bool unloaded = false;
};
