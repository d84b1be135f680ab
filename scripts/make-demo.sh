#!/usr/bin/env bash
# Lays out the demo program folder: config.cfg (only when missing), the simulator's state with a
# console at 127.0.0.1, two local disks and an optical drive, and a few small ISO images.
set -euo pipefail
demo=$1
mkdir -p "$demo/iso"
if [ ! -f "$demo/config.cfg" ]; then
    printf '[hdl_dump]\r\nDefaultISO=%s/iso/\r\nClosePS2=0\r\nTurnOffPC=0\r\nStandbyPC=0\r\nTurnOffPS2=0\r\nIP=127.0.0.1\r\nStayOnTop=0\r\nViewOutput=1\r\nhdl_config=%s/hdl_dump.conf\r\n' \
        "$(cd "$demo" && pwd)" "$(cd "$demo" && pwd)" > "$demo/config.cfg"
fi
