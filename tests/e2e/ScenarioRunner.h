#pragma once
#include "ScenarioScript.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Watchdog;

// Turns Qt's warnings about a child process left running into scenario failures; call once,
// before the application object exists.
void WatchQtMessages();

// What one scenario file came to.
struct ScenarioOutcome {
    bool passed = false;
    // For a failure: "path:line: the step: what was seen instead".
    QString failure;
    // Further facts that help to read a failure (recent tool runs, unexpected messages, ...).
    QStringList details;
};

// Runs one scenario file against the real program: a fresh program folder with the stand-in
// tool, the program started through Main offscreen, scripted dialogs, an echo facility that
// answers from the simulated world and a recorder in place of the PC's power requests.
class ScenarioRunner {
public:
    // simPath: the built stand-in hdl_dump.
    explicit ScenarioRunner(QString simPath);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // keepFolder leaves the program folder in place and names it in the details.
    ScenarioOutcome Run(const QString& path, Watchdog& watchdog, bool keepFolder);

private:
    struct State;
    QString simPath;
    std::unique_ptr<State> state;
};
