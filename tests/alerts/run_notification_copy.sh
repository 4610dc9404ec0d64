#!/usr/bin/env bash
# The low-battery copy on the simulated laptop, with "Also show as a desktop notification" on: the
# program runs on a copy of the fixture in a fresh home; the battery is driven to 18 % on battery
# power, then plugged in. Wants exactly one "[qa] notification post: Low battery · 18%" and, after
# the plug-in, a "[qa] notification remove".
#   run_notification_copy.sh KESTRIN FIXTURE RESOURCES
set -uo pipefail
exe=$1 fixture=$2 resources=$3
scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{config/Brightwell,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
cp -r "$fixture" "$scratch/laptop"
cat >"$scratch/config/Brightwell/app.brightwell.json" <<'JSON'
{"domain": "app.brightwell", "values": {
  "alertLowNotificationCenter": {"kind": "boolean", "value": true},
  "hasOnboarded": {"kind": "boolean", "value": true}}}
JSON
err="$scratch/err.txt"

fail() { echo "notification copy check: $*" >&2; sed 's/^/stderr: /' "$err" | tail -20 >&2; exit 1; }
# Waits up to 30 s for a line of standard error.
wait_for() {
  for _ in $(seq 300); do
    grep -qxF "$1" "$err" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "no line \"$1\""
}
# Sets the battery's charge and power in both the power-source list and the registry.
set_battery() {
  python3 - "$scratch/laptop" "$1" "$2" <<'PY'
import json, sys
folder, percent, plugged = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "plugged"
path = folder + "/powersources.json"
sources = json.load(open(path))
source = sources["sources"][0]
source.update({"Current Capacity": percent, "Is Charging": plugged,
               "Power Source State": "AC Power" if plugged else "Battery Power",
               "Time to Empty": 0 if plugged else 40, "Time to Full Charge": 90 if plugged else 0})
json.dump(sources, open(path, "w"))
path = folder + "/registry.json"
registry = json.load(open(path))
battery = registry["AppleSmartBattery"]
battery.update({"CurrentCapacity": percent, "ExternalConnected": plugged, "IsCharging": plugged})
battery["AppleRawCurrentCapacity"] = battery["AppleRawMaxCapacity"] * percent // 100
if plugged:
    battery.update({"Amperage": 2000, "InstantAmperage": 2000})
json.dump(registry, open(path, "w"))
PY
}

env -u DISPLAY -u WAYLAND_DISPLAY KESTRIN_PLATFORM="sim:$scratch/laptop" KESTRIN_RESOURCES="$resources" \
  HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen \
  "$exe" >/dev/null 2>"$err" &
pid=$!

# The start removes a copy an earlier run may have left.
wait_for "[qa] notification remove"
set_battery 18 battery
wait_for "[qa] notification post: Low battery · 18%"
removals=$(grep -cxF "[qa] notification remove" "$err")
set_battery 18 plugged
for _ in $(seq 300); do
  [ "$(grep -cxF "[qa] notification remove" "$err")" -gt "$removals" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  sleep 0.1
done
[ "$(grep -cxF "[qa] notification remove" "$err")" -gt "$removals" ] || fail "no removal after plugging in"
posts=$(grep -c "^\[qa\] notification post: " "$err")
[ "$posts" -eq 1 ] || fail "$posts copies posted, wanted one"
echo "notification copy: one post at 18 %, removed on plug-in"
