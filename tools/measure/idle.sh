#!/usr/bin/env bash
# Measures the running program while it idles with the panel closed: processor time (nanoseconds,
# from every thread's schedstat) and wake-ups (voluntary context switches) per thread over a period
# (default 120 s), resident memory, and the time from start to its status item's registration. With
# --calls it then traces the waits that returned, by system call, over a second period of the same
# length (the tracer's own stops would inflate the first period's switch counts). It runs on a
# private session bus beside the stand-in status-area host, on the simulated laptop, drawing
# offscreen, in a scratch home. Prints figures; asserts nothing.
# With --sysfs DIR it runs this machine's backends instead of the simulated laptop's, reading the
# battery from the sysfs tree DIR (tests/fixtures/sysfs/...): the phone library is then loaded as a
# user's machine loads it.
# With --widget it measures the desktop widget program instead, showing both its cards, on the same
# private bus, fixture and scratch home (with a snapshot file beside it).
# With --uevents N the machine's kernel sends N device events a second of another subsystem while it
# measures (a "change" written to a memory device's uevent file, as root; the events any mount,
# backlight step or USB plug sends): the program should not wake for them.
#   tools/measure/idle.sh [--widget] [--sysfs DIR] [--uevents N] [--calls] [SECONDS]  (after scripts/build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build="${KESTRIN_BUILD_DIR:-$top/build}"
widget=0
calls=0
sysfs=""
uevents=0
while [ $# -gt 0 ]; do
  case "$1" in
    --widget) widget=1; shift ;;
    --uevents) uevents="$2"; shift 2 ;;
    --calls) calls=1; shift ;;
    --sysfs) sysfs=$(cd "$2" && pwd); shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-120}
uevent_file=/sys/devices/virtual/mem/null/uevent
if [ "$uevents" != 0 ] && ! [ -w "$uevent_file" ]; then
  echo "--uevents needs to write $uevent_file (run as root)"; exit 2
fi
[ "$calls" = 0 ] || command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)"; exit 2; }
source "$top/tests/session_starters.sh"
scratch=$(mktemp -d)
remove_at_end+=("$scratch")
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
cp -r "$top/tests/fixtures/platform/macbook" "$scratch/fixture"

export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen KESTRIN_PLATFORM="sim:$scratch/fixture" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ -n "$sysfs" ]; then
  unset KESTRIN_PLATFORM
  export KESTRIN_SYSFS_ROOT="$sysfs"
fi

if [ "$widget" = 1 ]; then
  mkdir -p "$scratch/data/Kestrin/group"
  now=$(date +%s)
  printf '{"written":%s,"mac":{"percent":76,"charging":false,"plugged":false,"minutesToEmpty":252,"healthPercent":96},"devices":[{"id":"p","name":"iPhone","kind":"iPhone","symbol":"iphone.gen3","percent":64,"charging":false,"seen":%s}]}' \
    "$now" "$now" >"$scratch/data/Kestrin/group/widget-snapshot.json"
  start_private_bus
  start_grouped "$build/kestrin-widget" --small --medium 2>"$scratch/host.err"
  session=$!
  pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -n -f "^$build/kestrin-widget --small --medium\$" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the widget program did not start"; cat "$scratch/host.err"; kill "$session"; exit 1; }
else
  start_private_bus
  start_grouped "$build/fake_tray_host" "$build/kestrin" 2>"$scratch/host.err"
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

# Per thread: processor time in nanoseconds (the first field of schedstat) and voluntary context
# switches (each a wait that returned later: a wake-up; a preemption is none). Whole clock ticks
# from /proc/<pid>/stat round a quiet program's time to nothing.
thread_figures() {
  for task in /proc/"$pid"/task/*; do
    [ -r "$task/schedstat" ] || continue
    printf '%s %s %s %s\n' "${task##*/}" "$(awk '{print $1}' "$task/schedstat")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")" \
      "$(tr ' ' '_' <"$task/comm")"
  done 2>/dev/null | sort -n
}
thread_figures >"$scratch/before.txt"
if [ "$uevents" != 0 ]; then
  # One event every 1/N s for the period, in the background.
  (end=$((SECONDS + seconds)); while [ "$SECONDS" -lt "$end" ]; do
     echo change >"$uevent_file"; sleep "$(awk -v n="$uevents" 'BEGIN {print 1 / n}')"; done) &
  generator=$!
fi
sleep "$seconds"
thread_figures >"$scratch/after.txt"
if [ "$uevents" != 0 ]; then
  kill "$generator" 2>/dev/null || true; wait "$generator" 2>/dev/null || true
  echo "device events sent meanwhile: about $((uevents * seconds)) (another subsystem's)"
fi
rss=$(awk '/^VmRSS/ {print $2, $3}' "/proc/$pid/status")
# Threads that started during the period count from zero; threads that ended are not seen.
awk -v seconds="$seconds" '
  NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
  { dns = $2 - ns[$1]; dsw = $3 - sw[$1]; total += dns; wakes += dsw
    line[++n] = sprintf("  %-7s %-16s %9.1f ms %7d", $1, $4, dns / 1e6, dsw) }
  END {
    printf "processor time over %d s: %.1f ms (%.2f ms a second)\n", seconds, total / 1e6, total / 1e6 / seconds
    printf "wake-ups (voluntary switches) over %d s: %d (%.1f a second, %.1f a minute)\n", seconds, wakes, wakes / seconds, wakes * 60 / seconds
    print "by thread (id, name, processor time, wake-ups):"
    for (i = 1; i <= n; i++) print line[i]
  }' "$scratch/before.txt" "$scratch/after.txt"
echo "resident memory: $rss"
if [ "$calls" = 1 ]; then
  strace -f -c -o "$scratch/strace.txt" -e trace=poll,ppoll,epoll_wait,select,pselect6,futex,nanosleep,clock_nanosleep \
    -p "$pid" 2>/dev/null &
  tracer=$!
  sleep "$seconds"
  kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
  echo "waits returned over the next ${seconds} s, by call:"
  awk '/^ *[0-9]/ && $NF != "total" {printf "  %-16s %s\n", $NF, $4}' "$scratch/strace.txt"
fi
kill -TERM "$pid"
wait "$session" 2>/dev/null || true
