// Shared set-up of the install, browse and Make ISO panel tests: a small world for the stand-in
// tool, the main window started against it, and clicks on list rows and pop-up menu entries.
#pragma once
#include "jobs/JobList.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/ListViews.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace panels_test {

using Runs = QList<QStringList>;

// One console, two local PS2 disks, two drives with a disc and one without.
inline const QByteArray kWorld =
    "console 127.0.0.1 size_mb=512\n"
    "disk {dev}/sda size_mb=152625 formatted=yes\n"
    "disk {dev}/sdb size_mb=76319 formatted=yes\n"
    "optical {dev}/sr0 disc=yes startup=SLUS_203.12 name=FFX size_kb=4194304 type=DVD\n"
    "optical {dev}/sr1 disc=no size_mb=4096\n"
    "optical {dev}/sr2 disc=yes startup=SCUS_971.13 name=ICO size_kb=1048576 type=CD\n"
    "game 127.0.0.1 \"My Game\" startup=SLUS_200.01 size_kb=131072 type=DVD\n"
    "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=131072 type=CD\n"
    "game {dev}/sda \"Grand Theft Auto\" startup=SLES_503.30 size_kb=1048576 type=DVD flags=+3\n"
    "game {dev}/sda Okami startup=SLUS_215.15 size_kb=1048576 type=DVD\n";

inline QStringList Cells(const QTreeWidgetItem* item) {
    QStringList cells;
    for (int c = 0; item && c < item->columnCount(); ++c) {
        cells << item->text(c);
    }
    return cells;
}

inline QStringList JobCells(frmMain* w, int row) {
    return Cells(w->lstJob()->topLevelItem(row));
}

inline QStringList Titles(frmMain* w) {
    return test_support::ColumnTexts(w->lstHD());
}

// Clicks a row of a visible list as the user does, which makes it current and highlighted.
using test_support::ClickRow;

// Clicks an entry of a shown pop-up menu; the menu closes and triggers it as a real one does.
inline void ClickMenuEntry(QMenu* menu, QAction* entry) {
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
}

class PanelFixture : public AppFixture {
protected:
    // Starts the program against the world with the console at 127.0.0.1.
    frmMain* Start(const QByteArray& world = kWorld, QStringList config = {}) {
        config << QStringLiteral("IP=127.0.0.1") << QStringLiteral("StayOnTop=0");
        WriteConfig(config);
        WriteSimState(world);
        echo->reachable.insert(QStringLiteral("127.0.0.1"));
        frmMain* w = StartMain();
        Forget();
        return w;
    }
    // Forgets the tool runs, messages and echo requests seen so far.
    void Forget() {
        QFile::remove(Path(QStringLiteral("argv.log")));
        dialogs->messages.clear();
        echo->requests.clear();
    }
    // Reads the games of the console (LAN) or the chosen disk (local), as "Refresh" does.
    void Refresh(frmMain* w) {
        Click(w, "cmdAttach");
        Forget();
    }
    // Switches to local mode (hdd1: chosen) and reads its games.
    void GoLocal(frmMain* w) {
        Click(w, "optLocal");
        ASSERT_TRUE(w->optLocal->isChecked());
        Refresh(w);
    }
    // Chooses an image through Browse, as the user does: the open dialog answers with it.
    void ChooseImage(frmMain* w, const QString& image) {
        dialogs->QueueOpenFile(image);
        Click(w, "cmdISO");
    }
    // Makes a small ISO 9660 image of a PS2 disc with SYSTEM.CNF naming the startup file.
    QString MakeImage(const QString& name, const QString& startup, const QString& volume,
                      int sizeKb) {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        const int code = QProcess::execute(
            QStringLiteral(PS2DECK_SIM_PATH),
            {QStringLiteral("--sim-make-iso"), path, startup, volume, QString::number(sizeKb)});
        EXPECT_EQ(code, 0) << "could not make " << path.toStdString();
        QFile::remove(Path(QStringLiteral("argv.log")));
        return path;
    }
};

} // namespace panels_test
