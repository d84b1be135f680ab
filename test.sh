#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  ASan + UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

build=build
options=(-DPS2DECK_WERROR=ON -DPS2DECK_TESTS=ON)
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options+=(-DPS2DECK_SANITIZE=ON)
fi

ps2deck_install_packages "${PS2DECK_PACKAGES[@]}"
cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
