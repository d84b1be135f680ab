// A started main window on a loopback console, a recording host-power fake, and helpers that
// act on the status window while a run is going on.
#pragma once
#include "jobs/JobList.h"
#include "jobs/frmStatus.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/FakeHostPower.h"
#include "support/QtPrinters.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "tool/modMain.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

inline const QString kConsole = QStringLiteral("127.0.0.1");

// Fast transfers: a 40 MB disc takes two progress records and a few milliseconds.
inline const QByteArray kFastWorld = "set time_scale=0.001\n"
                                     "console 127.0.0.1 size_mb=100000\n"
                                     "disk {dev}/sda size_mb=100000 formatted=yes\n"
                                     "optical {dev}/sr0 disc=yes startup=SLUS_200.02 name=DISC "
                                     "size_kb=40960\n"
                                     "game 127.0.0.1 \"Old Game\" startup=SLUS_100.01 "
                                     "size_kb=20480\n";

class JobsFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        power = std::make_unique<FakeHostPower>();
        power->runs = [this] { return ToolRuns(); };
        echo->reachable.insert(kConsole);
    }

    void TearDown() override {
        watchers.clear();
        power.reset();
        AppFixture::TearDown();
    }

    // Starts the program with these config.cfg lines (the IP is the loopback console).
    frmMain* Start(QStringList config = {}, const QByteArray& world = kFastWorld) {
        config.prepend(QStringLiteral("IP=") + kConsole);
        WriteConfig(config);
        WriteSimState(world);
        frmMain* w = StartMain();
        power->toolIdle = [w] { return PartsOf(*w).tool->Runner()->Ready(); };
        Click(w, "optJobQueue");
        dialogs->messages.clear();
        return w;
    }

    // Adds a job the way the panels do: the row, then the three buttons.
    void Add(frmMain* w, const QString& task, const QString& source, const QString& destination,
             const QString& name = {}, const QString& startup = {}, const QString& type = {},
             const QString& flags = {}) {
        PartsOf(*w).jobs->AddJob(task, source, destination, name, startup, type, flags);
        PartsOf(*w).jobs->EnableJobButtons();
    }

    // An install from the optical drive onto the console.
    void AddInstall(frmMain* w, const QString& name) {
        Add(w, QStringLiteral("Install"), DevPath("sr0"), kConsole, name, QString(),
            QStringLiteral("DVD-ROM"));
    }

    // Forgets the tool runs so far.
    void ClearRuns() { QFile::remove(Path(QStringLiteral("argv.log"))); }

    // The runs of one command word, in order.
    QList<QStringList> RunsOf(const QString& command) const {
        QList<QStringList> found;
        for (const QStringList& argv : ToolRuns()) {
            if (!argv.isEmpty() && argv.first() == command) {
                found << argv;
            }
        }
        return found;
    }

    // Every "Result" cell, first row first.
    static QStringList Results(frmMain* w) {
        QStringList results;
        for (int i = 0; i < w->lstJob()->topLevelItemCount(); ++i) {
            results << w->lstJob()->topLevelItem(i)->text(0);
        }
        return results;
    }

    // Runs action once, from the event loop of the run, the first time condition holds.
    void When(std::function<bool()> condition, std::function<void()> action) {
        auto timer = std::make_unique<QTimer>();
        QTimer* t = timer.get();
        t->setInterval(2);
        QObject::connect(t, &QTimer::timeout, t, [t, condition, action] {
            if (condition()) {
                t->stop();
                action();
            }
        });
        t->start();
        watchers.push_back(std::move(timer));
    }

    // Runs probe at each step of the run's tool commands while the status window is open: as
    // each command starts, as its output arrives and as it ends. Tied to the run's own events
    // rather than to a clock, a probe sees every job however slowly the machine runs it.
    void WhileRunning(frmMain* w, std::function<void(frmStatus&)> probe) {
        auto context = std::make_unique<QObject>();
        const auto each = [w, probe] {
            if (frmStatus* status = StatusWindow(w)) {
                probe(*status);
            }
        };
        ToolSession* tool = PartsOf(*w).tool.get();
        QObject::connect(tool, &ToolSession::commandStarted, context.get(), each);
        QObject::connect(tool, &ToolSession::chunk, context.get(), each);
        QObject::connect(tool, &ToolSession::ended, context.get(), each);
        watchers.push_back(std::move(context));
    }

    // Presses "Start Job List". A run that has not ended after the deadline is a fault: it is
    // stopped, its tool cancelled, so the test fails instead of hanging.
    void RunJobs(frmMain* w, int deadlineMs = 60000) {
        QTimer watchdog;
        bool reported = false;
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [w, &watchdog, &reported] {
            if (!StatusWindow(w)) {
                return;
            }
            if (!reported) {
                ADD_FAILURE() << "the run did not end by itself";
                reported = true;
                watchdog.setInterval(500);
            }
            modMain().StopRequested = true;
            if (!PartsOf(*w).tool->Runner()->Ready()) {
                PartsOf(*w).tool->Runner()->Cancel();
            }
        });
        watchdog.start(deadlineMs);
        Click(w, "cmdStart");
        EXPECT_EQ(StatusWindow(w), nullptr) << "the status window outlived the run";
    }

    // True once the tool has logged a run of this command word (its Ctrl+C handler is set).
    bool ToolStarted(const QString& command, int times = 1) const {
        return RunsOf(command).size() >= times;
    }

    std::unique_ptr<FakeHostPower> power;
    // The probes and their connections, ended before the window goes.
    std::vector<std::unique_ptr<QObject>> watchers;
};
