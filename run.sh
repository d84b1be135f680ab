#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo console in build/demo/ and starts PS2 Deck.
#   ./run.sh          start the program on the demo console (your changes to it are kept)
#   ./run.sh --reset  lay the demo out anew first
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ps2deck_install_packages "${PS2DECK_PACKAGES[@]}"
cmake -S . -B build
cmake --build build -j"$(nproc)" --target ps2deck hdl_dump

demo=build/demo
if [ "${1:-}" = "--reset" ]; then
    rm -f "$demo/config.cfg" "$demo/hdl_dump_sim.state" "$demo/hdl_dump.conf"
    rm -rf "$demo/iso" "$demo/devices"
fi
scripts/make-demo.sh "$demo"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    echo "No display found. Run PS2 Deck under a virtual display, for example:" >&2
    echo "  apt-get install -y xvfb xauth && xvfb-run -a ./run.sh" >&2
    exit 1
fi
cd "$demo"
# The demo's local disks and drive: its own fake /sys and /dev, never the machine's.
export PS2DECK_SYS_ROOT="$PWD/devices/sys" PS2DECK_DEV_ROOT="$PWD/devices/dev"
exec ./ps2deck
