#!/usr/bin/env bash
# A running program on a copy of the simulated laptop follows a backup: while the backup status
# says Running, Wide Awake takes the sleep lock; once it no longer runs, the lock is released.
# Usage: run_backup_follow.sh <kestrin> <fixture folder>
set -uo pipefail
program=$1
fixture=$2
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/fresh_home.sh"

cp -r "$fixture" "$scratch/laptop"
status="$scratch/laptop/tmutil-status.plist"
set_running() {
  sed -i -E "/<key>Running<\/key>/{n;s#<(true|false)/>#<$1/>#}" "$status"
  grep -A1 '<key>Running</key>' "$status" | grep -q "<$1/>" || { echo "FAIL: could not set Running $1"; exit 1; }
}
set_running true
mkdir -p "$scratch/config/Brightwell"
printf '%s\n' '{"domain":"app.brightwell","values":{' \
  '"wideAwakeDuringBackup":{"kind":"boolean","value":true},' \
  '"wideAwakeConfigured":{"kind":"boolean","value":true}}}' >"$scratch/config/Brightwell/app.brightwell.json"

log="$scratch/program.log"
# No bus: the status item and shortcuts stay away from any desktop session running the tests.
in_fresh_home env DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" KESTRIN_PLATFORM="sim:$scratch/laptop" "$program" >"$log" 2>&1 &
shell=$!
# in_fresh_home runs the program as a child of the background shell: stop both, also on failure.
stop() {
  pkill -P "$shell" 2>/dev/null
  kill "$shell" 2>/dev/null
  wait "$shell" 2>/dev/null
}
trap 'stop; rm -rf "$scratch"' EXIT

# wait_for <line> <seconds>: waits until the program printed the line, or fails.
wait_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    grep -qF "$1" "$log" 2>/dev/null && return 0
    kill -0 "$shell" 2>/dev/null || { echo "FAIL: the program ended early"; cat "$log"; exit 1; }
    sleep 0.5
  done
  echo "FAIL: no \"$1\" within $2 s"
  tail -n 40 "$log"
  exit 1
}

start=$SECONDS
# The first check follows the first battery reading, seconds after the start on an idle machine;
# a machine busy with many tests can take a minute or more to start the program, or that check may
# come too early and the next one follow a minute later on the monitor's 30 s refresh.
wait_for "[qa] sleep lock taken" 120
echo "sleep lock taken $((SECONDS - start)) s after start"
set_running false
changed=$SECONDS
# The backup is read at most once a minute, on the monitor's 30 s refresh: about 90 s at the most,
# with room for a loaded machine.
wait_for "[qa] sleep lock released" 150
echo "sleep lock released $((SECONDS - changed)) s after the backup ended"
echo "PASS"
