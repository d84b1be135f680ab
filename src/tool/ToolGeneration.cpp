#include "tool/ToolGeneration.h"

#include "tool/Paths.h"
#include "tool/QuietToolRun.h"

#include <QCoreApplication>
#include <QEventLoop>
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
        QEventLoop loop;
        connect(this, &ToolGeneration::Known, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return caps;
}

void ToolGeneration::stepEnded() {
    const ToolResult& result = run->Result();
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
