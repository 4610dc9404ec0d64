#!/usr/bin/env bash
# Runs a test program on its own X server (Xvfb on a free display, with the openbox window
# manager), since the panel places itself and is closed by real clicks. With --no-window-manager
# the server has none, for a test that takes the window manager's part itself. Exits 77 (skipped)
# when the server, the window manager or xdotool is missing or the server does not start; fails
# when the window manager does not start.
#   run_under_xvfb.sh [--no-window-manager] PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../session_starters.sh"
window_manager=1
if [ "${1:-}" = --no-window-manager ]; then
  window_manager=0
  shift
fi
require_tools Xvfb xdotool
[ "$window_manager" -eq 0 ] || require_tools openbox
start_x_server 1440x900x24
# (a panel shown before the window manager took the screen over would lose the focus to it and close)
[ "$window_manager" -eq 0 ] || start_window_manager
QT_QPA_PLATFORM=xcb run_grouped "$@"
