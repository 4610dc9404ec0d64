#!/bin/sh
# Runs the program beside the stand-in status-area host on a private session bus: KESTRIN_BINARY and
# FAKE_TRAY_HOST name the two programs; the arguments go to the program.
exec dbus-run-session -- "$FAKE_TRAY_HOST" "$KESTRIN_BINARY" "$@"
