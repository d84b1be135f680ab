#!/usr/bin/env bash
# Regenerates docs/screenshots/*.png: PS2 Deck offscreen on a fresh copy of the demo world.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target ps2deck_screenshots hdl_dump
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cp build/demo/hdl_dump "$demo/"
scripts/make-demo.sh "$demo"
# A faster pace than the demo's, so the shots are taken in a few seconds.
sed -i "s/^set .*/set generation=current speed=40 time_scale=0.01 timeout_ms=200/" "$demo/hdl_dump_sim.state"
export PS2DECK_SYS_ROOT="$demo/devices/sys" PS2DECK_DEV_ROOT="$demo/devices/dev"
QT_QPA_PLATFORM=offscreen build/tools/screenshots/ps2deck_screenshots "$demo" docs/screenshots
