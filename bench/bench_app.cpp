// The program at work behind real windows on Qt's offscreen platform: the interpreter reading a
// long transfer, a full game list, "Refresh PS2" from the click to the painted rows, the runner's
// delay between a tool's write and GotData, a command's fixed cost beside the tool's own run
// time, the CPU the program takes while a job runs, while it waits on a silent tool and while it
// idles, its start-up against bare Qt windows (offscreen, and on an X server of its own), and its
// peak memory with 3,000 and 30,000 games.
// Everything happens in a temporary program folder with HOME inside it; the tool is the stand-in.
#include "BenchSeams.h"
#include "BenchTexts.h"

#include "Program.h"
#include "ProgramParts.h"
#include "interpret/Interpreter.h"
#include "jobs/JobList.h"
#include "jobs/JobRunner.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmStatus.h"
#include "panels/ConnectionPanel.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "tool/modMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <ctime>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr qsizetype kReadSize = 4096;
constexpr double kPollMs = 30.0;
const QString kConsole = QStringLiteral("127.0.0.1");

struct Setup {
    QString root;        // the temporary folder everything is laid out in
    QString folder;      // the program folder of the in-process benchmarks
    QString childFolder; // the program folder of the start-up and memory children (3,000 games)
    bench::QuietDialogs dialogs;
    bench::AnsweringEcho echo;
    bench::NoHostPower power;
};
Setup* setup = nullptr;

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// CPU time of every thread of this process; the tool's own time is its child's, not counted.
double ProcessCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

void SetSimState(const QByteArray& state) {
    WriteBytes(QDir(setup->folder).filePath(QStringLiteral("hdl_dump_sim.state")), state);
}

// The shown main window of a fresh start-up, as the program has it after Main().
class Program {
public:
    Program() {
        resetModMain();
        setup->dialogs.messages.clear();
        window.reset(Main());
        QCoreApplication::processEvents();
    }
    ~Program() {
        window.reset();
        resetModMain();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    frmMain& f() { return *window; }
    // The first message box the program showed, if any: the measured path was not the one meant.
    bool MessageShown(benchmark::State& state) const {
        if (setup->dialogs.messages.isEmpty()) {
            return false;
        }
        state.SkipWithError(
            qPrintable(QStringLiteral("message box: ") + setup->dialogs.messages.first()));
        return true;
    }

private:
    std::unique_ptr<frmMain> window;
};

// Shows or hides the activity pane as its check box does.
void ShowPane(frmMain& f, bool shown) {
    if (f.chkOutput->isChecked() != shown) {
        f.chkOutput->click();
    }
    QCoreApplication::processEvents();
}

// A job running with the status window shown, for the progress benchmarks.
class RunningJob {
public:
    explicit RunningJob(frmMain& main) : f(main), status(new frmStatus(*PartsOf(main).tool)) {
        PartsOf(f).jobs->AddJob(QStringLiteral("Install"), QStringLiteral("/iso/bench.iso"),
                                kConsole, QStringLiteral("Bench Game"),
                                QStringLiteral("SLUS_203.12"), QStringLiteral("DVD-ROM"),
                                QString());
        PartsOf(f).status->Set(status);
        status->show();
        ModMain& m = modMain();
        m.JobsRunning = true;
        m.CurrentJob = 1;
        m.JobDone = false;
    }
    ~RunningJob() {
        PartsOf(f).status->Set(nullptr);
        status->CloseAtRunEnd();
        delete status;
        resetModMain();
    }
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

    // A read that starts inside a record shows 0%, so the highest figure tells.
    void Note() { highest = std::max(highest, status->prgCurrent->value()); }
    bool Reached() const { return highest >= 90 && !modMain().JobDone; }

private:
    frmMain& f;
    frmStatus* status;
    int highest = 0;
};

// Feeds the reads of a transfer log of range(0) MB to `handle`, one read at a time.
template <typename Handler>
void FeedProgress(benchmark::State& state, RunningJob& job, Handler handle) {
    const QByteArray output = bench::MakeProgress(state.range(0) << 20);
    qint64 chunks = 0;
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::System);
        for (qsizetype at = 0; at < output.size(); at += kReadSize) {
            handle(decoder.decode(
                QByteArrayView(output).sliced(at, std::min(kReadSize, output.size() - at))));
            job.Note();
            ++chunks;
        }
    }
    if (!job.Reached()) {
        state.SkipWithError("the progress did not reach the status window");
    }
    state.SetBytesProcessed(state.iterations() * output.size());
    state.counters["chunks"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
    state.counters["sec_per_chunk"] = benchmark::Counter(
        static_cast<double>(chunks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The interpreter on every read of a 100 MB transfer: the parse and the status window's labels
// and bars.
void BM_InterpretProgressChunks(benchmark::State& state) {
    Program program;
    frmMain& f = program.f();
    RunningJob job(f);
    FeedProgress(state, job, [&f](const QString& chunk) {
        PartsOf(f).interpreter->InterpretToolOutput(chunk);
    });
    program.MessageShown(state);
}
BENCHMARK(BM_InterpretProgressChunks)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything a read costs the program: the GotData handler (activity pane hidden or shown, the
// interpreter) and the events the runner processes after each read, painting included.
void BM_GotDataProgressChunks(benchmark::State& state) {
    Program program;
    frmMain& f = program.f();
    ShowPane(f, state.range(1) != 0);
    RunningJob job(f);
    FeedProgress(state, job, [&f](const QString& chunk) {
        emit PartsOf(f).tool->Runner()->GotData(chunk);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    });
    program.MessageShown(state);
}
BENCHMARK(BM_GotDataProgressChunks)
    ->ArgsProduct({{10}, {0, 1}})
    ->ArgNames({"mb", "pane"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 3,000-game listing read and written into the shown game list.
void BM_ApplyToc(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    ToolResult toc;
    toc.output = bench::MakeToc(games);
    Program program;
    frmMain& f = program.f();
    f.optBrowse->click();
    for (auto _ : state) {
        modMain().AwaitingToc = true;
        PartsOf(f).interpreter->CommandEnded(toc);
        f.lstHD()->viewport()->repaint();
    }
    if (f.lstHD()->model()->rowCount() != games) {
        state.SkipWithError("the game list does not hold every game");
    }
    program.MessageShown(state);
    state.SetItemsProcessed(state.iterations() * games);
    state.counters["games"] = games;
}
BENCHMARK(BM_ApplyToc)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Refresh PS2" in LAN mode on the browse view, from the click to the game list's rows painted:
// the drive query, the reachability check, the listing read from the stand-in tool at full speed
// and written into the list, with the activity pane hidden or shown.
void BM_RefreshFromClick(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    SetSimState(bench::MakeSimState(games));
    {
        Program program;
        frmMain& f = program.f();
        // The user's click comes after the start-up's look at the tool has ended.
        toolGeneration().AwaitCapabilities();
        f.optBrowse->click();
        ShowPane(f, state.range(1) != 0);
        for (auto _ : state) {
            f.cmdAttach->click();
            f.lstHD()->viewport()->repaint();
        }
        if (f.lstHD()->model()->rowCount() != games) {
            state.SkipWithError("the game list does not hold every game");
        }
        program.MessageShown(state);
    }
    SetSimState(bench::MakeSimState(0));
    state.counters["games"] = games;
}
BENCHMARK(BM_RefreshFromClick)
    ->ArgsProduct({{3000, 30000}, {0, 1}})
    ->ArgNames({"games", "pane"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The null-ended pointer array that posix_spawn takes for argv or envp; `words` must outlive it.
std::vector<char*> SpawnList(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words) {
        list.push_back(word.data());
    }
    list.push_back(nullptr);
    return list;
}

// Runs the program at path with these arguments to its end, with nothing in between: the tool's
// own run time, process start and reaping included. Milliseconds, or -1 when it did not run.
double DirectRunMs(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = SpawnList(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const long long startNs = NowNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<double>(NowNs() - startNs) * 1e-6;
}

// A command's fixed cost: from the session starting the tool to its end record (ended), beside
// the same tool run directly, one after the other, for a listing of an empty console.
void BM_CommandFixedCost(benchmark::State& state) {
    ToolSession session;
    long long startedNs = 0;
    long long endedNs = 0;
    QObject::connect(&session, &ToolSession::commandStarted, [&] { startedNs = NowNs(); });
    QObject::connect(&session, &ToolSession::ended, [&] { endedNs = NowNs(); });
    const QString command = QStringLiteral("hdl_toc ") + kConsole;
    const std::string tool = ToolPath().toStdString();
    std::vector<double> sessionMs;
    std::vector<double> directMs;
    for (auto _ : state) {
        startedNs = endedNs = 0;
        session.HDL_Command(command);
        if (startedNs == 0 || endedNs == 0) {
            state.SkipWithError("the session reported no start or no end");
            return;
        }
        sessionMs.push_back(static_cast<double>(endedNs - startedNs) * 1e-6);
        const double direct = DirectRunMs(tool, {"hdl_toc", kConsole.toStdString()});
        if (direct < 0) {
            state.SkipWithError("the tool could not be run directly");
            return;
        }
        directMs.push_back(direct);
    }
    state.counters["session_ms"] = Quantile(sessionMs, 0.5);
    state.counters["tool_ms"] = Quantile(directMs, 0.5);
    state.counters["fixed_cost_ms"] = Quantile(sessionMs, 0.5) - Quantile(directMs, 0.5);
}
BENCHMARK(BM_CommandFixedCost)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the tool's write to GotData: each record carries the monotonic time it was written at.
void BM_RunnerDeliveryLatency(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    cStdIO runner;
    std::vector<double> delaysMs;
    QString carry;
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString& chunk) {
        const long long now = NowNs();
        carry += chunk;
        const qsizetype end = carry.lastIndexOf(QLatin1Char('\n'));
        if (end < 0) {
            return;
        }
        for (const QString& line : carry.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("T "))) {
                delaysMs.push_back(static_cast<double>(now - line.mid(2).toLongLong()) * 1e-6);
            }
        }
        carry = carry.mid(end + 1);
    });
    const QString command = QuoteIfSpaced(QStringLiteral(PS2DECK_BENCH_WRITER)) + QLatin1Char(' ') +
                            QString::number(records);
    for (auto _ : state) {
        runner.ExecuteCommand(command);
    }
    if (delaysMs.size() != static_cast<std::size_t>(records) * state.iterations()) {
        state.SkipWithError("records were lost");
    }
    state.counters["records"] = static_cast<double>(delaysMs.size());
    state.counters["median_ms"] = Quantile(delaysMs, 0.5);
    state.counters["p90_ms"] = Quantile(delaysMs, 0.9);
    state.counters["p99_ms"] = Quantile(delaysMs, 0.99);
    state.counters["max_ms"] = Quantile(delaysMs, 1.0);
    state.counters["poll_ms"] = kPollMs;
    state.counters["p99_per_poll"] = Quantile(delaysMs, 0.99) / kPollMs;
}
BENCHMARK(BM_RunnerDeliveryLatency)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One install job run through "Start Job List" on the stand-in tool, about 3 s long. The CPU
// this process used per wall second: between 0.5 s and 2.5 s into the run, when the job is in
// its steady state, and over the whole run with the refresh of the PS2 view after it.
void RunInstallJob(benchmark::State& state, qint64 imageKb, const QByteArray& timeScale,
                   const QByteArray& fault) {
    const QString image =
        QDir(setup->folder).filePath(QStringLiteral("iso/bench-%1.iso").arg(imageKb));
    if (QProcess::execute(QStringLiteral(PS2DECK_SIM_PATH),
                          {QStringLiteral("--sim-make-iso"), image, QStringLiteral("SLUS_203.12"),
                           QStringLiteral("BENCH"), QString::number(imageKb)}) != 0) {
        state.SkipWithError("the stand-in tool could not make the image");
        return;
    }
    Program program;
    frmMain& f = program.f();
    double wall = 0;
    double cpu = 0;
    double steadyWall = 0;
    double steadyCpu = 0;
    for (auto _ : state) {
        SetSimState(bench::MakeSimState(0));
        PartsOf(f).jobs->cmdClear_Click();
        PartsOf(f).jobs->AddJob(QStringLiteral("Install"), image, kConsole,
                                QStringLiteral("Bench Game"), QStringLiteral("SLUS_203.12"),
                                QStringLiteral("DVD-ROM"), QString());
        PartsOf(f).jobs->EnableJobButtons();
        qputenv("HDL_DUMP_SIM_TIME_SCALE", timeScale);
        qputenv("HDL_DUMP_SIM_FAULT_INJECT_DVD", fault);

        // The run's own waits process timers, so these fire in the middle of it.
        long long steadyStartNs = 0;
        double steadyStartCpu = 0;
        const QObject thisRun; // no timer outlives the run it measures
        QTimer::singleShot(500, &thisRun, [&] {
            steadyStartNs = NowNs();
            steadyStartCpu = ProcessCpuSeconds();
        });
        QTimer::singleShot(2500, &thisRun, [&] {
            steadyCpu += ProcessCpuSeconds() - steadyStartCpu;
            steadyWall += static_cast<double>(NowNs() - steadyStartNs) * 1e-9;
        });
        const long long startNs = NowNs();
        const double startCpu = ProcessCpuSeconds();
        PartsOf(f).runner->cmdStart_Click();
        cpu += ProcessCpuSeconds() - startCpu;
        wall += static_cast<double>(NowNs() - startNs) * 1e-9;
        if (modMain().JobsRunning || steadyWall == 0) {
            state.SkipWithError("the run ended before its steady state was measured");
            return;
        }

        qunsetenv("HDL_DUMP_SIM_TIME_SCALE");
        qunsetenv("HDL_DUMP_SIM_FAULT_INJECT_DVD");
        const QString result = PartsOf(f).jobs->Row(1).result;
        if (result != QLatin1String("Complete")) {
            state.SkipWithError(qPrintable(QStringLiteral("job result: ") + result));
            return;
        }
    }
    if (program.MessageShown(state)) {
        return;
    }
    state.counters["run_s"] = wall / static_cast<double>(state.iterations());
    state.counters["cpu_per_wall"] = steadyCpu / steadyWall;
    state.counters["cpu_ms_per_s"] = 1000.0 * steadyCpu / steadyWall;
    state.counters["run_cpu_per_wall"] = cpu / wall;
}

// A 1 GB install at 20 MB/s, sped up to about 3 s: a progress record every 60 ms.
void BM_CpuWhileJobRuns(benchmark::State& state) {
    RunInstallJob(state, 1048576, "0.06", "");
}
BENCHMARK(BM_CpuWhileJobRuns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tool that says nothing for 3 s before a tiny install: the runner's 30 ms poll and the job
// loop wait on it.
void BM_CpuWhileJobWaits(benchmark::State& state) {
    RunInstallJob(state, 64, "0.001", "mode=normal delay_ms=3000");
}
BENCHMARK(BM_CpuWhileJobWaits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window closed while a refresh waits on a tool that never ends: the CPU the program uses
// from the close until the tool has been stopped and one further second has passed.
void BM_CpuAfterClose(benchmark::State& state) {
    Program program;
    frmMain& f = program.f();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        SetSimState(bench::MakeSimState(0) + "fault hdl_toc mode=hang\n");
        long long closeNs = 0;
        double closeCpu = 0;
        const QObject thisRun;
        QTimer::singleShot(300, &thisRun, [&] {
            closeNs = NowNs();
            closeCpu = ProcessCpuSeconds();
            f.close();
        });
        PartsOf(f).connection->cmdAttach_Click();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        if (closeNs == 0) {
            state.SkipWithError("the refresh ended before the close");
            return;
        }
        cpu += ProcessCpuSeconds() - closeCpu;
        wall += static_cast<double>(NowNs() - closeNs) * 1e-9;
    }
    state.counters["cpu_ms_after_close"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    state.counters["wall_s_after_close"] = wall / static_cast<double>(state.iterations());
    state.counters["cpu_per_wall"] = cpu / wall;
}
BENCHMARK(BM_CpuAfterClose)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A job whose tool prints 200 MB as fast as it is read: the peak resident memory of the program
// before and after, and the most output the runner held at once.
void BM_PeakMemoryUnderFlood(benchmark::State& state) {
    Program program;
    frmMain& f = program.f();
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    qsizetype kept = 0;
    QObject::connect(PartsOf(f).tool.get(), &ToolSession::ended, [&](const ToolResult&) {
        kept = qMax(kept, PartsOf(f).tool->Runner()->LastKeptPeak());
    });
    double wall = 0;
    for (auto _ : state) {
        SetSimState(bench::MakeSimState(0));
        PartsOf(f).jobs->cmdClear_Click();
        PartsOf(f).jobs->AddJob(QStringLiteral("Install"), QStringLiteral("cd0:"), kConsole,
                                QStringLiteral("Flood"), QStringLiteral("SLUS_203.12"),
                                QStringLiteral("DVD-ROM"), QString());
        PartsOf(f).jobs->EnableJobButtons();
        qputenv("HDL_DUMP_SIM_FAULT_INJECT_DVD", "mode=flood bytes=209715200");
        const long long startNs = NowNs();
        PartsOf(f).runner->cmdStart_Click();
        wall += static_cast<double>(NowNs() - startNs) * 1e-9;
        qunsetenv("HDL_DUMP_SIM_FAULT_INJECT_DVD");
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    state.counters["peak_rss_mb_before"] = static_cast<double>(before.ru_maxrss) / 1024.0;
    state.counters["peak_rss_mb_after"] = static_cast<double>(after.ru_maxrss) / 1024.0;
    state.counters["runner_kept_kb"] = static_cast<double>(kept) * 2.0 / 1024.0;
    state.counters["flood_mb_per_s"] = 200.0 / (wall / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PeakMemoryUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shown main window with nothing to do for 2 s.
void BM_CpuIdleWindow(benchmark::State& state) {
    Program program;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        const long long startNs = NowNs();
        const double startCpu = ProcessCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += ProcessCpuSeconds() - startCpu;
        wall += static_cast<double>(NowNs() - startNs) * 1e-9;
    }
    program.MessageShown(state);
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
    state.counters["cpu_per_wall"] = cpu / wall;
}
BENCHMARK(BM_CpuIdleWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

struct ChildReport {
    bool ok = false;
    double shownMs = 0; // from the spawn to the end of the window's first whole paint
    double rssMb = 0;
    int rows = 0;
    int texts = 0; // the shown controls that draw a text
    int width = 0; // the window's size in pixels
    int height = 0;
    std::string error;
};

// The program folder of the children with this many games on the console and the activity pane
// left open or closed by the last run, laid out once.
QString ChildFolder(int games, bool paneShown = true) {
    if (games == 3000 && paneShown) {
        return setup->childFolder;
    }
    const QString folder = QDir(setup->root).filePath(
        QStringLiteral("child-%1%2").arg(games).arg(paneShown ? "" : "-pane-closed"));
    if (!QFileInfo::exists(folder)) {
        bench::PrepareProgramFolder(folder, QStringLiteral(PS2DECK_SIM_PATH),
                                    bench::MakeSimState(games), paneShown);
    }
    return folder;
}

// Starts the start-up child in a fresh process and reads its one line of report. The console
// holds `games` games; `labels` is the label count of the "labels" window, `size` the size of the
// "bare" and "labels" windows (the main window's, when taken from its report).
// `display` names the child's platform and display ("QT_QPA_PLATFORM=xcb", "DISPLAY=:5"); the
// benchmark's own (offscreen) where empty.
ChildReport RunChild(const char* mode, int games = 3000, int labels = 0,
                     const ChildReport* size = nullptr,
                     const std::vector<std::string>& display = {}, bool paneShown = true) {
    ChildReport report;
    const QByteArray folder = ChildFolder(games, paneShown).toLocal8Bit();
    std::vector<std::string> environment;
    const auto replaced = [&display](const std::string& text) {
        return std::any_of(display.begin(), display.end(), [&text](const std::string& set) {
            return text.rfind(set.substr(0, set.find('=') + 1), 0) == 0;
        });
    };
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (text.rfind("HOME=", 0) != 0 && text.rfind("HDL_DUMP_SIM_", 0) != 0 &&
            !replaced(text)) {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), display.begin(), display.end());
    environment.push_back("HOME=" + folder.toStdString());
    environment.push_back("HDL_DUMP_SIM_STATE=" + folder.toStdString() + "/hdl_dump_sim.state");
    std::vector<char*> envp = SpawnList(environment);
    std::string program = PS2DECK_BENCH_STARTUP;
    std::string modeText = mode;
    std::string folderText = folder.toStdString();
    std::string labelsText = std::to_string(labels);
    std::string widthText = std::to_string(size ? size->width : 0);
    std::string heightText = std::to_string(size ? size->height : 0);
    char* argv[] = {program.data(),   modeText.data(),  folderText.data(), labelsText.data(),
                    widthText.data(), heightText.data(), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        report.error = "pipe failed";
        return report;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    const long long startNs = NowNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        report.error = "spawn failed";
        return report;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    long long shownNs = 0;
    long rssKb = 0;
    if (std::sscanf(output.c_str(), "shown_ns=%lld rss_kb=%ld rows=%d texts=%d size=%dx%d",
                    &shownNs, &rssKb, &report.rows, &report.texts, &report.width,
                    &report.height) != 6 ||
        shownNs == 0) {
        report.error = "no report from the child: " + output;
        return report;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report.error = "the child showed a message box or failed";
        return report;
    }
    report.ok = true;
    report.shownMs = static_cast<double>(shownNs - startNs) * 1e-6;
    report.rssMb = static_cast<double>(rssKb) / 1024.0;
    return report;
}

// Start-up of the program to its first painted main window, against the same child showing a
// window of the same size that draws as many text labels as the main window shows, and an empty
// one: fresh processes started the same way, taken in turn. Each is timed to the end of the
// window's first whole paint, its controls (and the fonts they load) included. The second
// argument is 1 when the last run left the activity pane open, 0 when closed (a fresh config).
void SampleStartup(benchmark::State& state, const std::vector<std::string>& display) {
    const int samples = static_cast<int>(state.range(0));
    const bool pane = state.range(1) != 0;
    std::vector<double> mainMs;
    std::vector<double> labelsMs;
    std::vector<double> bareMs;
    int texts = 0;
    for (auto _ : state) {
        // The first start of each pays for loading the libraries from disk.
        const ChildReport first = RunChild("main", 3000, 0, nullptr, display, pane);
        if (!first.ok) {
            state.SkipWithError(first.error.c_str());
            return;
        }
        texts = first.texts;
        RunChild("labels", 3000, texts, &first, display, pane);
        RunChild("bare", 3000, 0, &first, display, pane);
        for (int i = 0; i < samples; ++i) {
            for (const char* mode : {"bare", "labels", "main"}) {
                const ChildReport report = RunChild(mode, 3000, texts, &first, display, pane);
                if (!report.ok) {
                    state.SkipWithError(report.error.c_str());
                    return;
                }
                const std::string kind = mode;
                (kind == "bare" ? bareMs : kind == "labels" ? labelsMs : mainMs)
                    .push_back(report.shownMs);
            }
        }
    }
    state.counters["texts"] = texts;
    state.counters["main_ms"] = Quantile(mainMs, 0.5);
    state.counters["labels_ms"] = Quantile(labelsMs, 0.5);
    state.counters["bare_ms"] = Quantile(bareMs, 0.5);
    state.counters["main_per_labels"] = Quantile(mainMs, 0.5) / Quantile(labelsMs, 0.5);
    state.counters["main_per_bare"] = Quantile(mainMs, 0.5) / Quantile(bareMs, 0.5);
    // What drawing text at all costs beside the empty window: the font configuration and the
    // font database, which any window with a caption loads.
    state.counters["labels_per_bare"] = Quantile(labelsMs, 0.5) / Quantile(bareMs, 0.5);
}

void BM_StartupToShownWindow(benchmark::State& state) { SampleStartup(state, {}); }
BENCHMARK(BM_StartupToShownWindow)
    ->ArgNames({"samples", "pane"})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An X server of the benchmark's own (Xvfb, on a display it picks, reached only through its
// local socket), for as long as the object lives.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        std::string fd = std::to_string(fds[1]);
        std::string program = "Xvfb";
        std::vector<std::string> args = {program, "-displayfd", fd, "-nolisten", "tcp",
                                         "-screen", "0", "1280x1024x24"};
        std::vector<char*> argv = SpawnList(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid = 0;
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display = ":" + number;
        }
    }
    ~PrivateXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    std::string display; // empty when Xvfb could not be started
private:
    pid_t pid = 0;
};

// The same start-up, each window on an X server instead of the offscreen platform.
void BM_StartupToShownWindowOnXServer(benchmark::State& state) {
    const PrivateXServer server;
    if (server.display.empty()) {
        state.SkipWithError("Xvfb could not be started (apt-get install xvfb)");
        return;
    }
    SampleStartup(state, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display});
}
BENCHMARK(BM_StartupToShownWindowOnXServer)
    ->ArgNames({"samples", "pane"})
    ->Args({20, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Peak resident memory of the program with 3,000 or 30,000 games listed in the shown browse
// view, read from the stand-in tool, beside the program with an empty list and a bare Qt window.
void BM_PeakRss(benchmark::State& state) {
    const int samples = 3;
    std::vector<double> games;
    std::vector<double> empty;
    std::vector<double> bare;
    int rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            const ChildReport listed = RunChild("games", static_cast<int>(state.range(0)));
            const ChildReport shown = RunChild("main");
            const ChildReport plain = RunChild("bare");
            for (const ChildReport* report : {&listed, &shown, &plain}) {
                if (!report->ok) {
                    state.SkipWithError(report->error.c_str());
                    return;
                }
            }
            games.push_back(listed.rssMb);
            empty.push_back(shown.rssMb);
            bare.push_back(plain.rssMb);
            rows = listed.rows;
        }
    }
    if (rows != state.range(0)) {
        state.SkipWithError("the game list does not hold every game");
        return;
    }
    state.counters["games"] = rows;
    state.counters["rss_mb_games"] = Quantile(games, 0.5);
    state.counters["rss_mb_empty_list"] = Quantile(empty, 0.5);
    state.counters["rss_mb_bare_window"] = Quantile(bare, 0.5);
}
BENCHMARK(BM_PeakRss)->Arg(3000)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir root;
    bench::UsePrivateRuntimeFolder(root);

    Setup environment;
    environment.root = root.path();
    environment.folder = root.filePath(QStringLiteral("program"));
    environment.childFolder = root.filePath(QStringLiteral("child"));
    const QString sim = QStringLiteral(PS2DECK_SIM_PATH);
    if (!root.isValid() ||
        !bench::PrepareProgramFolder(environment.folder, sim, bench::MakeSimState(0)) ||
        !bench::PrepareProgramFolder(environment.childFolder, sim, bench::MakeSimState(3000))) {
        std::fprintf(stderr, "could not lay out the program folders in %s\n",
                     qPrintable(root.path()));
        return 1;
    }
    setup = &environment;
    qputenv("HOME", environment.folder.toUtf8());
    qputenv("HDL_DUMP_SIM_STATE",
            QDir(environment.folder).filePath(QStringLiteral("hdl_dump_sim.state")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PS2 Deck"));
    SetAppDirForTests(environment.folder);
    quiet::ListNoDisks(environment.folder);
    SetDialogs(&environment.dialogs);
    SetEchoFacilityForTests(&environment.echo);
    SetHostPowerForTests(&environment.power);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    SetHostPowerForTests(nullptr);
    SetEchoFacilityForTests(nullptr);
    SetDialogs(nullptr);
    SetAppDirForTests(QString());
    setup = nullptr;
    if (environment.power.requests != 0) {
        std::fprintf(stderr, "the program asked to power the PC down (refused)\n");
        return 1;
    }
    return 0;
}
