#!/usr/bin/env bash
# Lays out the demo program folder beside the built ps2deck and hdl_dump: a config.cfg with the
# console at 127.0.0.1, the stand-in tool's world (a console with about 30 games, two local
# disks, an optical drive with a disc), an hdl_dump.conf and a few small ISO images.
# Existing files are kept, so the user's changes survive the next ./run.sh.
set -euo pipefail
demo=$(cd "$1" && pwd)
mkdir -p "$demo/iso"

if [ ! -f "$demo/config.cfg" ]; then
    printf '[hdl_dump]\r\nDefaultISO=%s/iso/\r\nClosePS2=0\r\nTurnOffPC=0\r\nStandbyPC=0\r\nTurnOffPS2=0\r\nIP=127.0.0.1\r\nStayOnTop=0\r\nViewOutput=1\r\nhdl_config=%s/hdl_dump.conf\r\n' \
        "$demo" "$demo" > "$demo/config.cfg"
fi

if [ ! -f "$demo/hdl_dump.conf" ]; then
    printf '"auto_throttle" = "0"\n"disc_database_file" = ""\n"enable_aspi" = "yes"\n"last_ip" = "192.168.0.10"\n"limit_to_28bit" = "yes"\n"partition_naming" = "toxicos"\n"target_kbps" = ""\n"use_compression" = "no"\n' \
        > "$demo/hdl_dump.conf"
fi

if [ ! -f "$demo/hdl_dump_sim.state" ]; then
    sed "s|@DEV@|$demo/devices/dev|g" > "$demo/hdl_dump_sim.state" <<'STATE'
# The demo world of PS2 Deck: the tool's current Linux build. Transfers run at a visible pace:
# a 4 GB game takes about 10 s. The local disks and the drive are files of the demo's own fake
# /dev, which the program finds through the demo's fake /sys (run.sh points it there).
set generation=current speed=20 time_scale=0.05 timeout_ms=1500
console 127.0.0.1 size_mb=476928
disk @DEV@/sda size_mb=152625 formatted=yes
disk @DEV@/sdb size_mb=76319 formatted=no
optical @DEV@/sr0 disc=yes startup=SLUS_212.74 name=KATAMARI size_kb=1193984 type=CD
game 127.0.0.1 "Final Fantasy X" startup=SLUS_203.12 size_kb=4194304 type=DVD flags=+1+2
game 127.0.0.1 "Final Fantasy XII" startup=SLUS_209.63 size_kb=2805760 type=DVD
game 127.0.0.1 "Shadow of the Colossus" startup=SCUS_974.72 size_kb=2871296 type=DVD flags=+3
game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=614400 type=CD
game 127.0.0.1 "Gran Turismo 4" startup=SCUS_973.28 size_kb=7639040 type=DVD flags=+2
game 127.0.0.1 "Metal Gear Solid 3" startup=SLUS_208.04 size_kb=4063232 type=DVD
game 127.0.0.1 "Kingdom Hearts" startup=SLUS_203.70 size_kb=3145728 type=DVD
game 127.0.0.1 "Kingdom Hearts II" startup=SLUS_210.05 size_kb=3637248 type=DVD flags=+1
game 127.0.0.1 Okami startup=SLUS_211.15 size_kb=3932160 type=DVD
game 127.0.0.1 "Devil May Cry 3" startup=SLUS_210.82 size_kb=4390912 type=DVD flags=+3+5
game 127.0.0.1 "God of War" startup=SCUS_973.99 size_kb=4456448 type=DVD
game 127.0.0.1 "God of War II" startup=SCUS_974.81 size_kb=7962624 type=DVD flags=+2
game 127.0.0.1 "Ratchet & Clank" startup=SCUS_971.99 size_kb=3407872 type=DVD
game 127.0.0.1 "Jak and Daxter" startup=SCUS_971.24 size_kb=1572864 type=DVD
game 127.0.0.1 "Sly Cooper" startup=SCUS_971.98 size_kb=1048576 type=DVD
game 127.0.0.1 Rez startup=SLUS_201.69 size_kb=466944 type=CD
game 127.0.0.1 "Silent Hill 2" startup=SLUS_202.28 size_kb=4194304 type=DVD flags=+4
game 127.0.0.1 "Resident Evil 4" startup=SLUS_211.34 size_kb=7340032 type=DVD
game 127.0.0.1 "Burnout 3 Takedown" startup=SLUS_210.50 size_kb=3866624 type=DVD flags=+6
game 127.0.0.1 "Tony Hawk's Pro Skater 3" startup=SLUS_201.99 size_kb=655360 type=CD
game 127.0.0.1 "Crash Bandicoot Wrath of Cortex" startup=SLUS_202.38 size_kb=3145728 type=DVD
game 127.0.0.1 "Dragon Quest VIII" startup=SLUS_212.07 size_kb=3801088 type=DVD flags=+1+3
game 127.0.0.1 "Persona 4" startup=SLUS_217.82 size_kb=3473408 type=DVD
game 127.0.0.1 "Soul Calibur II" startup=SLUS_205.85 size_kb=3997696 type=DVD flags=+8
game 127.0.0.1 "Suikoden V" startup=SLUS_211.83 size_kb=3211264 type=DVD flags=+8
game 127.0.0.1 "Katamari Damacy" startup=SLUS_210.08 size_kb=1193984 type=CD
game 127.0.0.1 "Tekken 5" startup=SLUS_210.59 size_kb=4325376 type=DVD
game 127.0.0.1 "Beyond Good & Evil" startup=SLUS_207.63 size_kb=3014656 type=DVD flags=+7
game 127.0.0.1 "Zone of the Enders" startup=SLUS_200.36 size_kb=1966080 type=DVD
game 127.0.0.1 "Prince of Persia Sands of Time" startup=SLUS_207.43 size_kb=3604480 type=DVD
game @DEV@/sda "Grand Theft Auto San Andreas" startup=SLUS_209.46 size_kb=4521984 type=DVD flags=+2
game @DEV@/sda "Spyro Enter the Dragonfly" startup=SLUS_203.15 size_kb=3014656 type=DVD
STATE
fi

tool="$demo/hdl_dump"
make_iso() {
    [ -f "$demo/iso/$1" ] || "$tool" --sim-make-iso "$demo/iso/$1" "$2" "$3" "$4" >/dev/null
}
make_iso "Sly 2 Band of Thieves.iso" SCUS_972.16 SLY2 3407872
make_iso "Ico.iso" SCUS_971.13 ICO 614400
make_iso "Okami.iso" SLUS_211.15 OKAMI 3932160
make_iso "Not a game.iso" "" DATA 2048

# The demo's own /sys/block and /dev (the layout tests/support/FakeBlockDevices.h describes): a
# PS2 disk, a disk that is not PS2-formatted and a DVD drive with a disc. Discovery opens only
# these files, never the machine's disks.
devices="$demo/devices"
fake_device() { # NAME SIZE_MB MODEL
    mkdir -p "$devices/sys/block/$1/device" "$devices/dev"
    echo $(( $2 * 2048 )) > "$devices/sys/block/$1/size"
    echo 0 > "$devices/sys/block/$1/removable"
    echo "$3" > "$devices/sys/block/$1/device/model"
}
if [ ! -d "$devices" ]; then
    fake_device sda 152625 "Demo PS2 Disk"
    "$tool" --sim-make-disk "$devices/dev/sda" sda 1 >/dev/null
    fake_device sdb 76319 "Demo Data Disk"
    head -c 4096 /dev/zero > "$devices/dev/sdb"
    fake_device sr0 1166 "Demo DVD Drive"
    head -c 4096 /dev/zero > "$devices/dev/sr0"
fi
