// Disk discovery over a made-up /sys of 64 disks (it runs on every Refresh in local mode), and
// the processor time the change watch costs while the window is shown.
#include "devices/BlockDevices.h"
#include "devices/DeviceWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// 64 disks named sda..sdbl, every other one with the PS2 mark, each with two partitions.
devices::DiscoveryRoots MakeTree(const QString& root) {
    QByteArray ps2(512, '\0');
    ps2.replace(4, 4, QByteArray("APA\0", 4));
    for (int i = 0; i < 64; ++i) {
        QString name = QStringLiteral("sd");
        if (i >= 26) {
            name += QChar(QLatin1Char('a' + i / 26 - 1));
        }
        name += QChar(QLatin1Char('a' + i % 26));
        const QString sys = root + QStringLiteral("/sys/block/") + name;
        write(sys + QStringLiteral("/size"), "976773168\n");
        write(sys + QStringLiteral("/removable"), "0\n");
        write(sys + QStringLiteral("/device/model"), "WDC WD5000AAKX  \n");
        write(sys + QLatin1Char('/') + name + QStringLiteral("1/partition"), "1\n");
        write(sys + QLatin1Char('/') + name + QStringLiteral("2/partition"), "2\n");
        write(root + QStringLiteral("/dev/") + name, i % 2 ? ps2 : QByteArray(512, '\0'));
    }
    devices::DiscoveryRoots roots;
    roots.sysRoot = root + QStringLiteral("/sys");
    roots.devRoot = root + QStringLiteral("/dev");
    return roots;
}

void BM_DiscoverSixtyFourDisks(benchmark::State& state) {
    QTemporaryDir dir;
    const devices::DiscoveryRoots roots = MakeTree(dir.path());
    for (auto _ : state) {
        const auto found = devices::ListBlockDevices(roots);
        if (found.size() != 64) {
            state.SkipWithError("not 64 disks found");
            break;
        }
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_DiscoverSixtyFourDisks)->Unit(benchmark::kMillisecond);

// Processor time per wall second of the 2-second poll of /sys/block while shown (the fallback
// where kernel events cannot be had); reported as "cpu_share" (0.01 = 1 % of a core).
void BM_ChangeWatchPollCpuShare(benchmark::State& state) {
    QTemporaryDir dir;
    const devices::DiscoveryRoots roots = MakeTree(dir.path());
    for (auto _ : state) {
        devices::DeviceWatch watch;
        watch.Start(roots);
        watch.SetActive(true);
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer wall;
        wall.start();
        QEventLoop idle;
        QTimer::singleShot(6000, &idle, &QEventLoop::quit);
        idle.exec();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        state.counters["cpu_share"] = cpu / (double(wall.elapsed()) / 1000.0);
    }
}
BENCHMARK(BM_ChangeWatchPollCpuShare)->Iterations(1)->Unit(benchmark::kSecond);

// The same with kernel events (the real /sys): an idle socket costs nothing.
void BM_ChangeWatchKernelEventsCpuShare(benchmark::State& state) {
    for (auto _ : state) {
        devices::DeviceWatch watch;
        watch.Start(devices::DiscoveryRoots());
        watch.SetActive(true);
        if (!watch.UsesKernelEvents()) {
            state.SkipWithError("no kernel device events here");
            break;
        }
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer wall;
        wall.start();
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        state.counters["cpu_share"] = cpu / (double(wall.elapsed()) / 1000.0);
    }
}
BENCHMARK(BM_ChangeWatchKernelEventsCpuShare)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
