#!/usr/bin/env bash
# Runs the program beside the stand-in status-area host on a private session bus: KESTRIN_BINARY and
# FAKE_TRAY_HOST name the two programs; the arguments go to the program.
source "$(dirname "$0")/../../session_starters.sh"
start_private_bus
run_grouped "$FAKE_TRAY_HOST" "$KESTRIN_BINARY" "$@"
