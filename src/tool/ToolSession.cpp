#include "tool/ToolSession.h"

#include "tool/Paths.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/cStdIO.h"
#include "tool/Wait.h"
#include "tool/modMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>

namespace {
constexpr int kPasses = 4;
constexpr int kPassWaitMs = 2000;
// How often a conditional wait looks at its condition; the thread sleeps in between.
constexpr int kConditionCheckMs = 20;

const QString& unknownErrorText() {
    static const QString text = QStringLiteral(
        "An unknown error has occurred. Please try restarting the program and make sure that no "
        "other hdl_dump process is still running.");
    return text;
}

// The system could not make the process for lack of resources: that may pass by itself.
bool mayPass(const ToolResult& result) {
    return result.startErrno == EAGAIN || result.startErrno == ENOMEM ||
           result.startErrno == EMFILE || result.startErrno == ENFILE ||
           result.startErrno == EBUSY;
}
} // namespace

ToolSession::ToolSession(QObject* parent) : QObject(parent), runner(new cStdIO(this)) {
    connect(runner, &cStdIO::GotData, this, [this](const QString& data) {
        OutputArrived = true;
        emit chunk(data);
    });
}

ToolSession::~ToolSession() = default;

QString ToolCommandLine(const QString& arguments) {
    return QuoteIfSpaced(ToolPath()) + QLatin1Char(' ') + arguments;
}

QString ToolCannotRunText(const QString& reason, const QString& path) {
    return QStringLiteral("hdl_dump could not be started: ") + reason +
           QStringLiteral(". Make sure that ") + path +
           QStringLiteral(" is a program for this system and is executable (chmod +x).");
}

bool ToolSession::Busy() const { return !runner->Ready(); }

void ToolSession::SetClosing(bool on) { closing = on; }

// False when no tool ran in this pass: the runner was busy or the start failed.
bool ToolSession::runOnce(const QString& arguments) {
    if (!runner->Ready()) {
        // The runner refuses it with its own error and the running command goes on undisturbed.
        runner->ExecuteCommand(ToolCommandLine(arguments));
        lastResult = ToolResult{};
        lastResult.end = ToolResult::End::FailedToStart;
        lastResult.startErrno = EBUSY;
        return false;
    }
    runner->SetWorkingDirectory(AppDir());
    // A job's output can be endless progress; its outcome needs only the end and the messages.
    runner->SetOutputMode(modMain().JobsRunning ? OutputKeeper::Mode::Outcome
                                                : OutputKeeper::Mode::Whole);
    runner->ExecuteCommand(ToolCommandLine(arguments));
    lastResult = runner->LastResult();
    emit ended(lastResult);
    return lastResult.end != ToolResult::End::FailedToStart;
}

qint16 ToolSession::HDL_Command(const QString& strCommand) {
    // Commands are built for the tool's generation, and only one hdl_dump runs at a time.
    toolGeneration().AwaitCapabilities();
    OutputArrived = false;
    if (closing) {
        return -1;
    }
    for (int attempt = 1;; ++attempt) {
        if (runner->Ready()) {
            emit commandStarted(strCommand);
            if (runOnce(strCommand)) {
                return OutputArrived ? 1 : -1;
            }
            if (!mayPass(lastResult)) {
                // Running it again would fail the same way; the user learns why at once.
                if (lastResult.startErrno == ENOENT && !FileExists(ToolPath())) {
                    emit notice(Notice::Warning,
                                QStringLiteral("hdl_dump was not found. Place it in the same "
                                               "directory as this program and try again."));
                } else {
                    emit notice(Notice::Warning,
                                ToolCannotRunText(lastResult.startError, ToolPath()));
                }
                return -1;
            }
        }
        if (attempt >= kPasses) {
            emit notice(Notice::Warning, unknownErrorText());
            return -1;
        }
        if (WaitUntil([this] { return OutputArrived || closing; }, kPassWaitMs)) {
            return OutputArrived ? 1 : -1;
        }
    }
}

void ToolSession::HDL_Execute(const QString& strRawCommand) {
    toolGeneration().AwaitCapabilities();
    if (closing) {
        return;
    }
    if (!runner->Ready()) {
        emit notice(Notice::Critical, QStringLiteral("Unexpected error."));
        return;
    }
    emit commandStarted(strRawCommand);
    runOnce(strRawCommand);
}

QString ToolSession::RunDirect(const QString& arguments) {
    if (closing) {
        return {};
    }
    toolGeneration().AwaitCapabilities();
    if (!runOnce(arguments)) {
        return {};
    }
    return lastResult.output;
}

QString ToolSession::RunAtExit(const QString& arguments) {
    toolGeneration().AwaitCapabilities();
    if (!runOnce(arguments)) {
        return {};
    }
    return lastResult.output;
}

void ToolSession::ShowToolConsole() { runner->Interrupt(); }

bool WaitWithEvents(double seconds) {
    const int ms = seconds > 0 ? static_cast<int>(seconds * 1000.0) : 0;
    EventWait wait(ms);
    return wait.Exec() != WaitEnd::Quitting;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        EventWait wait(static_cast<int>(qMin<qint64>(left, kConditionCheckMs)));
        if (wait.Exec() == WaitEnd::Quitting) {
            return done();
        }
    }
    return true;
}
