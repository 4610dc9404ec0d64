#!/usr/bin/env bash
# Runs a test program on its own X server (Xvfb on a free display, with the openbox window
# manager), since the panel places itself and is closed by real clicks. Exits 77 (skipped) when
# the server, the window manager or xdotool is missing or the server does not start; fails when the
# window manager does not start.
#   run_under_xvfb.sh PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../session_starters.sh"
require_tools Xvfb openbox xdotool
start_x_server 1440x900x24
# (a panel shown before the window manager took the screen over would lose the focus to it and close)
start_window_manager
QT_QPA_PLATFORM=xcb run_grouped "$@"
