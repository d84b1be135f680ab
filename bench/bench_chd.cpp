// Unpacking a CHD: the program's unpack (chdman info, the free-space check, chdman extractcd
// read through its pipe, the rename into place) beside the same two chdman runs started bare with
// their output thrown away. The difference is the program's own overhead; it is reported as a
// share of chdman's time. The CHD is made once, from a 256 MB PS2 image of the stand-in tool
// (PS2DECK_BENCH_CHD_MB changes the size), in a temporary folder.
#include "chd/ChdUnpack.h"
#include "chd/UnpackedImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString chd;
    QString folder;
    bool ready = false;
};
Setup* setup = nullptr;

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool Prepare() {
    const int megabytes = qEnvironmentVariableIsSet("PS2DECK_BENCH_CHD_MB")
                              ? qEnvironmentVariableIntValue("PS2DECK_BENCH_CHD_MB")
                              : 256;
    const QString iso = setup->dir.filePath(QStringLiteral("game.iso"));
    setup->chd = setup->dir.filePath(QStringLiteral("game.chd"));
    setup->folder = setup->dir.filePath(QStringLiteral("unpacked"));
    return Run(QStringLiteral(PS2DECK_SIM_PATH),
               {QStringLiteral("--sim-make-iso"), iso, QStringLiteral("SLUS_200.01"),
                QStringLiteral("BENCH"), QString::number(megabytes * 1024)}) &&
           Run(QStringLiteral("chdman"), {QStringLiteral("createcd"), QStringLiteral("-i"), iso,
                                          QStringLiteral("-o"), setup->chd}) &&
           QFile::remove(iso);
}

// chdman alone: the same info and extract runs the program makes.
double BareSeconds() {
    const QString out = setup->dir.filePath(QStringLiteral("bare"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QElapsedTimer timer;
    timer.start();
    Run(QStringLiteral("chdman"), {QStringLiteral("info"), QStringLiteral("-i"), setup->chd});
    Run(QStringLiteral("chdman"), chd::ChdUnpack::ExtractArguments(setup->chd, true, out));
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QDir(out).removeRecursively();
    return seconds;
}

double ProgramSeconds(bool& ok) {
    chd::RemoveUnpacked(setup->chd, setup->folder);
    chd::ChdUnpack unpack;
    QElapsedTimer timer;
    timer.start();
    ok = unpack.Run(setup->chd, setup->folder).ok();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    chd::RemoveUnpacked(setup->chd, setup->folder);
    return seconds;
}

void BM_UnpackOverhead(benchmark::State& state) {
    if (!setup->ready) {
        state.SkipWithError("chdman is not installed or the CHD could not be made");
        return;
    }
    double bare = 0;
    double program = 0;
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        // Alternated, so that a cache warmed by one run favours neither.
        if (round++ % 2 == 0) {
            bare += BareSeconds();
            program += ProgramSeconds(ok);
        } else {
            program += ProgramSeconds(ok);
            bare += BareSeconds();
        }
        state.SetIterationTime(program / round);
        if (!ok) {
            state.SkipWithError("the unpack failed");
            return;
        }
    }
    state.counters["chdman_s"] = bare / round;
    state.counters["program_s"] = program / round;
    state.counters["overhead_pct"] = 100.0 * (program - bare) / bare;
}
BENCHMARK(BM_UnpackOverhead)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto owned = std::make_unique<Setup>();
    setup = owned.get();
    setup->ready = setup->dir.isValid() &&
                   !QStandardPaths::findExecutable(QStringLiteral("chdman")).isEmpty() && Prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
