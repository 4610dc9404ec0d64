#!/usr/bin/env bash
# Measures the running program while it idles with the panel closed: processor time and wake-ups
# over a period (default 120 s), resident memory, and the time from start to its status item's
# registration. It runs on a private session bus beside the stand-in status-area host, on the
# simulated laptop, drawing offscreen, in a scratch home. Prints figures; asserts nothing.
#   tools/measure/idle.sh [SECONDS]      (after scripts/build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build="${KESTRIN_BUILD_DIR:-$top/build}"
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

dbus-run-session -- "$build/fake_tray_host" "$build/kestrin" 2>"$scratch/host.err" &
session=$!
for _ in $(seq 100); do
  grep -q "registered" "$scratch/host.err" 2>/dev/null && break
  sleep 0.1
done
pid=$(pgrep -n -f "^$build/kestrin\$" || true)
[ -n "$pid" ] || { echo "the program did not start"; cat "$scratch/host.err"; kill "$session"; exit 1; }
grep -m1 "registered" "$scratch/host.err" | sed 's/^\[host\] /start to item: /'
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
