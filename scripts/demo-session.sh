#!/usr/bin/env bash
# The demo device's outside world, started by scripts/run-demo.sh: the phone
# simulator on a pseudo-terminal, registered on the device ($VELMORA_DEVICE)
# as its cable modem, and the proxy simulator serving the demo site on a fixed
# loopback port. With --screen they live as long as the device's screen, which
# this opens; without, as long as this script's standard input stays open.
#
#   demo-session.sh [--screen] [--any-port-if-taken] BIN_FOLDER PROXY_PORT
#
# --any-port-if-taken: when another program holds the port, the proxy listens
# on one the system chooses. Writes into <device root>/system/demo-session:
# "pid" (this script's process, as long as it runs), "phone" (the phone's
# terminal) and "proxy" (the proxy's port) once both are up. Ends them when it
# is told to end (SIGTERM, SIGINT).
set -euo pipefail
mode=
any_port=0
while [ $# -gt 2 ]; do
  case $1 in
  --screen) mode=--screen ;;
  --any-port-if-taken) any_port=1 ;;
  *) echo "demo-session: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
bin=$1
port=$2
state="$VELMORA_DEVICE/system/demo-session"
mkdir -p "$state"
rm -f "$state/phone" "$state/proxy"

phone_pid=
proxy_pid=
screen_pid=
proxy_input=
finish() {
  local code=$1
  trap - EXIT TERM INT
  [ -n "$screen_pid" ] && kill "$screen_pid" 2>/dev/null
  [ -n "$proxy_input" ] && exec {proxy_input}>&-
  [ -n "$phone_pid" ] && kill "$phone_pid" 2>/dev/null
  wait 2>/dev/null
  rm -f "$state/pid" "$state/phone" "$state/proxy"
  exit "$code"
}
trap 'finish $?' EXIT
trap 'finish 0' TERM INT
echo $$ > "$state/pid"

# The phone: a standard GSM phone with its SIM ready, on the cable's port.
"$bin/phone-sim" --port COM3: --modem "Hayes Compatible on COM3:" > "$state/phone.out" &
phone_pid=$!
# The proxy: serves until its input closes.
start_proxy() {
  exec {proxy_input}> >(exec "$bin/proxy-sim" --demo --user demo:demo "$@" > "$state/proxy.out")
  proxy_pid=$!
}
# Whether both have said where they are; false once one of them has ended.
wait_until_up() {
  for _ in $(seq 100); do
    [ -s "$state/phone.out" ] && [ -s "$state/proxy.out" ] && return 0
    kill -0 "$phone_pid" 2>/dev/null && kill -0 "$proxy_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
start_proxy --port "$port"
if ! wait_until_up && [ "$any_port" = 1 ] && kill -0 "$phone_pid" 2>/dev/null; then
  echo "demo-session: port $port is taken; the proxy listens on another" >&2
  exec {proxy_input}>&-
  start_proxy
  wait_until_up || true
fi
if ! [ -s "$state/phone.out" ] || ! [ -s "$state/proxy.out" ]; then
  echo "demo-session: the phone or the proxy simulator did not start (is port $port taken?)" >&2
  exit 1
fi
mv "$state/phone.out" "$state/phone"
mv "$state/proxy.out" "$state/proxy"

if [ "$mode" = --screen ]; then
  "$bin/device-screen" --scale 2 &
  screen_pid=$!
  wait "$screen_pid" || true
  screen_pid=
else
  cat > /dev/null
fi
