#pragma once
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>

class QProcess;
class QSocketNotifier;

// One child of the program, started, read and ended the same way for every run of the tool
// (the user's commands and the program's own out-of-sight runs):
// - exec gets the bytes each word stands for (see ByteText.h), never a shell;
// - the child leads a process group of its own, so a signal reaches every process it started;
// - the child dies with the program, even when the program is killed;
// - its standard output and error share a pipe of the program's own (or its errors go to
//   /dev/null), read only when the owner asks, so a flooding child blocks on the pipe instead
//   of filling the program's memory;
// - its standard input is a pipe (Write) or /dev/null.
class ChildProcess : public QObject {
    Q_OBJECT
public:
    // Where a failed start failed.
    enum class StartStep { None, Pipe, Nonblocking, Exec };
    enum class Input { Pipe, Null };
    // Whether the child's standard error shares the output pipe, goes to /dev/null, or has a
    // pipe of its own (read with ReadWaitingErrors once the child has ended).
    enum class Errors { Merged, Discarded, Separate };
    // What a read of the output pipe takes at most.
    static constexpr qint64 kReadSize = 4096;
    // What is read of the pipe once the child has ended, before and after its group is stopped:
    // a helper that keeps flooding the pipe must not keep the run going.
    static constexpr int kLeftoverReads = 256;

    explicit ChildProcess(QObject* parent = nullptr);
    // Never leaves a child or a process of its group behind (SIGKILL, without waiting for events).
    ~ChildProcess() override;

    // Starts words[0] (a path, or a name looked up in PATH) with words as its argv, in the
    // folder when it is not empty. False when it did not start: StartErrno/StartErrorText/
    // FailedStep tell why. Only once per object.
    bool Start(const QStringList& words, const QString& workingDirectory, Input input,
               Errors errors = Errors::Merged);
    // The signal the child gets when the program dies (SIGKILL unless set before Start): a
    // child that must tidy up after itself, as a FUSE server unmounting, asks for SIGTERM.
    void SetParentDeathSignal(int signal) { parentDeathSignal = signal; }
    int StartErrno() const { return startErrno; }
    QString StartErrorText() const { return startError; }
    StartStep FailedStep() const { return failedStep; }

    // One read of the output: the byte count, 0 at the end of the pipe, -1 when nothing waits.
    qint64 Read(char* buffer, qint64 size);
    // What a reader does with one read of the output. False means stop at once and touch
    // nothing more: the reader (and with it this object) may be gone.
    using Take = std::function<bool(QByteArrayView bytes)>;
    enum class ReadEnd { Waiting, End, Stopped };
    // Reads while output waits, at most maxReads times, handing each read to take: Waiting
    // when nothing waits (or maxReads were taken), End at the end of the pipe, Stopped when
    // take said so.
    ReadEnd ReadChunks(int maxReads, const Take& take);
    // The end of a run, once the child has been reaped: what it wrote before it ended; then its
    // group is ended, since a helper of it may still hold the pipe, and what is left is read
    // too; each at most kLeftoverReads reads, so a helper that floods cannot keep it going.
    // False when take stopped it.
    bool ReadRest(const Take& take);
    // What waits in the pipe now, up to maxBytes (for a child that was waited for by blocking).
    QByteArray ReadWaiting(qsizetype maxBytes);
    // The same for the standard error of a child started with Errors::Separate.
    QByteArray ReadWaitingErrors(qsizetype maxBytes);
    // Whether readable() is emitted when output waits (it is, from Start on).
    void SetReadNotification(bool on);
    // Stops watching the pipe for good (before it is read only by hand, at the end of a run).
    void StopReadNotification();
    // Writes to the child's standard input; the bytes written, or -1.
    qint64 Write(const QByteArray& bytes);

    // True from a successful Start until the child has been reaped.
    bool Running() const;
    qint64 Pid() const { return pid; }
    // How the reaped child ended: true when by a signal (ExitCode() then holds its number).
    bool Crashed() const;
    int ExitCode() const;

    // Sends the signal to the child's process group. A group whose leader has been reaped is
    // still signalled: the tool's helpers may live on in it.
    void SignalGroup(int signal) const;
    // SIGINT to the group, as Ctrl+C in a console would; SIGTERM follows when the child still
    // runs terminateAfterMs later, SIGKILL killAfterMs after that, so it always ends. False when
    // no child runs.
    bool Interrupt(int terminateAfterMs, int killAfterMs);
    // Ends the child without waiting for events (the owner goes, or the program is quitting):
    // firstSignal, then SIGTERM and SIGKILL as each grace passes; then SIGKILL to the group.
    void StopNow(int firstSignal, int firstGraceMs);
    // Blocks until the child has been reaped or the time has passed; true when it has.
    bool WaitForFinished(int ms);

signals:
    // Output waits in the pipe.
    void readable();
    // The child has been reaped.
    void finished();

private:
    bool fail(StartStep step, int error, const QString& text = QString());

    QProcess* process = nullptr;
    QPointer<QSocketNotifier> notifier;
    int outFd = -1;
    int errFd = -1;
    qint64 pid = 0;
    int startErrno = 0;
    int parentDeathSignal = SIGKILL;
    QString startError;
    StartStep failedStep = StartStep::None;
};
