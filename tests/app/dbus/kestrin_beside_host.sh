#!/bin/sh
# Runs the program beside the stand-in status-area host on a private session bus, with the stable
# panel under stress: KESTRIN_BINARY and FAKE_TRAY_HOST name the two programs.
exec dbus-run-session -- "$FAKE_TRAY_HOST" "$KESTRIN_BINARY" "$@" --teststablepanel --stresspanel
