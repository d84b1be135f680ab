#include "tool/Wait.h"

namespace {
constexpr int kDoneCode = 0x5044;
constexpr int kTimedOutCode = 0x5045;
} // namespace

EventWait::EventWait(int timeoutMs) {
    timer.setSingleShot(true);
    // A wait of its full time, never the 5 % less a coarse timer may take.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this] { loop.exit(kTimedOutCode); });
    if (timeoutMs >= 0) {
        timer.start(timeoutMs);
    }
}

void EventWait::Finish() {
    finished = true;
    loop.exit(kDoneCode);
}

WaitEnd EventWait::Exec(QEventLoop::ProcessEventsFlags flags) {
    if (finished) {
        return WaitEnd::Done;
    }
    const int code = loop.exec(flags);
    if (code == kDoneCode || finished) {
        return WaitEnd::Done;
    }
    if (code == kTimedOutCode) {
        return WaitEnd::TimedOut;
    }
    // QCoreApplication::exit() ends every running loop with its code, and every loop started
    // after it with -1 at once.
    return WaitEnd::Quitting;
}
