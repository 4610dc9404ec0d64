#!/usr/bin/env bash
# The tests' private bus is sealed from this machine's services and takes along what it started:
# stand-in services in folders the standard session configuration reads (the user's data folder
# and one of the shared data folders) are started on a bus of that configuration but neither
# listed nor started on the tests' bus; a service named with --service is; and a service the bus
# started and a process the program left running end with the program, even while they hold the
# pipe the caller reads the output from.
#   run_sealed_bus_check.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A stand-in that only records that it was started (under its own name, given as its argument).
cat >"$scratch/standin" <<'SH'
#!/bin/sh
touch "$(dirname "$0")/started-$1"
SH
# One that stays, as a real desktop service does, and writes its pid.
cat >"$scratch/lingering" <<'SH'
#!/bin/sh
echo $$ >"$(dirname "$0")/lingering.pid"
exec sleep 600
SH
chmod +x "$scratch/standin" "$scratch/lingering"
service() { # FOLDER NAME EXEC
  mkdir -p "$1"
  printf '[D-BUS Service]\nName=%s\nExec=%s\n' "$2" "$3" >"$1/$2.service"
}
export XDG_DATA_HOME="$scratch/home-data" XDG_DATA_DIRS="$scratch/shared-data:/usr/share"
service "$XDG_DATA_HOME/dbus-1/services" app.brightwell.test.UserStandIn "$scratch/standin user"
service "$scratch/shared-data/dbus-1/services" app.brightwell.test.SharedStandIn "$scratch/standin shared"
service "$scratch/own" app.brightwell.test.Lingering "$scratch/lingering"

# start_by_name NAME: asks the bus to start NAME; prints the error it answers, if any.
start_by_name() {
  gdbus call --session --timeout 2 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.StartServiceByName "$1" 0 2>&1 >/dev/null
}
# started WHO: whether the stand-in WHO ran within two seconds.
started() {
  for _ in $(seq 20); do
    [ -e "$scratch/started-$1" ] && return 0
    sleep 0.1
  done
  return 1
}
export -f start_by_name
export scratch

echo "--- a bus of the standard session configuration starts both stand-ins"
dbus-run-session -- bash -c 'start_by_name app.brightwell.test.UserStandIn; start_by_name app.brightwell.test.SharedStandIn' \
  >/dev/null 2>&1
started user || fail "the stand-in in the user's data folder was not started: the check sees nothing"
started shared || fail "the stand-in in a shared data folder was not started: the check sees nothing"
rm -f "$scratch"/started-*

echo "--- the tests' bus neither lists nor starts them"
names=$("$here/run_on_private_bus.sh" gdbus call --session --dest org.freedesktop.DBus \
  --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.ListActivatableNames)
[ "$names" = "(['org.freedesktop.DBus'],)" ] || fail "the tests' bus can start: $names"
answers=$("$here/run_on_private_bus.sh" bash -c \
  'start_by_name app.brightwell.test.UserStandIn; start_by_name app.brightwell.test.SharedStandIn')
# (a stand-in started answers once it has ended, so its mark would be there by now)
[ ! -e "$scratch/started-user" ] || fail "the stand-in in the user's data folder was started on the tests' bus"
[ ! -e "$scratch/started-shared" ] || fail "the stand-in in a shared data folder was started on the tests' bus"
[ "$(grep -c 'ServiceUnknown' <<<"$answers")" -eq 2 ] || fail "the tests' bus answered: $answers"

echo "--- a service named for it is started, and ends with the program, as does what the program left"
begun=$(date +%s)
out=$(timeout 120 "$here/run_on_private_bus.sh" --service "$scratch/own/app.brightwell.test.Lingering.service" bash -c '
  sleep 600 &
  echo $! >"$scratch/left.pid"
  start_by_name app.brightwell.test.Lingering >/dev/null
  for _ in $(seq 50); do [ -s "$scratch/lingering.pid" ] && break; sleep 0.1; done
  echo program ends')
took=$(( $(date +%s) - begun ))
[ "$out" = "program ends" ] || fail "the program printed: $out"
[ -s "$scratch/lingering.pid" ] || fail "the service named with --service was not started"
[ "$took" -le 30 ] || fail "the run took $took s: something it started held its output open"
for left in lingering left; do
  pid=$(cat "$scratch/$left.pid" 2>/dev/null)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && { fail "the $left process outlived the run"; kill "$pid"; }
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "sealed bus: machine services stay away, the bus's own end with the program"
