#!/usr/bin/env bash
# Prepares a demo device root (./demo-device, or $VELMORA_DEVICE) and runs the
# suite's main job on it as far as the suite goes today.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup-machine.sh
source scripts/build-env.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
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

# The assistant on the demo device, headless and driven by a script: the
# installer's first run, then the home panel and the assistant view with the
# demo's provider and phone chosen, each painted into a PNG of the device root.
scripts="$VELMORA_DEVICE/system/demo-scripts"
mkdir -p "$scripts"
# Nothing is chosen yet on the demo device, so the first run asks for the kind
# of connection and then reports that it could not build the dial-up entry.
cat > "$scripts/chooser-first-run.txt" <<SCRIPT
expect-dialog Select Connection
click 1
expect-msgbox Initialization failed -> ok
SCRIPT
"$bin/chooser" /i --ui-script "$scripts/chooser-first-run.txt"
cat > "$scripts/chooser-views.txt" <<SCRIPT
screenshot $VELMORA_DEVICE/chooser-home.png
click 1001
select 1054 text=Funkwelle Mobil
select 1020 text=Velo T100
screenshot $VELMORA_DEVICE/chooser-assistant.png
click 1016
idle
SCRIPT
if [ -f "$VELMORA_DEVICE/files/My Documents/velmora_db.dat" ]; then
  # The export left in My Documents is offered for import at the start.
  sed -i '1i expect-msgbox Do you wish to import the Velmora Configuration Database? -> yes' "$scripts/chooser-views.txt"
fi
"$bin/chooser" --ui-script "$scripts/chooser-views.txt"
echo "Assistant views: $VELMORA_DEVICE/chooser-home.png $VELMORA_DEVICE/chooser-assistant.png"
