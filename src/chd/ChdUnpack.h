#pragma once
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "tool/ChildProcess.h"

namespace chd {

// How an unpack ended.
struct UnpackResult {
    enum class End {
        Unpacked,      // image holds the file to read and install
        Canceled,      // Cancel (or Abort) ended it; nothing of it is left
        ChdmanMissing, // chdman is not installed
        Failed,        // chdman could not read or unpack the CHD; line holds its words
        NoSpace,       // the unpack folder has less room than the CHD's logical size
        FolderFailed,  // the unpack folder cannot be made or written; line says which
    };
    End end = End::Failed;
    QString image;
    QString line;
    qint64 neededBytes = 0;
    qint64 freeBytes = 0;
    bool ok() const { return end == End::Unpacked; }
};

// The bytes free for the program in the file system that holds folder, -1 when it cannot be
// told (then the unpack goes ahead and a full disk is chdman's own failure).
qint64 FreeBytesIn(const QString& folder);
// Replaces that answer, so a test can have a full disk without filling one (an empty function
// restores the file system's answer).
void SetFreeSpaceForTests(std::function<qint64(const QString& folder)> replacement);

// Unpacks one CHD with chdman into its image folder inside the unpack folder: "chdman info" to
// tell a CD-form CHD from a raw one and to learn its size, a check of the free space, then
// "chdman extractcd" (.cue + .bin) or "chdman extractraw" (.iso) into a folder that only gets
// its final name once chdman has succeeded. chdman runs without a shell in a process group of
// its own; its output is read as it comes, with no polling.
class ChdUnpack : public QObject {
    Q_OBJECT
public:
    explicit ChdUnpack(QObject* parent = nullptr);
    // Ends a running chdman and removes what it wrote.
    ~ChdUnpack() override;

    // Starts the unpack; Ended follows, also when nothing could start. An image unpacked whole
    // already is reported at once. Does nothing while an unpack lasts.
    void Start(const QString& chdPath, const QString& folder);
    // Starts and waits for the end, processing events (no spinning). When the application quits
    // meanwhile, the unpack is aborted and reads Canceled.
    UnpackResult Run(const QString& chdPath, const QString& folder);
    // Ends the unpack: chdman's group gets SIGTERM, SIGKILL if it lingers; the partial files
    // are removed and Ended reports Canceled.
    void Cancel();
    // Cancel that returns only when chdman has ended and its files are gone (at exit).
    void Abort();
    bool Running() const { return process != nullptr; }
    // Aborts every unpack under way (the program is exiting).
    static void AbortAll();

    // The argv of the unpack step for an image folder being filled.
    static QStringList ExtractArguments(const QString& chdPath, bool cdForm,
                                        const QString& partFolder);

signals:
    // The percentage chdman printed last (0..100), or -1 while it prints none.
    void Progress(double percent);
    void Ended(const chd::UnpackResult& result);

private:
    enum class Step { Info, Extract };
    void runChdman(Step step, const QStringList& arguments);
    void stepEnded(int exitCode, bool normalExit);
    void take(QByteArrayView bytes);
    void afterInfo();
    void finish(UnpackResult::End end, const QString& line = {});
    void signalGroup(int signal);
    void removePartial();

    QString chd;
    QString folder;
    QString chdman;
    Step step = Step::Info;
    QPointer<ChildProcess> process;
    QTimer* escalate = nullptr;
    QString output;
    // The end of the output, where a progress record split between two reads is joined.
    QString tail;
    bool canceled = false;
    bool cdForm = false;
    UnpackResult result;
};

} // namespace chd

Q_DECLARE_METATYPE(chd::UnpackResult)
