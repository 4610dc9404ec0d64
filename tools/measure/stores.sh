#!/usr/bin/env bash
# Measures what a user's stores cost the program, empty against a year of them
# (tools/measure/year_of_stores.py), and a year on the day the timeline is pruned: the time from
# the start to the registration of the status item and the processor time spent by then (medians
# of RUNS launches beside the stand-in status-area host, on the simulated laptop, drawing
# offscreen, in a scratch home), then the records' load and the History tab's first paint
# (kestrin_history_bench) on both of the timeline's ranges: empty, eight days of stores (the same
# cards and charts as a year's, the timeline as full) and a year, with the year's figure against the
# other two. Prints figures; asserts nothing.
#   tools/measure/stores.sh [RUNS]      (after scripts/build; default 9 runs)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/measure/settled_settings.sh"
build="${KESTRIN_BUILD_DIR:-$top/build}"
runs=${1:-9}
source "$top/tests/session_starters.sh"
scratch=$(mktemp -d)
remove_at_end+=("$scratch")
mkdir -p "$scratch/empty"
python3 "$top/tools/measure/year_of_stores.py" "$scratch/year"
python3 "$top/tools/measure/year_of_stores.py" "$scratch/prune" --prune-due
python3 "$top/tools/measure/year_of_stores.py" "$scratch/days" --days 8

# One launch on a copy of the stores $1: prints "<ms to the item> <processor ms by then>".
launch() {
  local home="$scratch/home"
  rm -rf "$home"
  mkdir -p "$home"/{config/Brightwell,data/Brightwell,state,cache,runtime,tmp}
  chmod 700 "$home/runtime"
  cp "$scratch/$1"/* "$home/data/Brightwell/" 2>/dev/null || true
  cp -r "$top/tests/fixtures/platform/macbook" "$home/laptop"
  settled_settings "$home/config/Brightwell/app.brightwell.json"
  (
    export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
      XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen \
      KESTRIN_PLATFORM="sim:$home/laptop" LC_ALL=C.UTF-8 TZ=UTC
    unset DISPLAY WAYLAND_DISPLAY
    start_private_bus
    start_grouped "$build/fake_tray_host" "$build/kestrin" 2>"$home/host.err"
    session=$!
    for _ in $(seq 200); do
      grep -q "registered" "$home/host.err" 2>/dev/null && break
      sleep 0.05
    done
    pid=$(pgrep -n -x -f "$build/kestrin" || true)
    [ -n "$pid" ] && kill -TERM "$pid"
    wait "$session" 2>/dev/null || true
    end_session_groups  # (a subshell: the script's own end does not see the groups it started)
  )
  sed -n 's/.* registered \([0-9]*\) ms after the start, \([0-9]*\) ms of processor time/\1 \2/p' "$home/host.err" | head -n1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "launch to the registered item, medians of $runs runs:"
for kind in empty year prune; do : >"$scratch/$kind.runs"; done
# Taken in turns, so a change of the machine's load falls on every kind alike.
for _ in $(seq "$runs"); do
  for kind in empty year prune; do launch "$kind" >>"$scratch/$kind.runs"; done
done
for kind in empty year prune; do
  wall=$(awk '{ print $1 }' "$scratch/$kind.runs" | median)
  processor=$(awk '{ print $2 }' "$scratch/$kind.runs" | median)
  case $kind in
    empty) label="no stores"; emptyWall=$wall emptyProcessor=$processor ;;
    year) label="a year of stores" ;;
    prune) label="a year, the day of the timeline's prune" ;;
  esac
  awk -v l="$label" -v w="$wall" -v p="$processor" -v ew="$emptyWall" -v ep="$emptyProcessor" \
    'BEGIN { printf "  %-40s %5d ms (%.2f×), %4d ms of processor time (%.2f×)\n", l, w, w / ew, p, p / ep }'
done
echo "records and the History tab (kestrin_history_bench):"
firstPaint() { sed -n 's/.*shown, built and first painted: \([0-9.]*\) ms.*/\1/p' "$1"; }
for range in day week; do
  for kind in empty days year; do
    folder="$scratch/$kind"
    [ "$kind" = empty ] && folder=""
    "$build/kestrin_history_bench" "$folder" 9 "$range" 2>/dev/null >"$scratch/$kind-$range.bench"
    sed 's/^/  /' "$scratch/$kind-$range.bench"
  done
  awk -v r="$range" -v y="$(firstPaint "$scratch/year-$range.bench")" -v d="$(firstPaint "$scratch/days-$range.bench")" \
    -v e="$(firstPaint "$scratch/empty-$range.bench")" \
    'BEGIN { printf "  the %s range, first paint of a year of stores against eight days of them: %.2f×, against none: %.2f×\n", r, y / d, y / e }'
done
