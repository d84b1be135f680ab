// A large library at work: the game list filtered key by key, and "Add Many" reading the disc
// info of 200 images through the stand-in tool beside the tool's own time for the same reads.
// Everything happens in a temporary program folder with HOME inside it.
#include "BenchSeams.h"

#include "Program.h"
#include "ProgramParts.h"
#include "interpret/TocParser.h"
#include "jobs/JobList.h"
#include "panels/AddManyPanel.h"
#include "shell/GameListModel.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/modMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Setup {
    QString folder;
    QStringList images; // 200 small PS2 images in the program folder
    bench::QuietDialogs dialogs;
    bench::AnsweringEcho echo;
    bench::NoHostPower power;
};
Setup* setup = nullptr;

QVector<interpret::TocGame> Games(int count) {
    QVector<interpret::TocGame> games;
    games.reserve(count);
    for (int i = 0; i < count; ++i) {
        interpret::TocGame game;
        game.title = QStringLiteral("Game %1 of the big disk").arg((i * 7919) % count);
        game.startup = QStringLiteral("SLUS_%1.%2").arg(200 + i % 800).arg(i % 100, 2, 10,
                                                                         QLatin1Char('0'));
        game.size = QStringLiteral("1.00GB");
        game.sizeKb = 1048576 + i;
        game.type = QStringLiteral("DVD");
        game.flags = QStringLiteral("0");
        games.append(game);
    }
    return games;
}

// One keystroke in the search box of a shown 3,000-game list: the filter and the repaint of
// what it leaves, typing "game 12" and deleting it again.
void BM_FilterKeystroke(benchmark::State& state) {
    GameListModel model;
    GameListFilter shown(model);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&shown);
    view.resize(320, 180);
    view.show();
    model.SetGames(Games(static_cast<int>(state.range(0))));
    QCoreApplication::processEvents();
    const QString word = QStringLiteral("game 12");
    QStringList keystrokes;
    for (qsizetype n = 1; n <= word.size(); ++n) {
        keystrokes << word.left(n);
    }
    for (qsizetype n = word.size() - 1; n >= 0; --n) {
        keystrokes << word.left(n);
    }
    qsizetype next = 0;
    for (auto _ : state) {
        shown.SetSearch(keystrokes.at(next));
        view.viewport()->repaint();
        next = (next + 1) % keystrokes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["games"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FilterKeystroke)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tool alone: the same 200 "cdvd_info2" runs started and waited for one after another.
double ToolSecondsFor(const QStringList& images) {
    QElapsedTimer clock;
    clock.start();
    for (const QString& image : images) {
        QProcess tool;
        tool.setWorkingDirectory(setup->folder);
        tool.start(QDir(setup->folder).filePath(QStringLiteral("hdl_dump")),
                   {QStringLiteral("cdvd_info2"), image});
        tool.waitForFinished(-1);
    }
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

// "Add Many" of 200 images from the pick to the last row, and the program's share of it: the
// time beyond what the tool's own 200 runs take, per image.
void BM_AddManyReadsDiscInfo(benchmark::State& state) {
    resetModMain();
    std::unique_ptr<frmMain> f(Main());
    QCoreApplication::processEvents();
    double programSeconds = 0;
    double toolSeconds = 0;
    const auto images = static_cast<double>(setup->images.size());
    for (auto _ : state) {
        PartsOf(*f).jobs->cmdClear_Click();
        QElapsedTimer clock;
        clock.start();
        PartsOf(*f).addMany->AddImages(setup->images);
        const double took = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        state.PauseTiming();
        programSeconds += took;
        toolSeconds += ToolSecondsFor(setup->images);
        state.ResumeTiming();
        if (PartsOf(*f).jobs->Count() != setup->images.size()) {
            state.SkipWithError("not every image was queued");
            break;
        }
    }
    if (!setup->dialogs.messages.isEmpty()) {
        state.SkipWithError(qPrintable(setup->dialogs.messages.first()));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["images"] = images;
    state.counters["tool_ms_per_image"] = toolSeconds * 1e3 / (iterations * images);
    state.counters["overhead_ms_per_image"] =
        (programSeconds - toolSeconds) * 1e3 / (iterations * images);
    PartsOf(*f).jobs->cmdClear_Click();
    f.reset();
    resetModMain();
}
BENCHMARK(BM_AddManyReadsDiscInfo)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir root;
    bench::UsePrivateRuntimeFolder(root);

    Setup environment;
    environment.folder = root.filePath(QStringLiteral("program"));
    const QString sim = QStringLiteral(PS2DECK_SIM_PATH);
    if (!root.isValid() || !bench::PrepareProgramFolder(environment.folder, sim,
                                                        "console 127.0.0.1 size_mb=100000\n")) {
        std::fprintf(stderr, "could not lay out the program folder in %s\n",
                     qPrintable(root.path()));
        return 1;
    }
    // cdvd_info2 as the Linux tools print it.
    qputenv("HDL_DUMP_SIM_WINDOWS", "no");
    for (int i = 0; i < 200; ++i) {
        const QString image =
            QDir(environment.folder).filePath(QStringLiteral("iso/Game %1.iso").arg(i, 3, 10,
                                                                                  QLatin1Char('0')));
        if (QProcess::execute(sim, {QStringLiteral("--sim-make-iso"), image,
                                    QStringLiteral("SLUS_%1.01").arg(200 + i),
                                    QStringLiteral("GAME %1").arg(i), QStringLiteral("2048")}) !=
            0) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(image));
            return 1;
        }
        environment.images << image;
    }
    setup = &environment;
    qputenv("HOME", environment.folder.toUtf8());
    qputenv("HDL_DUMP_SIM_STATE",
            QDir(environment.folder).filePath(QStringLiteral("hdl_dump_sim.state")).toUtf8());
    QApplication app(argc, argv);
    SetAppDirForTests(environment.folder);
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
    return 0;
}
