// ps2deck_scenarios: runs scenario files against the whole program.
//
//   ps2deck_scenarios FILE.scn        one scenario, in this process
//   ps2deck_scenarios DIR [DIR|FILE]  every *.scn, each in a process of its own
//
// One line per scenario ("PASS name" or "FAIL name: file:line: ..."), then "N passed, N failed".
// The exit status is 0 only when every scenario passed.
#include "ScenarioRunner.h"
#include "Watchdog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int kChildLimitMs = 150000;

void out(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Runs one scenario here and prints its line; true when it passed.
bool runHere(const QString& path, const QString& simPath, bool keep, bool summary) {
    const QString name = QFileInfo(path).fileName();
    Watchdog watchdog(name.toStdString(), summary);
    ScenarioRunner runner(simPath);
    const ScenarioOutcome outcome = runner.Run(path, watchdog, keep);
    if (outcome.passed) {
        out(QStringLiteral("PASS ") + name);
    } else {
        out(QStringLiteral("FAIL ") + name + QStringLiteral(": ") + outcome.failure);
        for (const QString& detail : outcome.details) {
            err(QStringLiteral("    ") + detail);
        }
    }
    if (summary) {
        out(outcome.passed ? QStringLiteral("1 passed, 0 failed")
                           : QStringLiteral("0 passed, 1 failed"));
    }
    return outcome.passed;
}

// Runs one scenario in a child process, so a crash or a hang ends only that scenario and no
// state of the program carries over to the next one.
bool runInChild(const QString& path, const QString& simPath, bool keep) {
    const QString name = QFileInfo(path).fileName();
    QProcess child;
    QStringList args{QStringLiteral("--single"), path, QStringLiteral("--sim"), simPath};
    if (keep) {
        args << QStringLiteral("--keep");
    }
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(kChildLimitMs)) {
        child.kill();
        child.waitForFinished(5000);
        out(QStringLiteral("FAIL ") + name + QStringLiteral(": ") + path +
            QStringLiteral(": did not end within ") + QString::number(kChildLimitMs / 1000) +
            QStringLiteral(" s"));
        return false;
    }
    const QString printed = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        printed.startsWith(QLatin1String("PASS"));
    if (!printed.isEmpty()) {
        out(printed);
    } else {
        out(QStringLiteral("FAIL ") + name + QStringLiteral(": ") + path +
            QStringLiteral(": the runner ended without a result"));
    }
    return passed;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    WatchQtMessages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PS2 Deck"));
    // Figures are shown in the locale's format; scenarios expect the same text everywhere.
    QLocale::setDefault(QLocale::c());

    QString simPath = QStringLiteral(PS2DECK_SIM_PATH);
    bool keep = false;
    bool single = false;
    QStringList paths;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--keep")) {
            keep = true;
        } else if (args.at(i) == QLatin1String("--single")) {
            single = true;
        } else if (args.at(i) == QLatin1String("--sim") && i + 1 < args.size()) {
            simPath = args.at(++i);
        } else {
            paths << args.at(i);
        }
    }
    if (paths.isEmpty()) {
        err(QStringLiteral("usage: ps2deck_scenarios [--keep] FILE.scn | DIR..."));
        return 2;
    }
    if (single || (paths.size() == 1 && QFileInfo(paths.first()).isFile())) {
        return runHere(paths.first(), simPath, keep, !single) ? 0 : 1;
    }

    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir folder(path);
            for (const QString& name :
                 folder.entryList({QStringLiteral("*.scn")}, QDir::Files, QDir::Name)) {
                files << folder.filePath(name);
            }
        } else if (info.isFile()) {
            files << path;
        } else {
            err(path + QStringLiteral(": no such file or folder"));
            return 2;
        }
    }
    if (files.isEmpty()) {
        err(QStringLiteral("no scenario files (*.scn) found"));
        return 2;
    }
    int passed = 0;
    int failed = 0;
    for (const QString& file : files) {
        (runInChild(file, simPath, keep) ? passed : failed)++;
    }
    out(QString::number(passed) + QStringLiteral(" passed, ") + QString::number(failed) +
        QStringLiteral(" failed"));
    return failed == 0 ? 0 : 1;
}
