#!/usr/bin/env bash
# Prepares the demo device root (./demo-device, or $VELMORA_DEVICE) afresh, with
# a simulated phone on its cable and the proxy simulator serving the demo site,
# and runs the suite's main job on it as a person would, by taps and keys:
# from the home panel to the assistant, detection of the phone, Connect, the
# browser with a page from the proxy and a long page, and Disconnect. Exits
# non-zero when a step fails.
#
# With a display (VELMORA_SCREEN=0 runs headless) the device's screen stays
# open afterwards, and the phone and the proxy with it, until its window is
# closed. The proxy listens on port $VELMORA_DEMO_PROXY_PORT, by default on
# 8001 (the port the connection database's proxy server is stored with), or,
# when another program holds that, on one the system chooses.
#
# The programs are built optimised in build/run with the compiler of the test
# build (clang); VELMORA_RUN_BIN=DIR runs the programs already built in DIR
# instead (CI runs the demo on the binaries its test build made).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup-machine.sh
source scripts/build-env.sh
if [ -n "${VELMORA_RUN_BIN:-}" ]; then
  bin=$(cd "$VELMORA_RUN_BIN" && pwd)
else
  build=build/run
  cmake -S . -B "$build" "${velmora_run_build_options[@]}" >/dev/null
  cmake --build "$build" -j "${VELMORA_JOBS:-$(nproc)}"
  bin="$top/$build/bin"
fi
device=${VELMORA_DEVICE:-$top/demo-device}
export VELMORA_DEVICE=$device
proxy_port=${VELMORA_DEMO_PROXY_PORT:-8001}
session_options=()
[ -n "${VELMORA_DEMO_PROXY_PORT:-}" ] || session_options+=(--any-port-if-taken)
with_screen=0
if [ "${VELMORA_SCREEN:-1}" != 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  with_screen=1
fi

# A demo device root carries this mark; the demo makes it afresh on every run
# and never empties another folder than its own (./demo-device and
# ./demo-device-corporate) without it.
mark=.velmora-demo-device
fresh_device_root() {
  local root=$1
  if [ -e "$root" ] && [ ! -e "$root/$mark" ] && [ "$root" != "$top/demo-device" ] &&
    [ "$root" != "$top/demo-device-corporate" ] && [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
    echo "run-demo: $root is not a demo device root (it has no $mark); choose another VELMORA_DEVICE" >&2
    exit 1
  fi
  rm -rf "$root"
  mkdir -p "$root"
  touch "$root/$mark"
}

# The phone and the proxy of an earlier run whose screen is still open go
# first (with their screen): they hold the device root and the proxy's port.
session_pid_file="$device/system/demo-session/pid"
if [ -f "$session_pid_file" ]; then
  earlier=$(cat "$session_pid_file")
  if grep -qs demo-session.sh "/proc/$earlier/cmdline"; then
    echo "Ending the earlier demo's screen, phone and proxy (process $earlier)"
    kill "$earlier" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$earlier" 2>/dev/null || break; sleep 0.1; done
  fi
fi
fresh_device_root "$device"
echo "Device root: $device"

# The device as shipped, and the demo's connection database arriving as a
# Palm-format file from the desktop.
"$bin/devctl" conndb create
mkdir -p "$device/files/My Documents"
"$bin/pdbbuild" tools/pdbbuild/demo/demo-connection-db.txt "$device/files/My Documents/QVRChooserDB.pdb"
# The suite installed on the demo device as a person finds it: the programs in
# their folder (QVRWeb beside chooser, where the WWW button looks for it) and
# their shortcuts in the Start menu (the assistant under its title, as the
# installer makes it), so that the screen's Start button lists and starts them.
install="$device/files/Program Files/Velmora"
mkdir -p "$install"
for program in chooser QVRWeb; do cp "$bin/$program" "$install/$program.exe"; done
"$bin/devctl" shortcut '\Windows\Start Menu\Velmora.lnk' '\Program Files\Velmora\chooser.exe'
"$bin/devctl" shortcut '\Windows\Start Menu\Programs\QVRWeb.lnk' '\Program Files\Velmora\QVRWeb.exe'

# The phone on the cable and the proxy: for as long as the screen is open, or
# for this run.
session_state="$device/system/demo-session"
if [ "$with_screen" = 1 ]; then
  setsid nohup bash scripts/demo-session.sh --screen "${session_options[@]}" "$bin" "$proxy_port" </dev/null >/dev/null 2>"$device/demo-session.log" &
else
  coproc SESSION { bash scripts/demo-session.sh "${session_options[@]}" "$bin" "$proxy_port"; }
  end_session() {
    exec {SESSION[1]}>&-
    wait "$SESSION_PID" 2>/dev/null || true
  }
  trap end_session EXIT
fi
for _ in $(seq 150); do [ -s "$session_state/proxy" ] && break; sleep 0.1; done
if ! [ -s "$session_state/proxy" ]; then
  echo "run-demo: the phone and proxy simulators did not start" >&2
  cat "$device/demo-session.log" >&2 2>/dev/null || true
  exit 1
fi
proxy_port=$(cat "$session_state/proxy")
echo "Phone simulator on $(cat "$session_state/phone") (the device's COM3:, its cable modem)"
echo "Proxy simulator on 127.0.0.1:$proxy_port"
if [ "$with_screen" = 1 ]; then
  echo "Device screen: close its window to end it with the phone and the proxy (VELMORA_SCREEN=0 runs headless)"
fi

scripts="$device/system/demo-scripts"
mkdir -p "$scripts"

# The installer's first run imports the connection database. Nothing is
# chosen yet, so it asks for the kind of connection and then reports that the
# connection is to be set up with the assistant.
cat > "$scripts/chooser-first-run.txt" <<SCRIPT
expect-dialog Select Connection
click 1
expect-msgbox Initialization failed -> ok
SCRIPT
"$bin/chooser" /i --ui-script "$scripts/chooser-first-run.txt"
# The browser's proxy (the import stored the database's first proxy server)
# and the demo account's page history and cache sizes.
settings='Software\Velmora\Velmora\Settings'
"$bin/devctl" reg-set HKCU "$settings\\Bit" Host sz 127.0.0.1 >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Bit" VOSK dword "$proxy_port" >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Advanced" HistorySize dword 409600 >/dev/null
"$bin/devctl" reg-set HKCU "$settings\\Advanced" CacheSize dword 409600 >/dev/null
"$bin/devctl" conndb show >"$device/conndb.txt"

# The main job. On the home panel (taps at the screen's pixels): Assistant;
# Auto Detect ticked, the cable chosen, Detect: the phone, its network and SIM
# are found, GPRS is chosen; personal settings for the network (it is then
# marked "*"); OK builds the connection. Connect dials the phone; WWW starts
# the browser, which shows the proxy's start page, the news and a long page
# (below); once it has ended, Disconnect hangs up.
cat > "$scripts/chooser-main-job.txt" <<SCRIPT
screenshot $device/chooser-home.png
tap 24,193
tap 15,46
select 1021 text=Cable
tap 194,47
expect-dialog #1131
expect-dialog #1138
select 1050 text=GPRS
click 1
tap 30,306
menu 32788
expect-dialog Personal Network Settings
tap 16,103
type 1006 web
type 1007 web
type 1067 web.funkwelle.example
tap 16,196
tap 46,277
assert-text 1019 *Funkwelle Mobil
screenshot $device/chooser-assistant.png
tap 24,240
tap 174,97
expect-dialog QVRConnection Progress
dump-draw $scripts/panel-connected.txt
screenshot $device/chooser-connected.png
tap 99,55
wait-window QVRWeb
wait-gone QVRWeb
tap 174,97
dump-draw $scripts/panel-disconnected.txt
screenshot $device/chooser-disconnected.png
SCRIPT
# The browser: no user name yet, so its settings come first and the demo
# enters the account; then the start page from the proxy, a tap on the news,
# back, and a tap on the long page.
cat > "$scripts/qvrweb-pages.txt" <<SCRIPT
expect-dialog Settings
type 1007 demo
type 1008 demo
click 1009
click 1
idle
assert-caption Velmora - QVRWeb
screenshot $device/qvrweb-start-page.png
tap 40,86
idle
assert-caption Velmora News - QVRWeb
screenshot $device/qvrweb-news-page.png
tap 40,136
idle
assert-caption Velmora - QVRWeb
tap 40,156
idle
assert-caption Velmora Long Page - QVRWeb
screenshot $device/qvrweb-long-page.png
menu 3843
SCRIPT
# chooser starts programs from the suite's bin folder without arguments: for
# the demo that folder is a copy of the build's, whose QVRWeb runs the real one
# with the script above and notes how it ended.
demo_bin="$device/system/demo-bin"
browser_done="$device/system/qvrweb-exit-code"
mkdir -p "$demo_bin"
ln -s "$bin"/* "$demo_bin/"
rm "$demo_bin/QVRWeb"
cat > "$demo_bin/QVRWeb" <<WRAPPER
#!/usr/bin/env bash
"$bin/QVRWeb" --ui-script "$scripts/qvrweb-pages.txt" "\$@"
echo \$? > "$browser_done"
WRAPPER
chmod +x "$demo_bin/QVRWeb"
main_job=0
VELMORA_BIN_DIR="$demo_bin" "$bin/chooser" --ui-script "$scripts/chooser-main-job.txt" || main_job=$?
browser_code=$(cat "$browser_done" 2>/dev/null || echo "none")
if [ "$main_job" != 0 ] || [ "$browser_code" != 0 ]; then
  echo "The main job failed: chooser exit code $main_job, QVRWeb exit code $browser_code" >&2
  exit 1
fi
# The panel's Connect button read "Disconnect" while connected, and
# "Connect..." again after the hang-up.
if ! grep -q '"Disconnect"' "$scripts/panel-connected.txt" ||
  ! grep -q '"Connect\.\.\."' "$scripts/panel-disconnected.txt"; then
  echo "The main job failed: chooser did not show the connection up after Connect and down after Disconnect" >&2
  exit 1
fi
echo "Main job: $device/chooser-home.png $device/chooser-assistant.png $device/chooser-connected.png" \
  "$device/qvrweb-start-page.png $device/qvrweb-news-page.png $device/qvrweb-long-page.png" \
  "$device/chooser-disconnected.png"

# A second device in the corporate edition, set up from a corporate export
# of the demo device with the applications an administrator configured: its
# home view is the launcher.
"$bin/devctl" app-add 9999 "Velmora Demo Corp" "" --message "Questions? Call the help desk on 555-0100." \
  --rgb 225,235,250
"$bin/devctl" app-add 1 Assistant QVR_ASSISTANT
"$bin/devctl" app-add 2 Connect QVR_CONNECT
"$bin/devctl" app-add 3 Email QVR_EMAIL
"$bin/devctl" app-add 4 WWW QVR_BROWSER
"$bin/devctl" app-add 5 Orders '\Program Files\Orders.exe' --internet --message "Orders are sent when you sync."
"$bin/devctl" flat-export '\velmora_corporate.dat' --corporate 1
corporate="$device-corporate"
fresh_device_root "$corporate"
mkdir -p "$corporate/files/My Documents"
cp "$device/files/velmora_corporate.dat" "$corporate/files/My Documents/velmora_db.dat"
VELMORA_DEVICE="$corporate" "$bin/devctl" conndb create >/dev/null
VELMORA_DEVICE="$corporate" "$bin/devctl" reg-set HKCU 'Software\Velmora\Installer' CorpBuild dword 1
VELMORA_DEVICE="$corporate" "$bin/devctl" reg-set HKCU 'Software\Velmora\Installer' UserLevel dword 1
cat > "$scripts/chooser-launcher.txt" <<SCRIPT
expect-msgbox Do you wish to import the Velmora Configuration Database? -> yes
screenshot $device/chooser-launcher.png
idle
SCRIPT
VELMORA_DEVICE="$corporate" "$bin/chooser" --ui-script "$scripts/chooser-launcher.txt"
echo "Corporate launcher: $device/chooser-launcher.png (device root $corporate)"
