// Starts PS2 Deck offscreen in a prepared demo folder and writes a PNG of each window and view.
// Usage: ps2deck_screenshots DEMO_FOLDER OUTPUT_FOLDER
// Message boxes are answered OK/No and the console is taken as reachable, so nothing blocks.
#include "Program.h"
#include "ProgramParts.h"
#include "QuietSeams.h"
#include "jobs/HostPower.h"
#include "jobs/JobList.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmStatus.h"
#include "net/EchoFacility.h"
#include "settings/SettingsWindowKeeper.h"
#include "settings/frmSettings.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace {
QString outputFolder;

void save(QWidget* window, const QString& name) {
    window->repaint();
    QApplication::processEvents();
    const QString path = outputFolder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ps2deck_screenshots DEMO_FOLDER OUTPUT_FOLDER\n");
        return 100;
    }
    SetAppDirForTests(QString::fromLocal8Bit(argv[1]));
    // The demo's fake disks when run.sh laid them out, else none of this PC's.
    if (qEnvironmentVariableIsEmpty("PS2DECK_SYS_ROOT")) {
        quiet::ListNoDisks(QString::fromLocal8Bit(argv[1]));
    }
    outputFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputFolder);
    quiet::QuietDialogs quietDialogs;
    quiet::AnsweringEcho echo;
    quiet::NoHostPower power;
    SetDialogs(&quietDialogs);
    SetEchoFacilityForTests(&echo);
    SetHostPowerForTests(&power);

    std::unique_ptr<frmMain> w(Main());
    w->cmdAttach->click();
    save(w.get(), QStringLiteral("install-view"));
    w->optBrowse->click();
    if (w->lstHD->model()->rowCount() > 2) {
        w->lstHD->setCurrentIndex(w->lstHD->model()->index(2, 0));
    }
    save(w.get(), QStringLiteral("browse-view"));

    // A copy to the PC, an install and a copy into a folder that is not there, so one row shows
    // an error.
    const QString iso = AppDir() + QStringLiteral("iso/");
    PartsOf(*w).jobs->AddJob(QStringLiteral("Copy to PC"), QStringLiteral("127.0.0.1"),
                             iso + QStringLiteral("Ico copy.iso"), QStringLiteral("Ico"), {}, {},
                             {});
    PartsOf(*w).jobs->AddJob(
        QStringLiteral("Install"), iso + QStringLiteral("Sly 2 Band of Thieves.iso"),
        QStringLiteral("127.0.0.1"), QStringLiteral("Sly 2 Band of Thieves"),
        QStringLiteral("SCUS_972.16"), QStringLiteral("DVD-ROM"), QStringLiteral("+1+3"));
    PartsOf(*w).jobs->AddJob(QStringLiteral("Copy to PC"), QStringLiteral("127.0.0.1"),
                             AppDir() + QStringLiteral("missing/Rez.iso"), QStringLiteral("Rez"),
                             {}, {}, {});
    PartsOf(*w).jobs->EnableJobButtons();
    QFile::remove(iso + QStringLiteral("Ico copy.iso"));

    // The status window is grabbed once the install is well under way.
    QTimer watch;
    bool statusSaved = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        frmStatus* status = PartsOf(*w).status->Window();
        if (!statusSaved && status &&
            w->lstJob->topLevelItem(1)->text(0) == QStringLiteral("Active") &&
            status->prgCurrent->value() >= 40 &&
            status->lblRemaining->text() != QStringLiteral("n/a")) {
            statusSaved = true;
            save(status, QStringLiteral("status-window"));
        }
    });
    watch.start(20);
    w->optJobQueue->click();
    w->cmdStart->click();
    QFile::remove(iso + QStringLiteral("Ico copy.iso"));
    w->showNormal();
    w->optJobQueue->click();
    save(w.get(), QStringLiteral("job-queue"));
    w->cmdControls->click();

    frmSettings* settings = PartsOf(*w).settings->Window();
    settings->show();
    const QList<QTabBar*> tabs = settings->findChildren<QTabBar*>();
    const QStringList names{QStringLiteral("settings-hdl_dump"), QStringLiteral("settings-gui"),
                            QStringLiteral("settings-tools")};
    for (int i = 0; i < names.size(); ++i) {
        if (!tabs.isEmpty()) {
            tabs.first()->setCurrentIndex(i);
        }
        save(settings, names.at(i));
    }
    settings->hide();
    for (const QString& text : quietDialogs.messages) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    return 0;
}
