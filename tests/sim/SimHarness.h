// Runs the built stand-in tool in a private temporary folder with its own state file.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/types.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace simtest {

using Env = std::vector<std::pair<QString, QString>>;

struct SimResult {
    std::string out;
    std::string err;
    int exitCode = -1;
    bool crashed = false;
};

inline std::string str(const QByteArray& bytes) {
    return bytes.toStdString();
}

// A temporary folder holding one world; every run starts in that folder.
class SimWorld {
public:
    // A world of the Windows build (query, hddN:, delete), or of the Linux build.
    explicit SimWorld(bool windows = true) : windows_(windows) {
        EXPECT_TRUE(dir_.isValid());
        EXPECT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("home")));
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString statePath() const { return path(QStringLiteral("world.state")); }
    QString home() const { return path(QStringLiteral("home")); }

    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeState(const QByteArray& text) const {
        writeFile(QStringLiteral("world.state"), text);
    }

    QByteArray readFile(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray readState() const { return readFile(QStringLiteral("world.state")); }

    // The environment of a run: no inherited knobs, this world's state file, then the extras.
    QProcessEnvironment environment(const Env& extra = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& key : env.keys()) {
            if (key.startsWith(QLatin1String("HDL_DUMP_SIM_"))) {
                env.remove(key);
            }
        }
        env.insert(QStringLiteral("HDL_DUMP_SIM_STATE"), statePath());
        // The tool rewrites $HOME/.hdl_dump.conf on every run.
        env.insert(QStringLiteral("HOME"), home());
        if (windows_) {
            env.insert(QStringLiteral("HDL_DUMP_SIM_WINDOWS"), QStringLiteral("yes"));
        }
        for (const auto& [key, value] : extra) {
            env.insert(key, value);
        }
        return env;
    }

    // Sets up a process for this world without starting it.
    void prepare(QProcess& process, const QStringList& args, const Env& extra = {}) const {
        process.setProgram(QStringLiteral(PS2DECK_SIM_PATH));
        process.setArguments(args);
        process.setWorkingDirectory(dir_.path());
        process.setProcessEnvironment(environment(extra));
        // A test program killed at its time-out takes its stand-ins with it, as the program does.
        const pid_t parent = ::getpid();
        process.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(127);
            }
        });
    }

    SimResult run(const QStringList& args, const Env& extra = {}) const {
        QProcess process;
        prepare(process, args, extra);
        process.start();
        SimResult result;
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
            ADD_FAILURE() << "hdl_dump did not run: " << args.join(' ').toStdString();
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.out = str(process.readAllStandardOutput());
        result.err = str(process.readAllStandardError());
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = result.crashed ? -1 : process.exitCode();
        return result;
    }

private:
    bool windows_ = true;
    QTemporaryDir dir_;
};

// A world of the Linux build and the small images the tables name. Each image is made the first
// time a run names it, so a case that reads none makes none.
class LinuxSimWorld : public SimWorld {
public:
    explicit LinuxSimWorld(const QByteArray& state) : SimWorld(false) { writeState(state); }

    void makeIso(const QString& name, const QString& startup, const QString& volume,
                 int kb) const {
        const SimResult r =
            SimWorld::run({"--sim-make-iso", path(name), startup, volume, QString::number(kb)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    SimResult run(const char* generation, const QStringList& args, Env extra = {}) const {
        extra.emplace_back(QStringLiteral("HDL_DUMP_SIM_GENERATION"),
                           QString::fromUtf8(generation));
        makeImagesNamedBy(args);
        return SimWorld::run(args, extra);
    }
    void prepare(QProcess& process, const QStringList& args, const Env& extra = {}) const {
        makeImagesNamedBy(args);
        SimWorld::prepare(process, args, extra);
    }
    std::string toc(const char* generation, const char* device = "/dev/sdb") const {
        return run(generation, {"hdl_toc", device}).out;
    }

private:
    void makeImagesNamedBy(const QStringList& args) const {
        struct Image {
            const char* name;
            const char* startup;
            const char* volume;
            int kb;
        };
        static const Image kImages[] = {
            {"ffx.iso", "SLUS_203.12", "FINAL FANTASY X", 40000},
            {"data.iso", "", "DATA", 100},
            {"ps1.iso", "-ps1", "PS1", 100},
        };
        for (const Image& image : kImages) {
            const QString name = QString::fromLatin1(image.name);
            if (QFileInfo::exists(path(name))) {
                continue; // made by an earlier run, or written by the case itself
            }
            for (const QString& arg : args) {
                if (QFileInfo(arg).fileName() == name) {
                    makeIso(name, QString::fromLatin1(image.startup),
                            QString::fromLatin1(image.volume), image.kb);
                    break;
                }
            }
        }
    }
};

// Waits, reading events of the process, until its stdout so far holds the text.
inline bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& text) {
    QDeadlineTimer deadline(30000);
    while (!seen.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
            return false;
        }
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return true;
}

// Sends Ctrl+C to a run that is still going. A run that has already ended has no id left, and
// kill(0) would interrupt the test itself.
inline void interrupt(QProcess& process) {
    ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before Ctrl+C";
    ASSERT_GT(process.processId(), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
}

// Ends a process that a failed test left running, so none outlives its QProcess.
inline void reap(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace simtest
