#pragma once
#include <QEventLoop>
#include <QTimer>

// How a wait ended.
enum class WaitEnd { Done, TimedOut, Quitting };

// A nested event loop that ends when Finish() is called, when its time-out passes, or when the
// application quits. Once the application is quitting every nested loop returns at once, so a
// wait that did not look at that would spin; here it ends the wait as Quitting instead.
class EventWait {
public:
    // timeoutMs < 0: no time-out.
    explicit EventWait(int timeoutMs = -1);
    // Ends the wait (also before Exec: Exec then returns at once).
    void Finish();
    // Processes events until the wait ends.
    WaitEnd Exec(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

private:
    QEventLoop loop;
    QTimer timer;
    bool finished = false;
};
