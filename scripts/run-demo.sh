#!/usr/bin/env bash
# Prepares a demo device root (./demo-device, or $VELMORA_DEVICE) and runs the
# suite's main job on it as far as the suite goes today.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup-machine.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
export VELMORA_DEVICE=${VELMORA_DEVICE:-$top/demo-device}
mkdir -p "$VELMORA_DEVICE"
bin="$build/bin"
echo "Device root: $VELMORA_DEVICE"
"$bin/devctl" conndb create
# The demo connection database arrives as a Palm-format file, as from the desktop.
mkdir -p "$VELMORA_DEVICE/files/My Documents"
"$bin/pdbbuild" tools/pdbbuild/demo/demo-connection-db.txt "$VELMORA_DEVICE/files/My Documents/QVRChooserDB.pdb"
"$bin/devctl" pdb-import '\My Documents\QVRChooserDB.pdb'
"$bin/devctl" flat-export '\My Documents\velmora_db.dat' --overrides
"$bin/devctl" conndb show
# The device's screen in a desktop window when there is a display
# (VELMORA_SCREEN=0 keeps the run headless).
if [ "${VELMORA_SCREEN:-1}" != 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  nohup "$bin/device-screen" --scale 2 >/dev/null 2>&1 &
  echo "Device screen: process $! (close its window to end it; VELMORA_SCREEN=0 runs headless)"
fi
if "$bin/devctl" help | grep -q '^  demo '; then
  "$bin/devctl" demo
fi
