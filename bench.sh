#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release, in build-bench/) and runs them on
# Qt's offscreen platform (the start-up also on an X server of its own, Xvfb). Results:
# build/bench/parsers.json, app.json, library.json and chd.json.
#   ./bench.sh                 every benchmark
#   ./bench.sh --benchmark_filter=Toc    any Google Benchmark flag is passed on to both programs
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

build=${PS2DECK_BENCH_BUILD:-build-bench}
out=${PS2DECK_BENCH_OUT:-build/bench}

ps2deck_install_packages "${PS2DECK_PACKAGES[@]}" libbenchmark-dev xvfb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPS2DECK_TESTS=OFF -DPS2DECK_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target ps2deck_bench_parsers ps2deck_bench_app \
    ps2deck_bench_library ps2deck_bench_chd

mkdir -p "$out"
cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
context=(--benchmark_context=cpu_model="${cpu:-unknown}" --benchmark_context=nproc="$(nproc)")
echo "Machine: ${cpu:-unknown CPU}, $(nproc) processors"

export QT_QPA_PLATFORM=offscreen
"$build/bench/ps2deck_bench_parsers" --benchmark_out="$out/parsers.json" \
    --benchmark_out_format=json "${context[@]}" "$@"
"$build/bench/ps2deck_bench_app" --benchmark_out="$out/app.json" \
    --benchmark_out_format=json "${context[@]}" "$@"
"$build/bench/ps2deck_bench_library" --benchmark_out="$out/library.json" \
    --benchmark_out_format=json "${context[@]}" "$@"
# The CHD unpack (needs chdman from mame-tools).
"$build/bench/ps2deck_bench_chd" --benchmark_out="$out/chd.json" \
    --benchmark_out_format=json "${context[@]}" "$@"
echo "Results: $out/parsers.json $out/app.json $out/library.json $out/chd.json"
