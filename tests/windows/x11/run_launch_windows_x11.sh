#!/usr/bin/env bash
# The launch windows on a real X server (Xvfb at 1512 × 982 with the openbox window manager, the
# Linux backend, a fresh home, no session bus):
#   0. the first start shows onboarding, and SIGTERM still ends the program (the windows never
#      refuse to close) without storing hasOnboarded;
#   1. the next start shows the 760 × 560 onboarding window, centred, and stores
#      lastWhatsNewVersion and starPromptInstallDate; a click on Skip stores hasOnboarded and
#      closes it;
#   2. the next start shows no window, and keeps the install date;
#   3. "--teststarprompt" shows the 440-wide star request about a second after the launch (by the
#      program's own notes of the switch's wait, so a slow start does not count), and Escape
#      closes it;
#   4. SIGTERM ends the program while the star request shows.
# Each window carries the application's icon, and its class is the desktop entry's StartupWMClass.
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo, xprop or python3 is missing.
#   run_launch_windows_x11.sh KESTRIN
set -uo pipefail
kestrin=$1
source "$(dirname "$0")/../../fresh_home.sh"

source "$(dirname "$0")/../../xvfb_session.sh"
require_tools Xvfb openbox xdotool xwininfo xprop python3
start_xvfb
start_window_manager

settings="$scratch/config/Brightwell/app.brightwell.json"
# A stored setting's value, as JSON ("" when absent).
setting() {
  python3 -c 'import json, sys
values = json.load(open(sys.argv[1])).get("values", {})
print(json.dumps(values[sys.argv[2]]["value"]) if sys.argv[2] in values else "")' "$settings" "$1" 2>/dev/null
}

launch() {
  start_grouped env -u WAYLAND_DISPLAY -u KESTRIN_PLATFORM HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" "$kestrin" "$@" >>"$scratch/kestrin.log" 2>&1
  program=$!
}
# Whether the program ends within five seconds of SIGTERM (an open window must not hold it back).
ends_on_term() {
  kill "$program" 2>/dev/null
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || { wait "$program" 2>/dev/null; return 0; }
    sleep 0.05
  done
  return 1
}

# Whether a window carries an icon of its own (_NET_WM_ICON) at the task bars' smallest size.
# xprop's drawing of the icons runs to some 70 KB: it is read whole before it is searched, since
# a reader that stops at the first match (grep -q) ends xprop by SIGPIPE, which pipefail counts as
# a failure whenever xprop is still writing then.
has_icon() {
  local icons
  icons=$(xprop -id "$1" _NET_WM_ICON 2>/dev/null) && [[ "$icons" == *"Icon (16 x 16)"* ]]
}

wait_setting() {
  local deadline=$(( $(date +%s) + $3 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    [ "$(setting "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# 0. The first start, ended while onboarding shows: onboarding is not done.
launch
if window_with_role brightwell-onboarding 45 >/dev/null; then
  ends_on_term || fail "the program did not end on SIGTERM while onboarding showed"
  [ -z "$(setting hasOnboarded)" ] || fail "ending the program stored hasOnboarded"
else
  fail "no onboarding window at the first start"
fi
stop_program

# 1. The next start shows it again.
launch
if window=$(window_with_role brightwell-onboarding 45); then
  size="$(info "$window" Width)x$(info "$window" Height)"
  [ "$size" = 760x560 ] || fail "the onboarding window is $size, not 760x560"
  # Task bars know the program by the window's class, which must be the desktop entry's
  # StartupWMClass, and draw the window's own icon.
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
  entry="${KESTRIN_RESOURCES:-$(dirname "$kestrin")/resources}/applications/app.brightwell.desktop"
  entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  [ -n "$class" ] && [ "$class" = "$entry_class" ] ||
    fail "the window's class '$class' is not the desktop entry's StartupWMClass '$entry_class'"
  has_icon "$window" || fail "the onboarding window carries no icon"
  x=$(info "$window" "Absolute upper-left X")
  y=$(info "$window" "Absolute upper-left Y")
  [ "$x" = 376 ] || fail "the onboarding window's left edge is at $x, not 376 (centred)"
  [ -n "$(setting lastWhatsNewVersion)" ] || fail "no lastWhatsNewVersion after the first start"
  installed=$(setting starPromptInstallDate)
  [[ "$installed" =~ ^[0-9]+\.[0-9]+$ ]] || fail "starPromptInstallDate is '$installed', not a real"
  [ -z "$(setting hasOnboarded)" ] || fail "hasOnboarded is set before Skip"
  # Skip sits in the top right corner.
  xdotool mousemove $((x + 760 - 26)) $((y + 27)) click 1
  wait_setting hasOnboarded true 5 || fail "Skip did not store hasOnboarded"
  wait_hidden "$window" 5 || fail "Skip did not close the onboarding window"
else
  fail "no onboarding window at the first start"
fi
stop_program

# 2. A later start: no window.
launch
sleep 3
window_with_role brightwell-onboarding 0 >/dev/null && fail "onboarding showed again after Skip"
window_with_role brightwell-star-prompt 0 >/dev/null && fail "the star request showed without an update"
[ "$(setting starPromptInstallDate)" = "${installed:-}" ] || fail "the install date changed"
kill -0 "$program" 2>/dev/null || fail "the program ended by itself"
stop_program

# 3. The star request on demand.
launch --teststarprompt
if window=$(window_with_role brightwell-star-prompt 15); then
  waited=$(switch_wait starprompt "$scratch/kestrin.log")
  echo "the star request's wait lasted ${waited:-?}s by the program's clock"
  [ -n "$waited" ] || fail "the program did not note the star request's wait"
  [ -z "$waited" ] || between "$waited" 0.9 3 || fail "the star request showed after ${waited}s, not about 1 s"
  [ "$(info "$window" Width)" = 440 ] || fail "the star request is $(info "$window" Width) wide, not 440"
  has_icon "$window" || fail "the star request carries no icon"
  [ "$(setting starPromptRound | tr -d '"')" = 2 ] || fail "showing it did not store round 2"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
  xdotool key Escape
  wait_hidden "$window" 5 || fail "Escape did not close the star request"
  [ -z "$(setting starPromptStarred)" ] || fail "Escape starred the repository"
  kill -0 "$program" 2>/dev/null || fail "the program ended with its last window"
else
  fail "no star request for --teststarprompt"
fi
stop_program

# 4. Ended while the star request shows.
launch --teststarprompt
if window_with_role brightwell-star-prompt 15 >/dev/null; then
  ends_on_term || fail "the program did not end on SIGTERM while the star request showed"
else
  fail "no star request for --teststarprompt"
fi
stop_program

if [ "$failures" -gt 0 ]; then
  sed 's/^/kestrin: /' "$scratch/kestrin.log" | tail -20
  exit 1
fi
echo "launch windows on X11: ok"
