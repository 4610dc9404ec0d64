#!/usr/bin/env bash
# Measures how long the panel takes to open again: from a click on the status item to the end of
# the panel's first frame on screen, for each opening after the first, beside the same figure for
# a bare Qt tray program's panel (the floor, kestrin_panel_floor). Each program runs under an Xvfb
# of its own, without a window manager, on a private session bus beside the stand-in status-area
# host, which the script clicks through the item's bus interface (Activate) to open and close the
# panel; the program on a copy of the simulated laptop, in a scratch home past onboarding, holding
# the panel open without the focus ("--qaholdpanel"). Both write the time of each opening and the
# processor time spent on it (the program with QT_LOGGING_RULES=
# "app.brightwell.panel.timing.debug=true"); on a busy machine the time waits for a processor, and
# the processor time is the steadier figure (or run it as `nice -n -15 tools/measure/reopen.sh`).
# Prints figures; asserts nothing.
#   tools/measure/reopen.sh [OPENINGS]      (after scripts/build; default 10 reopenings)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/measure/settled_settings.sh"
build="${KESTRIN_BUILD_DIR:-$top/build}"
openings=${1:-10}
for tool in Xvfb dbus-daemon gdbus xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 2; }
done
for program in kestrin fake_tray_host kestrin_panel_floor; do
  [ -x "$build/$program" ] || { echo "$build/$program is missing (scripts/build)"; exit 2; }
done

source "$top/tests/session_starters.sh"
scratch=$(mktemp -d)
remove_at_end+=("$scratch")

# Starts an X server and a private session bus of the run's own (ending those of the run before),
# and exports their addresses.
start_display_and_bus() {
  end_session_groups
  start_x_server 1512x982x24
  export QT_QPA_PLATFORM=xcb
  start_private_bus
}

# Runs command "$@" beside the stand-in host, clicks its item open and closed 1 + $openings times
# and prints the milliseconds of each reopening, one a line.
reopenings() {
  local name=$1 log="$scratch/$1.log"
  shift
  start_grouped "$build/fake_tray_host" "$@" >"$log" 2>&1 </dev/null
  local session=$!
  local entry=""
  for _ in $(seq 150); do
    entry=$(sed -n 's/^\[host\] \(.*\) registered .*/\1/p' "$log" | head -1)
    [ -n "$entry" ] && break
    sleep 0.1
  done
  [ -n "$entry" ] || { echo "$name: no item registered" >&2; cat "$log" >&2; return 1; }
  local service=${entry%%/*} path=/StatusNotifierItem
  [[ "$entry" == */* ]] && path=/${entry#*/}
  sleep 3  # the start-up work is over
  click() {
    gdbus call --session --dest "$service" --object-path "$path" \
      --method org.kde.StatusNotifierItem.Activate 1400 10 >/dev/null
  }
  for _ in $(seq 0 "$openings"); do
    click
    sleep 0.8
    click
    sleep 0.8
  done
  kill -TERM -- "-$session" 2>/dev/null || true
  wait "$session" 2>/dev/null || true
  sed -n 's/.*panel shown \([0-9.]*\) ms after the click, \([0-9.]*\) ms of processor time.*/\1 \2/p' "$log" |
    tail -n +2
}

# The median, lowest and highest of column $1 of file $2.
spread() { cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }

# The medians of both figures of the lines on standard input, described; the two medians also go
# to file $2.
summary() {
  local lines="$2.lines"
  cat >"$lines"
  [ -s "$lines" ] || { echo "$1: no openings measured"; return 1; }
  read -r wall wallLow wallHigh < <(spread 1 "$lines")
  read -r processor processorLow processorHigh < <(spread 2 "$lines")
  echo "$wall $processor" >"$2"
  echo "$1: median $wall ms (lowest $wallLow, highest $wallHigh), $processor ms of processor time" \
    "(lowest $processorLow, highest $processorHigh), over $(wc -l <"$lines") reopenings"
}

home="$scratch/home"
mkdir -p "$home"/{config/Brightwell,data,state,cache,runtime,tmp}
chmod 700 "$home/runtime"
settled_settings "$home/config/Brightwell/app.brightwell.json"
cp -r "$top/tests/fixtures/platform/macbook" "$home/laptop"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" LC_ALL=C.UTF-8 TZ=UTC \
  XDG_CURRENT_DESKTOP=XFCE KESTRIN_PLATFORM="sim:$home/laptop"
unset WAYLAND_DISPLAY SESSION_MANAGER

start_display_and_bus program
program=$(QT_LOGGING_RULES="app.brightwell.panel.timing.debug=true" \
  reopenings program "$build/kestrin" --qaholdpanel | summary "the program's panel" "$scratch/program.median")
start_display_and_bus floor
floor=$(reopenings floor "$build/kestrin_panel_floor" | summary "a bare Qt panel (the floor)" "$scratch/floor.median")
echo "reopening the panel, from the click to its first frame on screen (time; processor time, every thread):"
echo "  $program"
echo "  $floor"
read -r programWall programProcessor <"$scratch/program.median"
read -r floorWall floorProcessor <"$scratch/floor.median"
awk -v a="$programWall" -v b="$floorWall" -v c="$programProcessor" -v d="$floorProcessor" 'BEGIN {
  if (b > 0 && d > 0) printf "  the program takes %.1f times the floor'"'"'s time, %.1f times its processor time\n", a / b, c / d }'
