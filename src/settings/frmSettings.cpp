#include "settings/frmSettings.h"

#include "chd/UnpackedImages.h"
#include "interpret/ToolGenerationParser.h"
#include "settings/FormatTool.h"
#include "settings/GameTitles.h"
#include "settings/HdlDumpConf.h"
#include "settings/Topmost.h"
#include "shell/Controls.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/IniFile.h"
#include "shell/Twips.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"
#include "tool/modMain.h"

#include <QCheckBox>
#include <QFile>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <iterator>

namespace {
// A tool window's small caption and its borders are part of the stored outer size; Qt sizes
// the client area.
constexpr int kNonClientWidth = 90;
constexpr int kNonClientHeight = 360;

const QString kKeyHdlConfig = QStringLiteral("hdl_config");
const QString kKeyDefaultIso = QStringLiteral("DefaultISO");
const QString kKeyUnpackFolder = QStringLiteral("UnpackFolder");
const QString kKeyTitlesFile = QStringLiteral("TitlesFile");

// The "HDL_Dump" tab: each control and the value of hdl_dump.conf it shows. The initial states
// of the controls are the defaults of HdlDumpConfValues.
struct ConfBoxBinding {
    QCheckBox* frmSettings::*control;
    bool HdlDumpConfValues::*value;
};
constexpr ConfBoxBinding kConfBoxes[] = {
    {&frmSettings::chkAutoThrottle, &HdlDumpConfValues::autoThrottle},
    {&frmSettings::chkEnableASPI, &HdlDumpConfValues::enableAspi},
    {&frmSettings::chkLimit28bit, &HdlDumpConfValues::limit28bit},
    {&frmSettings::chkToxicOS, &HdlDumpConfValues::toxicOs},
    {&frmSettings::chkUseCompression, &HdlDumpConfValues::useCompression},
};
struct ConfTextBinding {
    QLineEdit* frmSettings::*control;
    QString HdlDumpConfValues::*value;
};
constexpr ConfTextBinding kConfTexts[] = {
    {&frmSettings::txtDiscDatabase, &HdlDumpConfValues::discDatabase},
    {&frmSettings::txtTargetkbps, &HdlDumpConfValues::targetKbps},
};

// The "GUI" tab's check boxes and their keys in config.cfg, each written "1" or "0" at every
// change and unchecked in a fresh window. The order is the load order: chkStandby comes after
// chkShutdownPC so that a file with both set loads as standby only, and chkStayOnTop comes last.
struct GuiBoxBinding {
    QCheckBox* frmSettings::*control;
    const char* key;
};
constexpr GuiBoxBinding kGuiBoxes[] = {
    {&frmSettings::chkClosePS2, "ClosePS2"},   {&frmSettings::chkShutdownPC, "TurnOffPC"},
    {&frmSettings::chkStandby, "StandbyPC"},   {&frmSettings::chkShutdownPS2, "TurnOffPS2"},
    {&frmSettings::chkStayOnTop, "StayOnTop"},
};
constexpr std::size_t kShutdownPcBox = 1;
constexpr std::size_t kStandbyBox = 2;
constexpr std::size_t kStayOnTopBox = 4;
constexpr std::size_t kNoBox = std::size(kGuiBoxes);
static_assert(kGuiBoxes[kShutdownPcBox].control == &frmSettings::chkShutdownPC);
static_assert(kGuiBoxes[kStandbyBox].control == &frmSettings::chkStandby);
static_assert(kGuiBoxes[kStayOnTopBox].control == &frmSettings::chkStayOnTop);

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int l, int t,
                    int h = 255) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    // As wide as its caption, so a click beside the text never lands on an empty strip.
    PlaceTwips(box, l, t, 0, h);
    box->resize(box->sizeHint().width(), box->height());
    return box;
}

QFrame* tabFrame(QWidget* parent, const char* name) {
    auto* fm = Named(new QFrame(parent), name);
    fm->setFrameShape(QFrame::NoFrame);
    return fm;
}

QString boxValue(bool checked) {
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

QString notFoundText(const QString& path) {
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Your hdl_dump settings could not be loaded because your hdl_dump "
                          "configuration file could not be found.") +
           gap + QStringLiteral("The default path for this file is displayed below. ") + gap +
           path + gap +
           QStringLiteral("To fix this problem, go to Settings, click the GUI tab and locate the "
                          "hdl_dump config file.") +
           gap;
}
} // namespace

frmSettings::frmSettings(SettingsWindowParts given) : QWidget(nullptr), parts(std::move(given)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral(" Settings & Tools"));
    // A tool window without close box or system menu: "Save and Exit" is the way out.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    UseWindowFont(this);
    placeWindow();
    Format = new FormatTool(parts.tool, parts.interpreter, parts.link, *this);
}

void frmSettings::BuildControls() {
    if (built) {
        return;
    }
    TabStrip2 = Named(new QTabBar(this), "TabStrip2");
    TabStrip2->setDrawBase(false);
    TabStrip2->setExpanding(false);
    TabStrip2->addTab(QStringLiteral("HDL_Dump"));
    TabStrip2->addTab(QStringLiteral("GUI"));
    TabStrip2->addTab(QStringLiteral("Tools"));
    PlaceTwips(TabStrip2, 120, 120, 5070, 300);
    fmPage = Named(new QFrame(this), "fmPage");
    fmPage->setFrameShape(QFrame::StyledPanel);
    // Tall enough to hold the "HDL_Dump" frame with its tool generation line; it still ends
    // above "Save and Exit".
    PlaceTwips(fmPage, 120, 405, 5070, 2655);

    fmHDL_Dump = tabFrame(this, "fmHDL_Dump");
    fmGUI = tabFrame(this, "fmGUI");
    fmTools = tabFrame(this, "fmTools");
    buildHdlDumpFrame();
    buildGuiFrame();
    buildToolsFrame();
    cmdExit = MakeButton(this, "cmdExit", QStringLiteral("&Save and Exit"), 3735, 3090, 1455, 300);

    placeFrames();
    fmGUI->hide();
    fmTools->hide();
    built = true;
    showLoaded();
    connectControls();
}

void frmSettings::showLoaded() {
    if (!built) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kGuiBoxes); ++i) {
        QCheckBox* box = this->*kGuiBoxes[i].control;
        const QSignalBlocker quiet(box);
        box->setChecked(guiChecked[i]);
    }
    txtDefaultISO->setText(defaultIsoShown);
    txtHDLDumpConfig->setText(hdlConfigShown);
    txtTitlesFile->setText(titlesFileShown);
    txtUnpackFolder->setText(unpackFolderShown);
    ShowConfValues(confShown);
    // A value longer than its box holds is shown cut; the box's text is what tells later whether
    // the user left it as it was.
    if (keptDiscDatabase) {
        keptDiscDatabase->shown = txtDiscDatabase->text();
    }
    if (keptTargetKbps) {
        keptTargetKbps->shown = txtTargetkbps->text();
    }
}

frmSettings::~frmSettings() = default;

void frmSettings::buildHdlDumpFrame() {
    chkAutoThrottle =
        checkBox(fmHDL_Dump, "chkAutoThrottle", QStringLiteral("Auto-Throttle"), 120, 60);
    chkEnableASPI = checkBox(fmHDL_Dump, "chkEnableASPI", QStringLiteral("Enable ASPI"), 120, 360);
    cmdDefaults =
        MakeButton(fmHDL_Dump, "cmdDefaults", QStringLiteral("&Use Defaults"), 3360, 60, 1335, 300);
    chkLimit28bit = checkBox(fmHDL_Dump, "chkLimit28bit",
                             QStringLiteral("Limit to 28bit  (HDD is <= 128GB)"), 120, 660);
    chkUseCompression =
        checkBox(fmHDL_Dump, "chkUseCompression", QStringLiteral("Use Compression"), 120, 960);
    chkToxicOS = checkBox(fmHDL_Dump, "chkToxicOS", QStringLiteral("Use ToxicOS Partition Naming"),
                          120, 1260);
    // hdl_dump.conf always gets ToxicOS naming; the box only reports what the file says.
    chkToxicOS->setEnabled(false);
    lineHDL_Dump = MakeLine(fmHDL_Dump, "lineHDL_Dump", false, 120, 1620, 4575, 30);
    lblTargetkbps = MakeLabel(fmHDL_Dump, "lblTargetkbps", QStringLiteral("Target kbps:"), 120,
                              1755, 1515, 255);
    txtTargetkbps = MakeTextBox(fmHDL_Dump, "txtTargetkbps", 1680, 1725, 1215, 285);
    lblDiscDatabase = MakeLabel(fmHDL_Dump, "lblDiscDatabase",
                                QStringLiteral("Disc Database File:"), 120, 2085, 1515, 255);
    txtDiscDatabase = MakeTextBox(fmHDL_Dump, "txtDiscDatabase", 1680, 2055, 3015, 285);
    lblToolGeneration = MakeLabel(fmHDL_Dump, "lblToolGeneration", QString(), 120, 2370, 4575, 195);
}

void frmSettings::buildGuiFrame() {
    chkShutdownPS2 = checkBox(fmGUI, "chkShutdownPS2",
                              QStringLiteral("Turn off PS2 after all jobs are complete"), 120, 60);
    chkShutdownPC = checkBox(fmGUI, "chkShutdownPC",
                             QStringLiteral("Shutdown PC when all jobs are complete"), 120, 330);
    chkStandby = checkBox(fmGUI, "chkStandby",
                          QStringLiteral("Put PC in Standby when all jobs are complete"), 120, 600);
    chkClosePS2 = checkBox(fmGUI, "chkClosePS2",
                           QStringLiteral("Turn off PS2 when exiting this GUI"), 120, 870);
    chkStayOnTop = checkBox(fmGUI, "chkStayOnTop",
                            QStringLiteral("Keep GUI windows on top of other windows"), 120, 1140);
    // The labels are as wide as the longer one needs in the stand-in fonts; the path boxes
    // give up that room.
    lblDefaultISO = MakeLabel(fmGUI, "lblDefaultISO", QStringLiteral("Game &ISO directory:"), 120,
                              1500, 1740, 255);
    txtDefaultISO = MakeTextBox(fmGUI, "txtDefaultISO", 1860, 1470, 2475, 285, true);
    cmdDefaultISO = MakeButton(fmGUI, "cmdDefaultISO", QStringLiteral("..."), 4395, 1470, 330, 285);
    lblHDLDumpConfig = MakeLabel(fmGUI, "lblHDLDumpConfig", QStringLiteral("HDL_Dump &config file:"),
                                 120, 1830, 1740, 255);
    txtHDLDumpConfig = MakeTextBox(fmGUI, "txtHDLDumpConfig", 1860, 1800, 2475, 285, true);
    cmdHDLDumpConfig =
        MakeButton(fmGUI, "cmdHDLDumpConfig", QStringLiteral("..."), 4395, 1800, 330, 285);
    lblTitlesFile = MakeLabel(fmGUI, "lblTitlesFile", QStringLiteral("Game &titles file:"), 120,
                              2160, 1740, 255);
    txtTitlesFile = MakeTextBox(fmGUI, "txtTitlesFile", 1860, 2130, 2475, 285, true);
    cmdTitlesFile = MakeButton(fmGUI, "cmdTitlesFile", QStringLiteral("..."), 4395, 2130, 330, 285);
    // A "..." caption has no letter to give: each picker takes the mnemonic of its row's label.
    lblDefaultISO->setBuddy(cmdDefaultISO);
    lblHDLDumpConfig->setBuddy(cmdHDLDumpConfig);
    lblTitlesFile->setBuddy(cmdTitlesFile);
}

void frmSettings::buildToolsFrame() {
    lblFormat = MakeLabel(fmTools, "lblFormat", QStringLiteral("Format a HDD for HDLoader use:"),
                          120, 60, 4575, 255, true);
    cmdRefresh =
        MakeButton(fmTools, "cmdRefresh", QStringLiteral("Refresh &Drives"), 120, 420, 1815, 315);
    cmbHD = Named(new QComboBox(fmTools), "cmbHD");
    cmbHD->setEditable(false);
    PlaceTwips(cmbHD, 120, 840, 4575, 315);
    cmdFormat =
        MakeButton(fmTools, "cmdFormat", QStringLiteral("&Format this Drive"), 120, 1260, 1815, 315);
    cmdFormat->setEnabled(false);
    lblFormatUnavailable = MakeLabel(fmTools, "lblFormatUnavailable",
                                     QStringLiteral("This hdl_dump cannot format disks."), 2040,
                                     1230, 2655, 450);
    lblFormatUnavailable->setWordWrap(true);
    lblFormatUnavailable->hide();
    lineTools = MakeLine(fmTools, "lineTools", false, 120, 1740, 4575, 30);
    lblUnpackFolder = MakeLabel(fmTools, "lblUnpackFolder", QStringLiteral("CHD u&npack folder:"),
                                120, 1950, 1740, 255);
    txtUnpackFolder = MakeTextBox(fmTools, "txtUnpackFolder", 1860, 1920, 2475, 285, true);
    cmdUnpackFolder =
        MakeButton(fmTools, "cmdUnpackFolder", QStringLiteral("..."), 4395, 1920, 330, 285);
    lblUnpackFolder->setBuddy(cmdUnpackFolder);
}

void frmSettings::placeWindow() {
    setFixedSize(TwipsToPixels(kWidth - kNonClientWidth),
                 TwipsToPixels(kHeight - kNonClientHeight));
    placeFrames();
}

void frmSettings::placeFrames() {
    if (!fmHDL_Dump) {
        return;
    }
    // The three frames lie on one another inside the tab strip's page; the tab shows one.
    const int frameWidth = 4815;
    const int frameHeight = 2415;
    for (QFrame* fm : {fmGUI, fmTools, fmHDL_Dump}) {
        PlaceTwips(fm, kFrameLeft, kFrameTop, frameWidth, frameHeight);
        fm->raise();
    }
    // Room below the disc database box for the line that names the tool's generation; it ends
    // above "Save and Exit".
    PlaceTwips(fmHDL_Dump, kFrameLeft, kFrameTop, frameWidth, frameHeight + 150);
}

void frmSettings::ShowToolCapabilities(const ToolCapabilities& capabilities) {
    lblToolGeneration->setText(interpret::ToolGenerationText(capabilities.generation));
    // A build whose "initialize" only writes a boot record must never be asked to format.
    const bool canFormat = capabilities.formatAvailable();
    lblFormatUnavailable->setVisible(!canFormat);
    if (!canFormat) {
        cmdFormat->setEnabled(false);
    }
}

bool frmSettings::FormatAvailable() {
    return toolGeneration().AwaitCapabilities().formatAvailable();
}

void frmSettings::connectControls() {
    connect(&toolGeneration(), &ToolGeneration::Known, this, &frmSettings::ShowToolCapabilities);
    ShowToolCapabilities(toolGeneration().Capabilities());
    connect(TabStrip2, &QTabBar::currentChanged, this, &frmSettings::TabStrip2_Click);
    for (std::size_t i = 0; i < std::size(kGuiBoxes); ++i) {
        connect(this->*kGuiBoxes[i].control, &QCheckBox::toggled, this,
                [this, i](bool checked) { setGuiBox(i, checked); });
    }
    connect(cmdDefaultISO, &QPushButton::clicked, this, &frmSettings::cmdDefaultISO_Click);
    connect(cmdUnpackFolder, &QPushButton::clicked, this, &frmSettings::cmdUnpackFolder_Click);
    connect(cmdHDLDumpConfig, &QPushButton::clicked, this, &frmSettings::cmdHDLDumpConfig_Click);
    connect(cmdTitlesFile, &QPushButton::clicked, this, &frmSettings::cmdTitlesFile_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSettings::Unload);
    connect(cmdRefresh, &QPushButton::clicked, Format,
            [this] { ButtonCommand::FromUser([this] { Format->cmdRefresh_Click(); }); });
    connect(cmdFormat, &QPushButton::clicked, Format,
            [this] { ButtonCommand::FromUser([this] { Format->cmdFormat_Click(); }); });
}

void frmSettings::Load() {
    placeWindow();
    if (!FileExists(ConfigPath())) {
        WriteDefaultSettings(DefaultHdlDumpConfPath());
    }
    LoadGuiSettings();
    LoadHdlDumpConf();
    showLoaded();
}

void frmSettings::LoadGuiSettings() {
    const QString defaultPath = DefaultHdlDumpConfPath();
    // Setting a box has the effects of its change, exactly as a click would: a key read as 1 is
    // written back, a later box of an exclusive pair wins, "on top" takes effect at once.
    for (std::size_t i = 0; i < std::size(kGuiBoxes); ++i) {
        if (i == kStayOnTopBox) {
            // The folder comes between the four job boxes and "on top" in the load order.
            defaultIsoShown = ReadSetting(kKeyDefaultIso);
        }
        setGuiBox(i, SettingIsOne(QLatin1String(kGuiBoxes[i].key)));
    }
    if (ReadSetting(kKeyHdlConfig).isEmpty()) {
        WriteSetting(kKeyHdlConfig, defaultPath);
    }
    hdlConfigShown = HdlDumpConfPath();
    titlesFileShown = ReadSetting(kKeyTitlesFile);
    // The folder in use: the chosen one, else the cache folder.
    unpackFolderShown = chd::UnpackFolder(ReadSetting(kKeyUnpackFolder));
}

QString frmSettings::HdlDumpConfPath(bool* tooLong) {
    const QString stored = ReadSetting(kKeyHdlConfig, tooLong);
    // Only an unwritable config.cfg leaves the key empty; the tool's own default is then the
    // best guess of where the user's file is.
    return stored.isEmpty() ? DefaultHdlDumpConfPath() : stored;
}

HdlDumpConfValues frmSettings::ConfValues() const {
    if (!built) {
        return confShown;
    }
    HdlDumpConfValues values;
    for (const ConfBoxBinding& binding : kConfBoxes) {
        values.*binding.value = (this->*binding.control)->isChecked();
    }
    for (const ConfTextBinding& binding : kConfTexts) {
        values.*binding.value = (this->*binding.control)->text();
    }
    return values;
}

void frmSettings::ShowConfValues(const HdlDumpConfValues& values) {
    confShown = values;
    if (!built) {
        return;
    }
    for (const ConfBoxBinding& binding : kConfBoxes) {
        (this->*binding.control)->setChecked(values.*binding.value);
    }
    for (const ConfTextBinding& binding : kConfTexts) {
        (this->*binding.control)->setText(values.*binding.value);
    }
}

namespace {
const QString kPathTooLong = QStringLiteral("The hdl_dump config file path is too long.");
} // namespace

void frmSettings::LoadHdlDumpConf() {
    bool tooLong = false;
    const QString path = HdlDumpConfPath(&tooLong);
    // The cut path names some other file, which must be neither read nor written.
    if (tooLong) {
        ShowMessage(this, MsgIcon::Warning, kPathTooLong);
        return;
    }
    if (!FileExists(path)) {
        ShowMessage(this, MsgIcon::Warning, notFoundText(path));
        return;
    }
    QByteArray bytes;
    if (!ReadBytesFile(path, bytes)) {
        // The save refuses to replace a file it cannot read, so nothing is lost by keeping
        // the tab as it is.
        return;
    }
    HdlDumpConfValues values = ConfValues();
    HdlDumpConfRawTexts raw;
    ApplyHdlDumpConfText(bytes, values, &raw);
    ShowConfValues(values);
    // What the boxes show after a text box has cut a value to its length (taken from the boxes
    // once they are built).
    if (raw.discDatabase) {
        keptDiscDatabase = KeptText{*raw.discDatabase, built ? txtDiscDatabase->text() : QString()};
    }
    if (raw.targetKbps) {
        keptTargetKbps = KeptText{*raw.targetKbps, built ? txtTargetkbps->text() : QString()};
    }
}

bool frmSettings::SaveHdlDumpConf() {
    // What is kept unchanged is told by the boxes.
    BuildControls();
    bool tooLong = false;
    const QString path = HdlDumpConfPath(&tooLong);
    if (tooLong) {
        ShowMessage(this, MsgIcon::Warning, kPathTooLong);
        return false;
    }
    QByteArray existing;
    // The file's other lines are kept; a file that exists but cannot be read would lose them,
    // so it is not replaced.
    bool ok = !FileExists(path) || ReadBytesFile(path, existing);
    if (ok) {
        HdlDumpConfRawTexts keep;
        if (keptDiscDatabase && txtDiscDatabase->text() == keptDiscDatabase->shown) {
            keep.discDatabase = keptDiscDatabase->raw;
        }
        if (keptTargetKbps && txtTargetkbps->text() == keptTargetKbps->shown) {
            keep.targetKbps = keptTargetKbps->raw;
        }
        ok = WriteFileAtomically(path, BuildHdlDumpConfText(ConfValues(), existing, keep));
    }
    if (!ok) {
        ShowMessage(this, MsgIcon::Warning,
                    QStringLiteral("Your hdl_dump settings could not be saved to ") + path +
                        QLatin1Char('.'));
    }
    return ok;
}

bool frmSettings::Unload() {
    if (unloaded) {
        return true;
    }
    // The path can only be mended in this window, so it stays open with the user's edits.
    if (!SaveHdlDumpConf()) {
        return false;
    }
    unloaded = true;
    hide();
    parts.unloaded();
    return true;
}

void frmSettings::closeEvent(QCloseEvent* event) {
    if (Unload()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void frmSettings::TabStrip2_Click(int index) {
    const QString caption = TabStrip2->tabText(index);
    fmHDL_Dump->setVisible(caption == QLatin1String("HDL_Dump"));
    fmGUI->setVisible(caption == QLatin1String("GUI"));
    fmTools->setVisible(caption == QLatin1String("Tools"));
}

void frmSettings::setGuiBox(std::size_t box, bool checked) {
    if (guiChecked[box] == checked) {
        return;
    }
    guiChecked[box] = checked;
    if (built) {
        QCheckBox* control = this->*kGuiBoxes[box].control;
        const QSignalBlocker quiet(control);
        control->setChecked(checked);
    }
    // Shutdown and standby after the jobs exclude each other: the box just ticked wins, and
    // unticking the other one writes its key as its own change does.
    const std::size_t other =
        box == kShutdownPcBox ? kStandbyBox : box == kStandbyBox ? kShutdownPcBox : kNoBox;
    if (other != kNoBox && checked && guiChecked[other]) {
        setGuiBox(other, false);
    } else if (box == kStayOnTopBox) {
        chkStayOnTop_Change();
    }
    WriteSetting(QLatin1String(kGuiBoxes[box].key), boxValue(checked));
}

void frmSettings::AddFormatDisk(const QString& entry) {
    BuildControls();
    cmbHD->addItem(entry);
    cmbHD->setCurrentIndex(0);
}

void frmSettings::chkStayOnTop_Change() {
    const bool on = guiChecked[kStayOnTopBox];
    SetTopmost(&parts.mainWindow, on);
    SetTopmost(this, on);
    // A hidden status window is decided again when the next job run opens it.
    if (QWidget* status = parts.statusWindow(); status && status->isVisible()) {
        SetTopmost(status, on);
    }
}

void frmSettings::cmdDefaultISO_Click() {
    const std::optional<QString> folder =
        dialogs().PickFolder(this, QStringLiteral("Select PS2 Game ISO directory"));
    // An item without a file-system path is treated like a cancelled picker.
    if (!folder || folder->isEmpty()) {
        return;
    }
    QString path = *folder;
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    WriteSetting(kKeyDefaultIso, path);
    txtDefaultISO->setText(path);
}

void frmSettings::cmdUnpackFolder_Click() {
    const std::optional<QString> folder =
        dialogs().PickFolder(this, QStringLiteral("Select the folder for unpacked CHD images"));
    if (!folder || folder->isEmpty()) {
        return;
    }
    const QString path = chd::UnpackFolder(*folder);
    WriteSetting(kKeyUnpackFolder, path);
    txtUnpackFolder->setText(path);
}

void frmSettings::cmdHDLDumpConfig_Click() {
    FileDialogRequest request;
    // The Linux tool's own file is the hidden ~/.hdl_dump.conf, and a user may keep the file
    // under any name.
    request.filter =
        QStringLiteral("HDL_Dump Config File|hdl_dump.conf;.hdl_dump.conf|All files|*|");
    request.showHidden = true;
    request.initialDirectory = ReadSetting(kKeyHdlConfig);
    const std::optional<QString> chosen = dialogs().OpenFile(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // config.cfg hands back at most 254 characters, so a longer path would later name another
    // file.
    const QString& stored = *chosen;
    if (stored.size() > kMaxIniValueLength) {
        ShowMessage(this, MsgIcon::Warning, kPathTooLong);
        return;
    }
    txtHDLDumpConfig->setText(stored);
    WriteSetting(kKeyHdlConfig, stored);
}

void frmSettings::cmdTitlesFile_Click() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Game Title Lists (*.txt;*.csv)|*.txt;*.csv|All Files (*.*)|*.*|");
    request.initialDirectory = ReadSetting(kKeyTitlesFile);
    const std::optional<QString> chosen = dialogs().OpenFile(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    txtTitlesFile->setText(*chosen);
    WriteSetting(kKeyTitlesFile, *chosen);
    // Said once here, where the user can mend the file, not at every game that is looked up.
    QFile file(*chosen);
    const int malformed =
        file.open(QIODevice::ReadOnly) ? titles::ParseTitleList(file.readAll()).malformedLines : 0;
    if (malformed > 0) {
        ShowMessage(this, MsgIcon::Information,
                    (malformed == 1 ? QStringLiteral("1 line of ")
                                    : QString::number(malformed) + QStringLiteral(" lines of ")) +
                        *chosen +
                        QStringLiteral(" could not be read as ID;Title and will be skipped."));
    }
}
