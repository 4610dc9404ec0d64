#!/usr/bin/env bash
# The charge animation on a real X server (Xvfb at 1512 × 982, no window manager):
#   1. "--qaplaycharge comet" under xcompmgr: a 32-bit full-screen window shows about 3 s after the
#      launch, the pointer over it is over the window below (a click passes through), the finish
#      line says "charge animation comet: N frames in T s" with N above 0 and T from 7.7 to 8.2
#      (the play's 7.7 s and a late last step), and the window is destroyed afterwards;
#   2. the same without a compositor: no window, and the log says why;
#   3. on a copy of the simulated laptop: plugging in (editing its power-source files) plays once,
#      with one side line and one finish line; unplugging and plugging in again during the play
#      starts nothing more.
# Exits 77 (skipped) when Xvfb, xcompmgr, xdotool, xwininfo or xprop is missing.
#   run_charge_x11.sh KESTRIN CLICK_TARGET FIXTURE
set -uo pipefail
kestrin=$1
click_target=$2
fixture=$3
source "$(dirname "$0")/../../fresh_home.sh"
# A later start: onboarding is done and the notes after an update are off, so neither window lies
# over the screen.
mkdir -p "$scratch/config/Brightwell"
printf '{"domain": "app.brightwell", "values": {"hasOnboarded": {"kind": "boolean", "value": true}, "showWhatsNew": {"kind": "boolean", "value": false}}}\n' \
  >"$scratch/config/Brightwell/app.brightwell.json"

source "$(dirname "$0")/../../xvfb_session.sh"
require_tools Xvfb xcompmgr xdotool xwininfo xprop
start_xvfb

# Starts the program in a fresh home on the X server, without a session bus; its log is $log, with
# the info lines the checks read.
launch() {
  log="$scratch/kestrin-$RANDOM.log"
  start_grouped env -u WAYLAND_DISPLAY HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="app.brightwell.*.info=true" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" "$@" >"$log" 2>&1
  program=$!
}

# The animation's window id once mapped (waits up to $1 seconds).
charge_window() { viewable_window_with_role brightwell-charge "$1"; }
# Waits up to $2 seconds for a line matching $1 in the log.
wait_line() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    grep -q "$1" "$log" && return 0
    sleep 0.1
  done
  return 1
}

# 1. Without a compositor nothing covers the screen.
launch env -u KESTRIN_PLATFORM "$kestrin" --qaplaycharge comet
charge_window 6 >/dev/null && fail "a charge window showed without a compositor"
wait_line "charge animation comet not played: no compositing manager" 2 ||
  fail "the log does not say why nothing played without a compositor"
stop_program

# 2. Under a compositor, over another program's window.
start_xcompmgr
start_grouped "$click_target" 600 400 >/dev/null 2>&1
target=$(xdotool search --sync --onlyvisible --name kestrin-click-target | head -1)
start=$(now)
launch env -u KESTRIN_PLATFORM "$kestrin" --qaplaycharge comet
if window=$(charge_window 15); then
  shown=$(seconds_since "$start")
  # The upper bound leaves room for a slow start on a loaded machine.
  between "$shown" 2.5 10 || fail "the animation showed after ${shown}s, not about 3 s"
  geometry="$(info "$window" "Absolute upper-left X"),$(info "$window" "Absolute upper-left Y") $(info "$window" Width)x$(info "$window" Height)"
  [ "$geometry" = "0,0 1512x982" ] || fail "the window is $geometry, not the whole screen"
  [ "$(info "$window" Depth)" = "32" ] || fail "the window is $(info "$window" Depth) bits deep, not 32"
  under=$(xdotool mousemove 700 500 click 1 getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [ "$under" = "$target" ] || fail "over the animation the pointer is over window $under, not the one below ($target)"
  wait_destroyed "$window" 15 || fail "the animation's window was never destroyed"
  # The play's own clock, in its finish line: never under the comet's 7.7 s, and late by no more
  # than a last step held up on a loaded machine. One lap more or less (8.6 s, 6.8 s) lies outside.
  if wait_line "charge animation comet: [1-9][0-9]* frames in [0-9.]* s" 3; then
    played=$(sed -n 's/.*charge animation comet: [0-9]* frames in \([0-9.]*\) s.*/\1/p' "$log" | tail -1)
    between "$played" 7.70 8.20 || fail "the play lasted ${played}s by its own clock, not 7.7 s"
  else
    fail "no finish line with frames drawn: $(grep 'charge animation' "$log" | tail -1)"
  fi
else
  fail "no charge window showed for --qaplaycharge comet"
fi
stop_program

# 3. Plugging in on the simulated laptop.
laptop="$scratch/laptop"
cp -r "$fixture" "$laptop"
plug() {
  local state=$1 connected=$2
  sed -i "s/\"ExternalConnected\": [a-z]*/\"ExternalConnected\": $connected/; s/\"IsCharging\": [a-z]*/\"IsCharging\": $connected/" \
    "$laptop/registry.json"
  sed -i "s/\"Power Source State\": \"[^\"]*\"/\"Power Source State\": \"$state\"/; s/\"Is Charging\": [a-z]*/\"Is Charging\": $connected/" \
    "$laptop/powersources.json"
}
launch env KESTRIN_PLATFORM="sim:$laptop" "$kestrin"
sleep 3  # the first reading is in
plug "AC Power" true
if window=$(charge_window 10); then
  sleep 0.5
  plug "Battery Power" false
  sleep 0.5
  plug "AC Power" true
  wait_destroyed "$window" 15 || fail "the plug-in's window was never destroyed"
  sleep 1.5
  charge_window 0 >/dev/null && fail "a second animation started after the first"
  sides=$(grep -c "charge animation side" "$log")
  finishes=$(grep -c "charge animation [a-z]*: [0-9]* frames in" "$log")
  [ "$sides" = 1 ] && [ "$finishes" = 1 ] ||
    fail "plugging in twice logged $sides side and $finishes finish lines, not one each"
else
  fail "plugging in played nothing"
fi
stop_program

if [ "$failures" -gt 0 ]; then
  sed 's/^/kestrin: /' "$scratch"/kestrin-*.log | grep -v "status item" | tail -20
  exit 1
fi
echo "charge animation on X11: ok"
