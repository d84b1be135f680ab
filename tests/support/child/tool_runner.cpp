// A program for the tests that kill it: runs one tool command as PS2 Deck runs its tools, prints
// the tool's process id on a line of its own and waits for the tool to end.
//   ps2deck_test_tool_runner session|quiet TOOL [ARGUMENT...]
// "session" runs it through the user's command runner, "quiet" out of sight.
#include "tool/QuietToolRun.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/cStdIO.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
void printPid(qint64 pid) {
    std::printf("%lld\n", static_cast<long long>(pid));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        return 2;
    }
    const QString tool = args.at(2);
    const QStringList arguments = args.mid(3);
    if (args.at(1) == QLatin1String("session")) {
        cStdIO runner;
        QTimer::singleShot(0, &runner, [&runner] { printPid(runner.ProcessId()); });
        QString line = QuoteIfSpaced(tool);
        for (const QString& argument : arguments) {
            line += QLatin1Char(' ') + QuoteIfSpaced(argument);
        }
        runner.ExecuteCommand(line);
        return 0;
    }
    QuietToolRun run;
    QObject::connect(&run, &QuietToolRun::Ended, &app, &QCoreApplication::quit);
    run.Start(tool, arguments, QString(), 0);
    printPid(run.ProcessId());
    return run.Running() ? QCoreApplication::exec() : 1;
}
