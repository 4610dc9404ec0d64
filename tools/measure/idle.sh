#!/usr/bin/env bash
# Measures the running program while it idles with the panel closed: processor time and wake-ups
# over a period (default 120 s), resident memory, and the time from start to its status item's
# registration. It runs on a private session bus beside the stand-in status-area host, on the
# simulated laptop, drawing offscreen, in a scratch home. Prints figures; asserts nothing.
# With --widget it measures the desktop widget program instead, showing both its cards, on the same
# private bus, fixture and scratch home (with a snapshot file beside it).
#   tools/measure/idle.sh [--widget] [SECONDS]      (after scripts/build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build="${KESTRIN_BUILD_DIR:-$top/build}"
widget=0
if [ "${1:-}" = "--widget" ]; then widget=1; shift; fi
seconds=${1:-120}
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)"; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
cp -r "$top/tests/fixtures/platform/macbook" "$scratch/fixture"

export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen KESTRIN_PLATFORM="sim:$scratch/fixture" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [ "$widget" = 1 ]; then
  mkdir -p "$scratch/data/Kestrin/group"
  now=$(date +%s)
  printf '{"written":%s,"mac":{"percent":76,"charging":false,"plugged":false,"minutesToEmpty":252,"healthPercent":96},"devices":[{"id":"p","name":"iPhone","kind":"iPhone","symbol":"iphone.gen3","percent":64,"charging":false,"seen":%s}]}' \
    "$now" "$now" >"$scratch/data/Kestrin/group/widget-snapshot.json"
  dbus-run-session -- "$build/kestrin-widget" --small --medium 2>"$scratch/host.err" &
  session=$!
  pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -n -f "^$build/kestrin-widget --small --medium\$" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the widget program did not start"; cat "$scratch/host.err"; kill "$session"; exit 1; }
else
  dbus-run-session -- "$build/fake_tray_host" "$build/kestrin" 2>"$scratch/host.err" &
  session=$!
  for _ in $(seq 100); do
    grep -q "registered" "$scratch/host.err" 2>/dev/null && break
    sleep 0.1
  done
  pid=$(pgrep -n -f "^$build/kestrin\$" || true)
  [ -n "$pid" ] || { echo "the program did not start"; cat "$scratch/host.err"; kill "$session"; exit 1; }
  grep -m1 "registered" "$scratch/host.err" | sed 's/^\[host\] /start to item: /'
fi
sleep 5  # let start-up work settle

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
strace -f -c -o "$scratch/strace.txt" -e trace=poll,ppoll,epoll_wait,select,pselect6,futex,nanosleep,clock_nanosleep \
  -p "$pid" 2>/dev/null &
tracer=$!
sleep "$seconds"
kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
after=$(ticks)
rss=$(awk '/^VmRSS/ {print $2, $3}' "/proc/$pid/status")
echo "processor time over ${seconds} s: $(( (after - before) * 1000 / hz )) ms"
echo "resident memory: $rss"
echo "waits returned (wake-ups) over ${seconds} s, by call:"
awk '/^ *[0-9]/ && $NF != "total" {printf "  %-16s %s\n", $NF, $4}' "$scratch/strace.txt"
kill -TERM "$pid"
wait "$session" 2>/dev/null || true
