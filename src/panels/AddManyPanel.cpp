/*
 * Turns picked or dropped image files into pending install jobs, one at a time. The button and the
 * window's event filter both end in AddImages, which checks tool, target and install files,
 * expands folders through ImageFiles, then hands each file to addImage, or to addChd for a CHD,
 * which unpacks it and calls addImage on the result. The reading flag keeps a second batch out
 * while the progress dialog lets events run. Refusals are collected during the loop and shown
 * after it, so that no report interrupts the batch.
 */
#include "panels/AddManyPanel.h"

#include "interpret/DiscInfo2Parser.h"
#include "jobs/JobCommands.h"
#include "jobs/JobList.h"
#include "tool/ConnectionState.h"
#include "jobs/InstallChecks.h"
#include "jobs/ChdImages.h"
#include "chd/UnpackedImages.h"
#include "panels/ChdUnpackDialog.h"
#include "panels/InstallPanel.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {

// Lower case is required: IsImageName lowers the suffix before it looks here, so an entry with a
// capital would never match.
const QStringList& ImageSuffixes() {
    static const QStringList suffixes{QStringLiteral("iso"), QStringLiteral("cue"),
                                      QStringLiteral("nrg"), QStringLiteral("gi"),
                                      QStringLiteral("iml"), QStringLiteral("chd")};
    return suffixes;
}

// The suffix is what follows the last dot: "Game.v1.ISO" gives "iso" and counts, "Game.iso.bak"
// does not.
bool IsImageName(const QString& path) {
    return ImageSuffixes().contains(QFileInfo(path).suffix().toLower());
}

// The folder's own images first, then those of each subfolder, each in name order.
QStringList ImagesIn(const QString& folder, int depth) {
    // depth counts the levels still to descend: ImageFiles passes 1, the subfolders get 0 and
    // stop. That bound also ends the walk when a linked folder points back to its parent.
    QStringList found;
    const QDir dir(folder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden, order)) {
        if (IsImageName(entry.fileName())) {
            found << entry.filePath();
        }
    }
    if (depth > 0) {
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, order)) {
            found << ImagesIn(entry.filePath(), depth - 1);
        }
    }
    return found;
}

// Folders pass as well and suffixes are not looked at, so a drag of any local path is accepted;
// whether it holds images is settled in ImageFiles. Web links are dropped, and null data gives an
// empty list.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

AddManyPanel::AddManyPanel(frmMain& main, ToolSession& tool, JobList& jobs,
                           ConnectionState& connection, InstallPanel& install)
    : QObject(&main), f(main), tool(tool), queue(jobs), connection(connection), install(install) {
    connect(f.cmdAddMany, &QPushButton::clicked, this, &AddManyPanel::cmdAddMany_Click);
    f.setAcceptDrops(true);
    f.installEventFilter(this);
}

bool AddManyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &f) {
        return QObject::eventFilter(watched, event);
    }
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only while the install controls are usable: not during a run, not while reading.
        if (!reading && f.cmdAddMany->isEnabled() && !LocalFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalFiles(drop->mimeData());
        // Asked again at the drop, since a batch may have begun or the controls gone off after the
        // drag was accepted.
        if (reading || !f.cmdAddMany->isEnabled() || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        AddImages(paths);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AddManyPanel::cmdAddMany_Click() {
    // AddImages repeats both checks, because drops reach it directly; here they spare the user a
    // file dialog whose choice would be refused.
    if (reading || !connection.CheckTool()) {
        return;
    }
    FileDialogRequest request;
    request.filter = InstallPanel::ImageFilter();
    request.defaultExtension = QStringLiteral("*.iso");
    request.initialDirectory = ReadSettingPath(QStringLiteral("DefaultISO"));
    const std::optional<QStringList> chosen = dialogs().OpenFiles(&f, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    AddImages(*chosen);
}

QStringList AddManyPanel::ImageFiles(const QStringList& paths) {
    QStringList files;
    QSet<QString> seen;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A file named directly skips the suffix test, so a picked "game.bin" is still read and
        // judged by the tool.
        const QStringList found =
            info.isDir() ? ImagesIn(info.filePath(), 1) : QStringList{info.filePath()};
        for (const QString& file : found) {
            // Duplicates are found by absolute path and the first occurrence keeps its place: a
            // folder dropped together with an image from inside it yields that image once. Links
            // are not resolved, so a link and its target count as two files.
            const QString key = QFileInfo(file).absoluteFilePath();
            if (!seen.contains(key)) {
                seen.insert(key);
                files << file;
            }
        }
    }
    return files;
}

AddManyPanel::Added AddManyPanel::addChd(const QString& path, const QString& destination) {
    const chd::UnpackResult unpacked = ChdUnpackDialog::UnpackUnder(progress, path);
    if (!unpacked.ok()) {
        if (unpacked.end == chd::UnpackResult::End::ChdmanMissing) {
            return Added::ChdmanMissing;
        }
        if (const QString problem = ChdUnpackProblem(unpacked, path); !problem.isEmpty()) {
            unpackProblems << problem;
        }
        return Added::NotUnpacked;
    }
    // The job is given the CHD's own path; the unpacked image serves this one reading and is gone
    // before the job runs.
    const bool game = addImage(path, destination, unpacked.image);
    // One unpacked image at a time, so that a batch of CHDs never fills the disk; the job
    // unpacks its CHD again when it starts.
    chd::RemoveUnpacked(path, ChdUnpackFolder());
    return game ? Added::Game : Added::NoGame;
}

bool AddManyPanel::addImage(const QString& path, const QString& destination,
                            const QString& readFrom) {
    // Always one quoted word, so a path with quotes or a trailing backslash stays one argument.
    tool.HDL_Command(QStringLiteral("cdvd_info2 ") + QuoteAlways(readFrom));
    // LastOutput is the answer to the latest command, so it must be parsed before anything else
    // calls HDL_Command.
    const interpret::DiscInfo2Result disc = interpret::ParseDiscInfo2(tool.LastOutput());
    if (!disc.isResult || disc.startup.isEmpty() || !StartupFileIsValid(disc.startup)) {
        return false;
    }
    // The file name offered as a title source comes from path, not readFrom, so a CHD is named
    // after itself and not after its unpacked image. Only the last suffix is cut: "Game v1.2.iso"
    // gives "Game v1.2".
    const titles::ChosenTitle chosen =
        install.Titles.Choose(disc.startup, disc.label, QFileInfo(path).completeBaseName());
    if (chosen.title.isEmpty() || !GameNameLengthProblem(chosen.title).isEmpty()) {
        return false;
    }
    // Anything but "CD" or "DVD" from the tool falls back to the type selected in the window.
    const QString type = disc.media == QLatin1String("CD")    ? QStringLiteral("CD-ROM")
                         : disc.media == QLatin1String("DVD") ? QStringLiteral("DVD-ROM")
                                                              : f.cmbType->currentText();
    queue.AddJob(QStringLiteral("Install"), path, destination, chosen.title, disc.startup, type,
                 FlagsCell(chosen.flags, install.DmaText()));
    // Count() is taken after AddJob so that it addresses the job just added; swapping the two
    // calls would give the size to another row.
    queue.SetSizeKb(queue.Count(), disc.sizeKb);
    queue.EnableJobButtons();
    return true;
}

void AddManyPanel::AddImages(const QStringList& paths) {
    if (reading || !connection.CheckTool()) {
        return;
    }
    // Checked once for the whole batch: without a target every install would be refused.
    const QString destination = connection.CurrentTarget();
    if (destination.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning,
                    f.optLocal->isChecked()
                        ? QStringLiteral("No hard-drive selected.")
                        : QStringLiteral("Please enter the IP address of your PlayStation2."));
        return;
    }
    if (!InstallPanel::CheckInstallFiles(f)) {
        return;
    }
    QStringList files = ImageFiles(paths);
    if (files.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, QStringLiteral("No image files were found there."));
        return;
    }
    // Queued, these would install the .zso beside them instead; no need to read them.
    QStringList shadowed;
    if (toolGeneration().AwaitCapabilities().generation == ToolBuild::Current) {
        // erase returns the iterator after the removed element, so the loop steps forward itself
        // only when it keeps a file; stepping in both cases would skip the neighbour of each
        // removed one.
        for (auto file = files.begin(); file != files.end();) {
            if (ZsoSibling(*file).isEmpty()) {
                ++file;
                continue;
            }
            shadowed << QFileInfo(*file).fileName();
            file = files.erase(file);
        }
    }

    // Raised here and lowered after the loop together with the hold on saving. A return added in
    // between would leave both set and block later batches.
    reading = true;
    // One write of jobs.cfg for the batch, not one (with its sync to disk) per image.
    queue.HoldSaving(true);
    const int total = static_cast<int>(files.size());
    progress = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, total, &f);
    progress->setObjectName(QStringLiteral("dlgAddMany"));
    progress->setWindowTitle(ProgramTitle());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Otherwise setValue(total) would reset and hide the dialog by itself; closing and deleting it
    // is left to the code after the loop.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->open();

    QStringList rejected;
    unpackProblems.clear();
    bool chdmanMissing = false;
    // progress is a QPointer and turns null if the dialog is destroyed, hence the test before
    // wasCanceled. A cancel ends the loop between files; jobs queued until then stay, and the
    // reports below still appear.
    for (int i = 0; i < total && progress && !progress->wasCanceled(); ++i) {
        const QString& file = files.at(i);
        progress->setLabelText(QStringLiteral("Reading %1 of %2: %3")
                                   .arg(i + 1)
                                   .arg(total)
                                   .arg(QFileInfo(file).fileName()));
        // The value counts finished files: during the second of 3 the label says "2 of 3" and the
        // bar stands at 1. On a modal dialog setValue also processes events, which lets a click on
        // Cancel register.
        progress->setValue(i);
        if (!IsChdPath(file)) {
            if (!addImage(file, destination, file)) {
                rejected << QFileInfo(file).fileName();
            }
            continue;
        }
        // After the first CHD that finds no chdman the others are passed over, so the user gets
        // one message; images of other kinds are still read.
        if (chdmanMissing) {
            continue;
        }
        // NotUnpacked stays out of the rejected list: nothing was read, so nothing is known about
        // the image, and addChd has already noted any warning.
        switch (addChd(file, destination)) {
        case Added::Game:
        case Added::NotUnpacked:
            break;
        case Added::NoGame:
            rejected << QFileInfo(file).fileName();
            break;
        case Added::ChdmanMissing:
            chdmanMissing = true;
            break;
        }
    }
    if (progress) {
        progress->setValue(total);
        progress->close();
        progress->deleteLater();
        progress = nullptr;
    }
    reading = false;
    queue.HoldSaving(false);

    QStringList report;
    if (!rejected.isEmpty()) {
        const QString count = rejected.size() == 1
                                  ? QStringLiteral("1 file is not a PS2 game image:")
                                  : QString::number(rejected.size()) +
                                        QStringLiteral(" files are not PS2 game images:");
        report << count + QStringLiteral("\r\n") + rejected.join(QStringLiteral("\r\n"));
    }
    if (!shadowed.isEmpty()) {
        const QString count =
            shadowed.size() == 1
                ? QStringLiteral("1 image was not queued, because hdl_dump would install the .zso "
                                 "file beside it instead. Move or rename one of them:")
                : QString::number(shadowed.size()) +
                      QStringLiteral(" images were not queued, because hdl_dump would install the "
                                     ".zso file beside each instead. Move or rename one of each "
                                     "pair:");
        report << count + QStringLiteral("\r\n") + shadowed.join(QStringLiteral("\r\n"));
    }
    if (!report.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, report.join(QStringLiteral("\r\n\r\n")));
    }
    if (chdmanMissing) {
        ShowMessage(&f, MsgIcon::Warning, chd::MissingChdmanText());
    }
    if (!unpackProblems.isEmpty()) {
        ShowMessage(&f, MsgIcon::Warning, unpackProblems.join(QStringLiteral("\r\n")));
    }
}
