#include "tool/ToolGeneration.h"

#include "tool/Paths.h"
#include "tool/QuietToolRun.h"
#include "tool/Wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {
// The usage of a working tool comes at once; a tool that hangs is not waited for long.
constexpr int kProbeTimeoutMs = 10000;

ToolGenerationReader& reader() {
    static ToolGenerationReader one;
    return one;
}

QPointer<ToolGeneration>& instance() {
    static QPointer<ToolGeneration> one;
    return one;
}
} // namespace

ToolGeneration::ToolGeneration(QObject* parent) : QObject(parent) {
    // A probe still going when the program quits is ended with it, and no next step starts.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &ToolGeneration::abandon);
    }
    run = new QuietToolRun(this);
    connect(run, &QuietToolRun::Ended, this, &ToolGeneration::stepEnded);
}

ToolGeneration::~ToolGeneration() = default;

ToolGeneration::Fingerprint ToolGeneration::current() {
    Fingerprint print;
    print.path = ToolPath();
    const QFileInfo info(print.path);
    if (info.exists()) {
        print.modified = info.lastModified();
        print.size = info.size();
    }
    return print;
}

void ToolGeneration::StartIfChanged() {
    startPending = false;
    if (step != Step::Idle) {
        return;
    }
    const Fingerprint now = current();
    if (probedOnce && now == probed) {
        return;
    }
    probed = now;
    probedOnce = true;
    if (now.size < 0 || !FileExists(now.path)) {
        caps = ToolCapabilities{};
        emit Known(caps);
        return;
    }
    usage.clear();
    step = Step::Usage;
    run->Start(now.path, {}, AppDir(), kProbeTimeoutMs);
}

const ToolCapabilities& ToolGeneration::AwaitCapabilities() {
    StartIfChanged();
    if (step != Step::Idle) {
        EventWait wait;
        const QMetaObject::Connection known =
            connect(this, &ToolGeneration::Known, this, [&wait] { wait.Finish(); });
        if (wait.Exec() == WaitEnd::Quitting) {
            abandon();
        }
        disconnect(known);
    }
    return caps;
}

void ToolGeneration::abandon() {
    startPending = false;
    if (step == Step::Idle) {
        return;
    }
    abandoning = true;
    run->StopNow();
    abandoning = false;
}

void ToolGeneration::stepEnded() {
    const ToolResult& result = run->Result();
    if (abandoning) {
        // What the tool is was not learnt: the next command asks again, and waiters go on with
        // what was known before.
        step = Step::Idle;
        probedOnce = false;
        emit Known(caps);
        return;
    }
    if (step == Step::Usage) {
        if (result.end == ToolResult::End::FailedToStart) {
            step = Step::Idle;
            caps = ToolCapabilities{};
            emit Known(caps);
            return;
        }
        usage = result.output;
        step = Step::InjectHelp;
        run->Start(probed.path, {QStringLiteral("inject_dvd")}, AppDir(), kProbeTimeoutMs);
        return;
    }
    step = Step::Idle;
    caps = reader() ? reader()(usage, result.output) : ToolCapabilities{};
    emit Known(caps);
}

void SetToolGenerationReader(ToolGenerationReader newReader) { reader() = std::move(newReader); }

ToolGeneration& toolGeneration() {
    QPointer<ToolGeneration>& one = instance();
    if (!one) {
        // Lives as long as the application; tests reset it between cases.
        one = new ToolGeneration(QCoreApplication::instance());
    }
    return *one;
}

void resetToolGeneration() {
    QPointer<ToolGeneration>& one = instance();
    delete one.data();
    one = nullptr;
}
