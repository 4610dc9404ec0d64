#!/usr/bin/env bash
# Runs a test program on a private bus started for it, which also stands in for the system bus,
# so fake daemons can be published there and nothing reaches this machine's own buses. The bus
# starts only the services of the files named with --service (none of the machine's), and the
# bus, the program and whatever either started end together when the program does.
#   run_on_private_bus.sh [--service FILE]… PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../session_starters.sh"
services=()
while [ "${1:-}" = --service ]; do
  services+=("$2")
  shift 2
done
start_private_bus "${services[@]}"
export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" KESTRIN_PRIVATE_SYSTEM_BUS=1
run_grouped "$@"
