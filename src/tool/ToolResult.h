#pragma once
#include <QString>

// How one run of the tool ended: what it printed (stdout and stderr merged, in arrival order)
// and how the process ended. The outcome of a command is judged from this record, never from the
// output text alone.
struct ToolResult {
    enum class End {
        Exited,          // the tool ran and exited by itself; exitCode holds its code
        Signalled,       // the tool was ended by a signal; signal holds its number
        FailedToStart,   // no tool ran; startError holds the system's text (strerror)
    };
    QString output;
    End end = End::Exited;
    int exitCode = 0;
    int signal = 0;
    // errno of a failed start (ENOENT, EACCES, ENOEXEC, EAGAIN, ...), 0 otherwise.
    int startErrno = 0;
    QString startError;
    // True when the program stopped the tool (Stop, or a close of the window).
    bool interrupted = false;
    // True when the output kept here was cut to its bound (see the session's limits).
    bool outputTruncated = false;

    bool succeeded() const { return end == End::Exited && exitCode == 0; }
};
