// The pure readers of hdl_dump's output, on listings of the largest realistic size and on a long
// stream of progress records cut into reads as the runner hands them over.
#include "BenchTexts.h"

#include "interpret/JobProgressParser.h"
#include "interpret/QueryParser.h"
#include "interpret/TocParser.h"

#include <QStringDecoder>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// The runner reads at most this many bytes at a time.
constexpr qsizetype kReadSize = 4096;

void BM_ParseToc(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const QString text = bench::MakeToc(games);
    for (auto _ : state) {
        const interpret::TocResult toc = interpret::ParseToc(text);
        if (toc.games.size() != games) {
            state.SkipWithError("wrong number of games read");
            break;
        }
        benchmark::DoNotOptimize(toc.games.data());
    }
    state.SetItemsProcessed(state.iterations() * games);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.counters["games"] = games;
}
BENCHMARK(BM_ParseToc)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ParseQuery(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QString text = bench::MakeQuery(lines);
    for (auto _ : state) {
        const interpret::QueryResult query = interpret::ParseQuery(text);
        if (query.formatDisks.isEmpty() || query.opticalDrives.isEmpty()) {
            state.SkipWithError("nothing read");
            break;
        }
        benchmark::DoNotOptimize(query.formatDisks.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ParseQuery)->Arg(500)->Unit(benchmark::kMicrosecond);

// Decoding and reading every read of a 100 MB transfer log, as the runner and the interpreter
// see it, without any window.
void BM_ParseProgressChunks(benchmark::State& state) {
    const QByteArray output = bench::MakeProgress(state.range(0) << 20);
    qint64 chunks = 0;
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        int highest = 0;
        for (qsizetype at = 0; at < output.size(); at += kReadSize) {
            const QString chunk = decoder.decode(
                QByteArrayView(output).sliced(at, std::min(kReadSize, output.size() - at)));
            highest = std::max(highest, interpret::ParseJobProgress(chunk).percent);
            ++chunks;
        }
        if (highest < 90) {
            state.SkipWithError("the progress never rose");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * output.size());
    state.counters["chunks"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
    state.counters["sec_per_chunk"] = benchmark::Counter(
        static_cast<double>(chunks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseProgressChunks)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
