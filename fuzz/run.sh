#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a bounded time, all in parallel.
#   fuzz/run.sh [SECONDS]   (default 20)
# Each target starts from a temporary copy of its seed corpus, so the committed seeds are never
# written to. Exits non-zero when any target crashed or broke a check, naming the reproducer.
set -euo pipefail
seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${PS2DECK_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz/run.sh: clang++ not found (Debian packages: clang libclang-rt-14-dev)" >&2
    exit 1
fi

generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DPS2DECK_FUZZ=ON \
    -DPS2DECK_TESTS=OFF -DPS2DECK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

# The settings writers flush every file to the disk before renaming it; in a memory file system
# that costs nothing, which keeps the config.cfg target at a thousand runs a second, not dozens.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/ps2deck-fuzz.XXXXXX")
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
echo "fuzz/run.sh: ${seconds}s per target, work folder $work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
names=()
for seeds in "$here"/corpus/*/; do
    name=$(basename "$seeds")
    target="$build/fuzz/fuzz_$name"
    if [ ! -x "$target" ]; then
        echo "fuzz/run.sh: no target for corpus $name" >&2
        exit 1
    fi
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    cp -R "$seeds". "$work/$name/corpus/"
    # Qt's string searches are not instrumented, so the words the readers look for come from
    # a dictionary rather than from comparisons the fuzzer could watch.
    dict=()
    [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
    (
        cd "$work/$name"
        exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "${dict[@]}" corpus \
            >"$work/$name/log.txt" 2>&1
    ) &
    pids+=("$!")
    names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log.txt" |
            grep -o '[0-9]*$' || echo '?')
        echo "  ok    $name ($runs runs)"
    else
        failed=1
        echo "  FAIL  $name — log: $work/$name/log.txt"
        grep -E 'ERROR: |check failed|runtime error' "$work/$name/log.txt" | head -5 | sed 's/^/        /'
        for artifact in "$work/$name"/artifacts/*; do
            [ -e "$artifact" ] || continue
            echo "        reproducer: $artifact"
            echo "        replay:     $build/fuzz/fuzz_$name $artifact"
            # The work folder may not outlive the machine; the bytes travel with the log.
            echo "        base64:     $(head -c 4096 "$artifact" | base64 -w0)"
        done
    fi
done
if [ "$failed" -eq 0 ]; then
    rm -rf "$work"
fi
exit "$failed"
