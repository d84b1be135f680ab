#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
#   ./test.sh             build in build/, run every test, then fuzz the parsers briefly
#                         (when clang is there; PS2DECK_FUZZ_SECONDS sets the time, 0 skips)
#   ./test.sh --sanitize  ASan + UBSan build in build-sanitize/, run every test there
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

build=build
sanitize=no
# Line tables are all the tests' and the sanitizers' reports need, at two thirds of the compile
# time of full debug information; under the sanitizers -O1 (their own advice) halves it again.
optimize=-O2
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    sanitize=yes
    optimize=-O1
fi
options=(-DPS2DECK_WERROR=ON -DPS2DECK_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimize -g1 -DNDEBUG")
[ "$sanitize" = yes ] && options+=(-DPS2DECK_SANITIZE=ON)

ps2deck_install_packages "${PS2DECK_PACKAGES[@]}"
# Both passes compile through ccache, so a second run on the same machine compiles only what
# changed.
command -v ccache >/dev/null 2>&1 && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# On a miss ccache reads the headers from the compiler's dependency file instead of running the
# preprocessor once more, so a cold cache (a new CI machine) adds little to the compile.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
# Ninja starts a target's sources while the libraries it links are still being built, so every
# core stays busy to the end; a build folder made earlier keeps the generator it was made with.
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then
    options+=(-G Ninja)
fi
cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One test per core: two per core kept the cores busier, but halved the CPU a test's child gets
# while it is being timed by the program (the ping deadline, the tool's pacing).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

if [ "$sanitize" = no ] && [ -x fuzz/run.sh ] && [ "${PS2DECK_FUZZ_SECONDS:-20}" != 0 ]; then
    if ps2deck_install_packages "${PS2DECK_FUZZ_PACKAGES[@]}"; then
        fuzz/run.sh "${PS2DECK_FUZZ_SECONDS:-20}"
    else
        echo "Skipping the fuzz run: clang's fuzzer is not installed."
    fi
fi
