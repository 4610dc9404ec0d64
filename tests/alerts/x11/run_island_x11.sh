#!/usr/bin/env bash
# The alert island on a real X server (Xvfb at 1512 × 982, no top panel, the Linux backend):
#   1. "--testalert heat" without a compositor: a 480 × 254 window at (516, 0) shows about 0.8 s
#      after the launch, cut to the card's shape, and is destroyed about 5.1 s later;
#   2. the same under xcompmgr: a 32-bit window whose input shape lets a click beside the card
#      reach the window below, while the card itself takes the pointer;
#   3. "--teststicky hold": the pill stays until a click on it.
# Exits 77 (skipped) when Xvfb, xcompmgr, xdotool, xwininfo or xprop is missing.
#   run_island_x11.sh KESTRIN CLICK_TARGET
set -uo pipefail
kestrin=$1
click_target=$2
source "$(dirname "$0")/../../fresh_home.sh"

source "$(dirname "$0")/../../xvfb_session.sh"
require_tools Xvfb xcompmgr xdotool xwininfo xprop
start_xvfb

# Starts the program in a fresh home on the X server, without a session bus.
launch() {
  start_grouped env -u WAYLAND_DISPLAY -u KESTRIN_PLATFORM HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" "$kestrin" "$@" >>"$scratch/kestrin.log" 2>&1
  program=$!
}

# The island's window id once mapped (waits up to $1 seconds).
island_window() { viewable_window_with_role brightwell-island "$1"; }

# 1. A card without a compositor.
start=$(now)
launch --testalert heat
if window=$(island_window 15); then
  # Taken before the checks below: each xwininfo is slow on a loaded machine, and the card's
  # linger counts from its showing, not from when the checks are done.
  appeared=$(now)
  not_before=$(cat "$scratch/window.shown-after")
  shown=$(seconds_since "$start")
  shown_after=$(seconds_between "$start" "$not_before")
  echo "the card's window showed ${shown_after}s to ${shown}s after the launch"
  overlaps "$shown_after" "$shown" 0.8 6 ||
    fail "the card showed ${shown_after}s to ${shown}s after the launch, not about 0.8 s"
  # One question for the place, the size and the shape, while the card still shows: on a loaded
  # machine a question per value took longer than the card lingers.
  details=$(xwininfo -shape -id "$window" 2>&1) || fail "the window went before it was examined: $details"
  field() { sed -n "s/^ *$1: *//p" <<<"$details"; }
  geometry="$(field "Absolute upper-left X"),$(field "Absolute upper-left Y") $(field Width)x$(field Height)"
  [ "$geometry" = "516,0 480x254" ] || fail "the window is $geometry, not 516,0 480x254"
  # "Window shape extents:  358x85+61+34": the bounding shape's width, height and place.
  extents=$(sed -n 's/.*Window shape extents: *//p' <<<"$details")
  echo "without a compositor the window's bounding shape is $extents"
  read -r w h <<<"$(sed -n 's/^\([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$extents")"
  { [ -n "${w:-}" ] && [ "$w" -lt 480 ] && [ "$h" -lt 254 ] && [ "$w" -gt 300 ]; } ||
    fail "the bounding shape is '$extents', not the card's extent"
  last_alive=$appeared
  if wait_destroyed "$window" 15; then
    # The polls bracket both moments, however slow a loaded machine makes them: it showed between
    # the search pass before the finding one and the finding, and went between the last question
    # that found it and the one that did not. So its linger lies between these two.
    longest=$(seconds_since "$not_before")
    shortest=$(seconds_between "$appeared" "$last_alive")
    echo "the window was destroyed ${shortest}s to ${longest}s after it showed"
    overlaps "$shortest" "$longest" 4.4 8 ||
      fail "the window was destroyed ${shortest}s to ${longest}s after it showed, not about 5.1 s"
  else
    fail "the window was never destroyed"
  fi
else
  fail "no island window showed for --testalert heat"
fi
stop_program

# 2. A card under a compositor, beside another program's window.
start_xcompmgr
start_grouped "$click_target" 520 0 >/dev/null 2>&1
target=$(xdotool search --sync --onlyvisible --name kestrin-click-target | head -1)
under() { xdotool mousemove "$1" "$2" getmouselocation --shell | sed -n 's/^WINDOW=//p'; }
# The card lingers about 5 s; on a loaded machine finding it can take most of that. A look taken
# after the card went proves nothing, so such a round is tried again (three rounds at most).
checked=no
for round in 1 2 3; do
  launch --testalert heat
  if ! window=$(island_window 15); then
    fail "no island window showed under the compositor"
    break
  fi
  depth=$(info "$window" Depth)
  sleep 1  # the card has dropped
  beside=$(under 530 150)
  on_card=$(under 756 60)
  if ! xwininfo -id "$window" >/dev/null 2>&1; then
    echo "round $round: the card went before the pointer was checked; again"
    stop_program
    continue
  fi
  [ "$depth" = "32" ] || fail "the window is $depth bits deep, not 32"
  [ "$beside" = "$target" ] || fail "beside the card the pointer is over window $beside, not the one below ($target)"
  [ "$on_card" = "$window" ] || fail "on the card the pointer is over window $on_card, not the island ($window)"
  checked=yes
  break
done
[ "$checked" = yes ] || [ "$round" -lt 3 ] || fail "the card went before it could be checked, three times"
stop_program

# 3. The held pill stays until it is clicked.
xdotool mousemove 10 900
launch --teststicky hold
if window=$(island_window 15); then
  sleep 9  # the card's linger and then some
  if xwininfo -id "$window" >/dev/null 2>&1; then
    xdotool mousemove 756 50 click 1
    wait_destroyed "$window" 5 || fail "a click on the pill did not close it"
  else
    fail "the held pill did not stay"
  fi
else
  fail "no island window showed for --teststicky hold"
fi
stop_program

if [ "$failures" -gt 0 ]; then
  sed 's/^/kestrin: /' "$scratch/kestrin.log" | tail -20
  exit 1
fi
echo "island on X11: ok"
