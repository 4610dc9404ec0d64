#!/usr/bin/env bash
# Runs a test program on its own X server (Xvfb on a free display, with the openbox window
# manager), since the panel places itself and is closed by real clicks. Exits 77 (skipped) when
# the server, the window manager or xdotool is missing or the server does not start; fails when the
# window manager does not start.
#   run_under_xvfb.sh PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../window_manager_wait.sh"
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
# The server takes the first free display number itself (-displayfd): two runs at once (a landing
# beside a developer's run) must never pick the same number and end up sharing one server.
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
display=":$(tr -dc 0-9 <"$scratch/display" 2>/dev/null)"
if [ "$display" = ":" ] || ! DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "skipped: Xvfb did not start"; sed 's/^/xvfb: /' "$scratch/xvfb.log"; exit 77
fi

DISPLAY="$display" openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm=$!
# (a panel shown before it took the screen over would lose the focus to it and close)
DISPLAY="$display" wait_for_window_manager "$wm" "$scratch/openbox.log"

env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
