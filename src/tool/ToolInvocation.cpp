#include "tool/ToolInvocation.h"

#include "interpret/apply/Interpreter.h"
#include "jobs/QuoteIfSpaced.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"
#include "tool/cStdIO.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {
constexpr int kPasses = 4;
constexpr int kPassWaitMs = 2000;
// How often a conditional wait looks at its condition; the thread sleeps in between.
constexpr int kConditionCheckMs = 20;
} // namespace

ToolInvocation::ToolInvocation(frmMain& main) : QObject(&main), f(main) {
    connect(f.StdIO, &cStdIO::GotData, this, &ToolInvocation::StdIO_GotData);
    connect(f.StdIO, &cStdIO::Error, this, [this](qint16 number, const QString&) {
        // 400 leaves the running command alone; every other error means nothing ran.
        if (number != 400 && running) {
            startFailed = true;
        }
    });
}

QString ToolCommandLine(const QString& arguments) {
    return QuoteIfSpaced(ToolPath()) + QLatin1Char(' ') + arguments;
}

bool ToolInvocation::runOnce(const QString& arguments) {
    runOutput.clear();
    startFailed = false;
    running = true;
    f.StdIO->SetWorkingDirectory(AppDir());
    // The runner hands back the whole output of the run; it is the one copy kept of it.
    runOutput = f.StdIO->ExecuteCommand(ToolCommandLine(arguments));
    running = false;
    if (!startFailed) {
        f.Interpret->CommandEnded(runOutput);
    }
    return !startFailed;
}

qint16 ToolInvocation::HDL_Command(const QString& strCommand) {
    // Commands are built for the tool's generation, and only one hdl_dump runs at a time.
    toolGeneration().AwaitCapabilities();
    OutputArrived = false;
    for (int attempt = 1;; ++attempt) {
        if (f.StdIO->Ready()) {
            f.txtCommand->setText(strCommand);
            f.txtOutput->clear();
            if (runOnce(strCommand)) {
                return OutputArrived ? 1 : -1;
            }
        }
        if (attempt >= kPasses) {
            ShowMessage(&f, MsgIcon::Warning,
                        QStringLiteral("An unknown error has occurred. Please try restarting the "
                                       "program and make sure that no other hdl_dump process is "
                                       "still running."));
            return -1;
        }
        if (WaitUntil([this] { return OutputArrived; }, kPassWaitMs)) {
            return 1;
        }
    }
}

void ToolInvocation::HDL_Execute(const QString& strRawCommand) {
    toolGeneration().AwaitCapabilities();
    if (!f.StdIO->Ready()) {
        ShowMessage(&f, MsgIcon::Critical, QStringLiteral("Unexpected error."));
        return;
    }
    f.txtCommand->setText(strRawCommand);
    f.txtOutput->clear();
    runOnce(strRawCommand);
}

QString ToolInvocation::RunDirect(const QString& arguments) {
    toolGeneration().AwaitCapabilities();
    if (!f.StdIO->Ready()) {
        // The runner refuses it with its own error and the running command goes on undisturbed.
        f.StdIO->ExecuteCommand(ToolCommandLine(arguments));
        return {};
    }
    runOnce(arguments);
    return runOutput;
}

void ToolInvocation::ShowToolConsole() { f.StdIO->Interrupt(); }

void ToolInvocation::StdIO_GotData(const QString& Data) {
    f.txtOutput->setPlainText(Data);
    f.Interpret->InterpretToolOutput(Data);
    OutputArrived = true;
}

void WaitWithEvents(double seconds) {
    const int ms = seconds > 0 ? static_cast<int>(seconds * 1000.0) : 0;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(qMin<qint64>(left, kConditionCheckMs)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
