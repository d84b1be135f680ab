# Sourced by run.sh and test.sh: installs the Debian packages the build needs, or names them.
# Packages: compiler, compiler cache, CMake and its build runners, Qt 6 Widgets,
# GoogleTest/GoogleMock, and the font family the windows' captions are measured in (DejaVu Sans,
# where Tahoma is missing).
PS2DECK_PACKAGES=(g++ ccache cmake make ninja-build qt6-base-dev libgl-dev libgtest-dev
                  libgmock-dev fonts-dejavu-core)
# The stand-in tool's tests on real block devices: loop devices, an NBD export served and attached.
PS2DECK_PACKAGES+=(util-linux nbdkit libnbd-bin fuse3)
# What PS2 Deck itself starts to reach disk images and consoles over NBD (not needed to build;
# a missing one is named when the user picks the feature): udisksctl (optional; without it root
# attaches images with losetup), losetup, nbd-client, nbdinfo and nbdfuse, fusermount3.
PS2DECK_RUNTIME_PACKAGES=(udisks2 util-linux nbd-client libnbd-bin fuse3)
# CHD images are unpacked with chdman; its tests make their CHDs with it.
PS2DECK_PACKAGES+=(mame-tools)
PS2DECK_RUNTIME_PACKAGES+=(mame-tools)
# The desktop notification tests run a private session bus.
PS2DECK_PACKAGES+=(dbus-daemon)

ps2deck_missing_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

# Installs every named package that is missing; as non-root, names them and fails.
ps2deck_install_packages() {
    local missing
    missing=$(ps2deck_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "PS2 Deck needs these Debian packages: $missing" >&2
        echo "Install them as root:  sudo apt-get update && sudo apt-get install -y $missing" >&2
        return 1
    fi
    echo "Installing: $missing"
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
}

# Packages of the fuzz run (clang's libFuzzer and sanitizer runtimes).
PS2DECK_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
