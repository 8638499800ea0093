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

# The browser: QVRWeb on the demo device root against the proxy simulator's
# demo site. It shows its start page, follows the link to the news page (text,
# a link, an image and a form) and leaves a PNG of each in the device root.
proxy_out=$(mktemp)
coproc PROXY { "$bin/proxy-sim" --demo --user demo:demo > "$proxy_out"; }
for _ in $(seq 50); do [ -s "$proxy_out" ] && break; sleep 0.1; done
proxy_port=$(head -1 "$proxy_out")
settings='Software\Velmora\Velmora\Settings'
"$bin/devctl" reg-set HKCU "$settings\\Bit" Host sz 127.0.0.1 >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Bit" VOSK dword "$proxy_port" >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Advanced" HistorySize dword 409600 >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Advanced" CacheSize dword 409600 >/dev/null
# The reachability check finds a web server on loopback (the simulator), so
# the connection counts as up without dialling.
"$bin/devctl" reg-set HKLM 'SOFTWARE\Velmora\Connection' ReachCheckHost sz 127.0.0.1 >/dev/null
"$bin/devctl" reg-set HKLM 'SOFTWARE\Velmora\Connection' ReachCheckPort dword "$proxy_port" >/dev/null
browser_script=$(mktemp)
# No user name yet: QVRWeb opens its settings first; the demo enters the account.
cat > "$browser_script" <<SCRIPT
expect-dialog Settings
type 1007 demo
type 1008 demo
click 1009
click 1
idle
assert-caption Velmora - QVRWeb
screenshot $VELMORA_DEVICE/qvrweb-start-page.png
tap 40,86
idle
assert-caption Velmora News - QVRWeb
screenshot $VELMORA_DEVICE/qvrweb-news-page.png
menu 3843
SCRIPT
"$bin/QVRWeb" --ui-script "$browser_script"
echo "QVRWeb: $VELMORA_DEVICE/qvrweb-start-page.png, $VELMORA_DEVICE/qvrweb-news-page.png"
exec {PROXY[1]}>&-
wait "$PROXY_PID" 2>/dev/null || true
rm -f "$proxy_out" "$browser_script"
