#include "tool/cKillProcess.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <limits>
#include <sys/types.h>

namespace {

// Ids that kill() would read as "a whole process group" or "every process" are never valid
// here, and neither is anything that does not fit pid_t.
bool isSinglePid(qint64 pid) {
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max();
}

// Reads the state letter of a /proc/PID/stat line:
//   1234 (hdl_dump) S 1200 1234 ...
// The command name may itself hold blanks and parentheses, so the state is the first field
// after the last ")". Returns 0 when the line has no such field.
char StatState(const QByteArray& line) {
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size() || line.at(close + 1) != ' ') {
        return 0;
    }
    return line.at(close + 2);
}

} // namespace

bool cKillProcess::PIDInUse(qint64 lProcessID) {
    if (!isSinglePid(lProcessID)) {
        return false;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(lProcessID));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const char state = StatState(stat.readAll());
    // Z: ended, not yet reaped; X: being torn down.
    return state != 0 && state != 'Z' && state != 'X';
}

bool cKillProcess::KillProcess(qint64 lProcessID) {
    // An ended process (a zombie not yet reaped takes a signal without a word) has nothing to end.
    if (!isSinglePid(lProcessID) || !PIDInUse(lProcessID)) {
        return false;
    }
    return ::kill(static_cast<pid_t>(lProcessID), SIGTERM) == 0;
}
