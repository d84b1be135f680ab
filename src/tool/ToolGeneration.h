#pragma once
#include "tool/ToolCapabilities.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class QuietToolRun;

// What the hdl_dump beside the program can do, read once per tool file: it is run without
// arguments and with "inject_dvd" alone, out of sight, and read again only when the file changes
// (another path, modification time or size). These runs are not user commands: they are not
// shown, not retried and not interpreted.
class ToolGeneration : public QObject {
    Q_OBJECT
public:
    explicit ToolGeneration(QObject* parent = nullptr);
    ~ToolGeneration() override;

    // Starts a probe when the tool file is not the one last probed; returns at once.
    void StartIfChanged();
    // Counts as probing until StartIfChanged (or a command that needs the tool) starts it: the
    // start-up hands the probe's fork and exec to the moment after the window's first paint.
    void StartSoon() { startPending = true; }
    // StartIfChanged if StartSoon's start has not come yet.
    void StartIfPending() {
        if (startPending) {
            StartIfChanged();
        }
    }
    // StartIfChanged, then waits for the probe to end, processing events. For every command that
    // depends on what the tool can do. Ends at once, with the probe, when the application quits.
    const ToolCapabilities& AwaitCapabilities();
    // What the last finished probe found (NotFound before any).
    const ToolCapabilities& Capabilities() const { return caps; }
    bool Probing() const { return startPending || step != Step::Idle; }

signals:
    // A probe has ended with these findings.
    void Known(const ToolCapabilities& capabilities);

private:
    enum class Step { Idle, Usage, InjectHelp };
    struct Fingerprint {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint current();
    void stepEnded();
    // Ends a probe at once (the program quits): no child is left and no next step starts.
    void abandon();

    QuietToolRun* run = nullptr;
    Step step = Step::Idle;
    Fingerprint probed;
    bool probedOnce = false;
    bool startPending = false;
    bool abandoning = false;
    QString usage;
    ToolCapabilities caps;
};

// Reads the two probe outputs (the bare usage, the help of "inject_dvd") into capabilities. The
// reader lives with the other parsers; the program hands it over once at start.
using ToolGenerationReader =
    std::function<ToolCapabilities(const QString& usage, const QString& injectDvdHelp)>;
void SetToolGenerationReader(ToolGenerationReader reader);

// The program's one record of its tool.
ToolGeneration& toolGeneration();
// Forgets what was probed (tests: each has its own tool).
void resetToolGeneration();
