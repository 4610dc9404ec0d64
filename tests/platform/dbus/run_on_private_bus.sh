#!/bin/sh
# Runs a test program on a private bus started for it, which also stands in for the system bus,
# so fake daemons can be published there and nothing reaches this machine's own buses.
exec dbus-run-session -- sh -c '
  export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" KESTRIN_PRIVATE_SYSTEM_BUS=1
  exec "$@"' run_on_private_bus "$@"
