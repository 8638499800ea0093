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
if "$bin/devctl" help | grep -q '^  demo '; then
  "$bin/devctl" demo
fi
