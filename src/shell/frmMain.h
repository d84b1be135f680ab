#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeySequence;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;
class QTreeWidget;

class ToolSession;
class GameListModel;
class GameListFilter;

// What the window keeps of the parts Main() built around it, and asks of them as it closes. They
// live as long as the window and end before its controls, which a part may still reach while it
// ends.
class WindowParts {
public:
    virtual ~WindowParts() = default;
    // A close asked for while jobs run: the run stops as its Stop button would stop it.
    virtual void StopJobs() = 0;
    // The parts' share of the exit: the queue saved, no unpack left, the power-off asked for,
    // nothing left attached.
    virtual void EndWork() = 0;
    // Every other window of the program closes with the main window.
    virtual void HideOtherWindows() = 0;
};

// The main window: the device, navigation, install, browse, job queue and activity frames.
// Its controls are public members named as their object names (accessors of the same names for
// the three frames built on first use), so the panels, the interpreter and the tests reach them
// by the one name each has everywhere.
class frmMain : public QWidget {
    Q_OBJECT
public:
    // Builds the frames and controls in their start-up state, the browse, job and activity
    // frames when first needed. The parts of the program that drive them come from Main()
    // (AdoptParts).
    frmMain();
    ~frmMain() override;

    // Delete's tooltip while the tool can delete (another one tells why it cannot).
    static inline const QString kDeleteToolTip =
        QStringLiteral("Deletes the selected games from the PS2 disk for good (it asks first)");

    // Window heights of the two activity-pane states, in twips.
    static constexpr int kHeightCompact = 3750;
    static constexpr int kHeightWithOutput = 6375;
    static constexpr int kWidth = 9975;

    // The outer window height in twips (3750 or 6375 at the smallest).
    int HeightTwips() const;
    // Sets the outer window height in twips; width and position stay. The window never gets
    // smaller than the activity pane's state allows.
    void SetHeightTwips(int twips);
    // The outer window width in twips (9975 at the smallest).
    int WidthTwips() const;
    // Sets the outer size in twips, never below the smallest size of the pane's state.
    void ResizeTwips(int width, int height);
    // The window's left and top edges in twips.
    int LeftTwips() const;
    int TopTwips() const;
    // Moves the window to a place in twips, brought back onto the primary screen when it would
    // lie off every screen.
    void MoveToTwips(int left, int top);

    // The exit sequence; runs once however the window is closed.
    void ExitSequence();
    // True when the user closed the window while work went on: it closes once the work ended.
    bool ClosePending() const { return closePending; }
    // Called when a run or a command has ended; completes a pending close.
    void RunEnded() { finishClose(); }

    // Keeps the parts that Main() built and wired for the window's whole life; they end
    // before the controls do.
    // `tool` is the session the window's close waits for and ends.
    void AdoptParts(std::unique_ptr<WindowParts> parts, ToolSession& tool);
    WindowParts* AdoptedParts() const { return parts.get(); }

    // "Playstation 2 Device"
    QGroupBox* fmMain = nullptr;
    QGroupBox* fmDevice = nullptr; // the uncaptioned inner frame
    QRadioButton* optLocal = nullptr;
    QRadioButton* optLAN = nullptr;
    // The console's NBD server: its export is attached and worked on as a local disk.
    QRadioButton* optNBD = nullptr;
    QPushButton* cmdAttach = nullptr;
    QPushButton* cmdShutdownPS2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtIP = nullptr;
    QComboBox* cmbHD = nullptr;
    QPushButton* cmdOpenImage = nullptr;
    QGroupBox* fmSpace = nullptr; // "HDD Space Information"
    QProgressBar* prgDiskSpace = nullptr;
    QLabel* lblDiskSpace = nullptr;

    // "Navigation"
    QGroupBox* fmNavigation = nullptr;
    QRadioButton* optInstall = nullptr;
    QRadioButton* optBrowse = nullptr;
    QRadioButton* optJobQueue = nullptr;
    QFrame* lineNavigation = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdMinimize = nullptr;
    QPushButton* cmdExit = nullptr;
    QCheckBox* chkOutput = nullptr;

    // "Install"
    QGroupBox* fmInstall = nullptr;
    QLabel* lblSource = nullptr;
    QRadioButton* optISO = nullptr;
    QLineEdit* txtISO = nullptr;
    QPushButton* cmdISO = nullptr;
    QPushButton* cmdAddMany = nullptr;
    QRadioButton* optOptical = nullptr;
    QComboBox* cmbOptical = nullptr;
    QPushButton* cmdMakeISO = nullptr;
    QFrame* lineInstall1 = nullptr;
    QFrame* lineInstall2 = nullptr;
    QLabel* lblGameInformation = nullptr;
    QLabel* lblGameName = nullptr;
    QLineEdit* txtGameName = nullptr;
    QLabel* lblGameStartup = nullptr;
    QLineEdit* txtGameStartup = nullptr;
    QLabel* lblGameSize = nullptr;
    QLineEdit* txtGameSize = nullptr;
    QLabel* lblType = nullptr;
    QComboBox* cmbType = nullptr;
    // The DMA mode of the install: "Tool default" or one the tool is given.
    QLabel* lblInstallDMA = nullptr;
    QComboBox* cmbInstallDMA = nullptr;
    QPushButton* cmdCompat = nullptr;
    QPushButton* cmdAddGame = nullptr;

    // "Browse, Backup, and Delete". The start shows Install, so the frame is built the first time
    // anything reaches one of its controls; until then it costs the start nothing.
    QGroupBox* fmBrowse() { return browseFrame().fmBrowse; }
    QLineEdit* txtSearch() { return browseFrame().txtSearch; }
    QLabel* lblGameCount() { return browseFrame().lblGameCount; }
    QTreeView* lstHD() { return browseFrame().lstHD; }
    QPushButton* cmdBackupHDD() { return browseFrame().cmdBackupHDD; }
    QPushButton* cmdBackupPS2() { return browseFrame().cmdBackupPS2; }
    QPushButton* cmdBackupPC() { return browseFrame().cmdBackupPC; }
    QPushButton* cmdDelete() { return browseFrame().cmdDelete; }
    QPushButton* cmdEditGame() { return browseFrame().cmdEditGame; }
    bool BrowseBuilt() const { return browse.fmBrowse != nullptr; }
    // Runs `hook` once the frame is built, at once when it already is; a hook whose `context`
    // has ended by then does not run. Panels connect to the frame's controls through it.
    void WhenBrowseBuilt(QObject* context, std::function<void()> hook);
    // What lstHD shows of the listed games: searched and sorted.
    GameListFilter* GamesShown() { return browseFrame().GamesShown; }
    // The games of the last listing. Built at start: a listing may arrive before the frame is
    // first needed.
    GameListModel* Games = nullptr;

    // "HDL_Dump Activity", built on first use like the browse frame: the pane is closed at start
    // unless the last run left it open (chkOutput builds it when ticked).
    QGroupBox* fmOutput() { return outputFrame().fmOutput; }
    QLabel* lblCommand() { return outputFrame().lblCommand; }
    QLineEdit* txtCommand() { return outputFrame().txtCommand; }
    QPlainTextEdit* txtOutput() { return outputFrame().txtOutput; }
    bool OutputBuilt() const { return output.fmOutput != nullptr; }
    void WhenOutputBuilt(QObject* context, std::function<void()> hook);

    // "Job Queue", built on first use like the browse frame (a saved queue builds it at start).
    QGroupBox* fmJob() { return jobFrame().fmJob; }
    QTreeWidget* lstJob() { return jobFrame().lstJob; }
    QPushButton* cmdStart() { return jobFrame().cmdStart; }
    QPushButton* cmdRemove() { return jobFrame().cmdRemove; }
    QPushButton* cmdClear() { return jobFrame().cmdClear; }
    QPushButton* cmdControls() { return jobFrame().cmdControls; }
    bool JobBuilt() const { return job.fmJob != nullptr; }
    void WhenJobBuilt(QObject* context, std::function<void()> hook);

    // Not visible in the window: the flags pop-up, the "Copy to HDD" pop-up and the timer.
    QMenu* mnuCompat = nullptr;
    std::array<QAction*, 8> mnuFlags{};
    QAction* mnuBar = nullptr;
    QAction* mnuDone = nullptr;
    QMenu* mnuBackup = nullptr;
    std::array<QAction*, 5> mnuHDD{};
    QTimer* tmrCompat = nullptr;

    // Names of the controls and the entry counts, shared by the builders and LockControls.
    static constexpr int kFlagCount = 8;
    static constexpr int kHddMenuCount = 5;

signals:
    // The frame has just been built, in its start-up state (its hidden views laid out for the
    // window's present size).
    void BrowseFrameBuilt();
    void JobFrameBuilt();
    void OutputFrameBuilt();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct BrowseControls {
        QGroupBox* fmBrowse = nullptr;
        QLineEdit* txtSearch = nullptr;
        QLabel* lblGameCount = nullptr;
        QTreeView* lstHD = nullptr;
        GameListFilter* GamesShown = nullptr;
        QPushButton* cmdBackupHDD = nullptr;
        QPushButton* cmdBackupPS2 = nullptr;
        QPushButton* cmdBackupPC = nullptr;
        QPushButton* cmdDelete = nullptr;
        QPushButton* cmdEditGame = nullptr;
    };
    struct OutputControls {
        QGroupBox* fmOutput = nullptr;
        QLabel* lblCommand = nullptr;
        QLineEdit* txtCommand = nullptr;
        QPlainTextEdit* txtOutput = nullptr;
    };
    struct JobControls {
        QGroupBox* fmJob = nullptr;
        QTreeWidget* lstJob = nullptr;
        QPushButton* cmdStart = nullptr;
        QPushButton* cmdRemove = nullptr;
        QPushButton* cmdClear = nullptr;
        QPushButton* cmdControls = nullptr;
    };
    // Builds a frame with `build` the first time it is needed, then says so with `builtSignal`.
    void buildOnce(bool built, bool& building, void (frmMain::*build)(),
                   void (frmMain::*builtSignal)());
    // Runs `hook` at once when the frame is built, else once `builtSignal` says it is.
    void whenBuilt(bool built, void (frmMain::*builtSignal)(), QObject* context,
                   std::function<void()> hook);
    // The frame's controls, built first when they are not yet.
    const BrowseControls& browseFrame();
    const JobControls& jobFrame();
    const OutputControls& outputFrame();

    // The place of each control that takes a share of a grown window, at the smallest size.
    struct BaseGeometry {
        QWidget* widget;
        QRect rect;
    };
    void captureBaseLayout();
    // Keeps the places the controls have now as their smallest-size places.
    void keepBaseLayout(std::initializer_list<QWidget*> widgets);
    // The same for a built frame's controls, with its list's widening column.
    void keepBrowseBase();
    void keepJobBase();
    void keepOutputBase();
    // Gives the width and height beyond the smallest size to the lists and the activity pane.
    void layoutExtraSpace();
    int minimumHeightTwips() const;

    void buildDeviceFrame();
    void buildNavigationFrame();
    void buildInstallFrame();
    void buildBrowseFrame();
    void buildOutputFrame();
    void buildJobFrame();
    void buildMenus();
    void connectViews();
    // F5, Delete on the game list, Ctrl+O, Ctrl+Shift+O and Ctrl+Enter.
    void buildShortcuts();
    // A key of the window, or of one control when `scope` is that control.
    void addShortcut(const QKeySequence& sequence, QWidget* scope, Qt::ShortcutContext context,
                     std::function<void()> action);
    // What the buttons do where their captions leave it open.
    void setToolTips();

    void optInstall_Click();
    void optBrowse_Click();
    void optJobQueue_Click();
    void cmdControls_Click();
    void chkOutput_Click();
    void cmdMinimize_Click();
    void txtOutput_Change();
    void txtSearch_Change();

    bool WorkGoingOn() const;
    void finishClose();

    BrowseControls browse;
    JobControls job;
    OutputControls output;
    bool buildingBrowse = false;
    bool buildingJob = false;
    bool buildingOutput = false;

    std::vector<BaseGeometry> baseLayout;
    bool baseCaptured = false;
    int baseTitleColumn = 0;
    int baseJobNameColumn = 0;

    std::unique_ptr<WindowParts> parts;
    ToolSession* tool = nullptr;
    bool exitDone = false;
    bool closePending = false;
};
