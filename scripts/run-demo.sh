#!/usr/bin/env bash
# Prepares a demo device root (./demo-device, or $VELMORA_DEVICE) and runs the
# suite's main job on it as far as the suite goes today.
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
export VELMORA_DEVICE=${VELMORA_DEVICE:-$top/demo-device}
mkdir -p "$VELMORA_DEVICE"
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
# The suite installed on the demo device as a person finds it: the programs in
# their folder and their shortcuts in the Start menu (the assistant under its
# title, as the installer makes it), so that the screen's Start button lists
# and starts them.
install="$VELMORA_DEVICE/files/Program Files/Velmora"
mkdir -p "$install"
for program in chooser QVRWeb; do cp "$bin/$program" "$install/$program.exe"; done
"$bin/devctl" shortcut '\Windows\Start Menu\Velmora.lnk' '\Program Files\Velmora\chooser.exe'
"$bin/devctl" shortcut '\Windows\Start Menu\Programs\QVRWeb.lnk' '\Program Files\Velmora\QVRWeb.exe'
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
menu 32781
screenshot $VELMORA_DEVICE/chooser-mail.png
click 1111
idle
SCRIPT
if [ -f "$VELMORA_DEVICE/files/My Documents/velmora_db.dat" ]; then
  # The export left in My Documents is offered for import at the start.
  sed -i '1i expect-msgbox Do you wish to import the Velmora Configuration Database? -> yes' "$scripts/chooser-views.txt"
fi
"$bin/chooser" --ui-script "$scripts/chooser-views.txt"
echo "Assistant views: $VELMORA_DEVICE/chooser-home.png $VELMORA_DEVICE/chooser-assistant.png" \
  "$VELMORA_DEVICE/chooser-mail.png"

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
corporate="$VELMORA_DEVICE-corporate"
rm -rf "$corporate"
mkdir -p "$corporate/files/My Documents"
cp "$VELMORA_DEVICE/files/velmora_corporate.dat" "$corporate/files/My Documents/velmora_db.dat"
VELMORA_DEVICE="$corporate" "$bin/devctl" conndb create >/dev/null
VELMORA_DEVICE="$corporate" "$bin/devctl" reg-set HKCU 'Software\Velmora\Installer' CorpBuild dword 1
VELMORA_DEVICE="$corporate" "$bin/devctl" reg-set HKCU 'Software\Velmora\Installer' UserLevel dword 1
cat > "$scripts/chooser-launcher.txt" <<SCRIPT
expect-msgbox Do you wish to import the Velmora Configuration Database? -> yes
screenshot $VELMORA_DEVICE/chooser-launcher.png
idle
SCRIPT
VELMORA_DEVICE="$corporate" "$bin/chooser" --ui-script "$scripts/chooser-launcher.txt"
echo "Corporate launcher: $VELMORA_DEVICE/chooser-launcher.png (device root $corporate)"

# The browser: the home view's WWW button starts QVRWeb, which comes up on the
# demo device root against the proxy simulator's demo site. It shows its start
# page, follows the link to the news page (text, a link, an image and a form)
# and leaves a PNG of each in the device root.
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
# QVRWeb installed beside chooser, where the WWW button looks for it.
mkdir -p "$VELMORA_DEVICE/files/Program Files/Velmora"
cp "$bin/QVRWeb" "$VELMORA_DEVICE/files/Program Files/Velmora/QVRWeb.exe"
# No user name yet: QVRWeb opens its settings first; the demo enters the account.
cat > "$scripts/qvrweb-pages.txt" <<SCRIPT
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
# chooser starts programs from the suite's bin folder without arguments: for
# the demo that folder is a copy of the build's, whose QVRWeb runs the real one
# with the script above and notes how it ended.
demo_bin=$(mktemp -d)
browser_done="$demo_bin/qvrweb-exit-code"
ln -s "$bin"/* "$demo_bin/"
rm "$demo_bin/QVRWeb"
cat > "$demo_bin/QVRWeb" <<WRAPPER
#!/usr/bin/env bash
"$bin/QVRWeb" --ui-script "$scripts/qvrweb-pages.txt" "\$@"
echo \$? > "$browser_done"
WRAPPER
chmod +x "$demo_bin/QVRWeb"
cat > "$scripts/chooser-www.txt" <<SCRIPT
click 1003
idle
SCRIPT
VELMORA_BIN_DIR="$demo_bin" "$bin/chooser" --ui-script "$scripts/chooser-www.txt"
for _ in $(seq 600); do [ -s "$browser_done" ] && break; sleep 0.1; done
browser_code=$(cat "$browser_done" 2>/dev/null || echo "none (still running after 60 s)")
exec {PROXY[1]}>&-
wait "$PROXY_PID" 2>/dev/null || true
rm -rf "$proxy_out" "$demo_bin"
if [ "$browser_code" != 0 ]; then
  echo "QVRWeb started from chooser's WWW button failed: exit code $browser_code" >&2
  exit 1
fi
echo "QVRWeb (from chooser's WWW button): $VELMORA_DEVICE/qvrweb-start-page.png," \
  "$VELMORA_DEVICE/qvrweb-news-page.png"
