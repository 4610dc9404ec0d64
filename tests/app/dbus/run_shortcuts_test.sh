#!/usr/bin/env bash
# Asks the four battery shortcuts with gdbus on a private session bus, as scripts and launchers
# do, and compares the answers: the simulated laptop in English and in German, a machine without
# a battery, and a start without any session bus.
#   run_shortcuts_test.sh SHORTCUTS_HOST FIXTURE RESOURCES
set -uo pipefail
source "$(dirname "$0")/../../session_starters.sh"
start_private_bus
host=$1 fixture=$2 resources=$3
scratch=$(mktemp -d)
remove_at_end+=("$scratch")
pid=""
failures=0

# start_host LANGUAGE PLATFORM_FOLDER: a fresh home whose settings choose LANGUAGE ("" for none).
start_host() {
  local home="$scratch/home-$RANDOM"
  mkdir -p "$home/config/Brightwell"
  if [ -n "$1" ]; then
    printf '{"domain":"app.brightwell","values":{"AppleLanguages":{"kind":"list","value":[{"kind":"text","value":"%s"}]}}}\n' \
      "$1" >"$home/config/Brightwell/app.brightwell.json"
  fi
  start_grouped env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" LC_ALL=C.UTF-8 LANGUAGE= TZ=UTC KESTRIN_PLATFORM="sim:$2" \
    KESTRIN_RESOURCES="$resources" "$host"
  pid=$!
  if ! gdbus wait --session --timeout 10 app.brightwell; then
    echo "FAIL: the shortcuts did not appear on the bus"
    exit 1
  fi
}

stop_host() {
  kill "$pid" && wait "$pid" 2>/dev/null
  pid=""
}

# expect METHOD ANSWER: the gdbus output of the call.
expect() {
  local got
  got=$(gdbus call --session --dest app.brightwell --object-path /app/brightwell/Shortcuts \
    --method "app.brightwell.Shortcuts.$1" 2>&1)
  if [ "$got" = "$2" ]; then
    echo "ok:   $1 $got"
  else
    echo "FAIL: $1 answered $got, wanted $2"
    failures=$((failures + 1))
  fi
}

echo "--- the simulated laptop, English"
start_host "" "$fixture"
expect GetBatteryPercentage "(int64 62, 'Your battery is at 62%.')"
expect GetBatteryHealth "(int64 87, 'Your battery health is 87%.')"
expect GetCycleCount "(int64 187, 'Your battery has 187 cycles.')"
expect GetBatteryTemperature "(29.5, 'Your battery is at 29.5 °C.')"
# Nothing but the four questions: no other method, no signal, no property.
block=$(gdbus introspect --session --dest app.brightwell --object-path /app/brightwell/Shortcuts |
  sed -n '/interface app.brightwell.Shortcuts {/,/^  };/p')
members=$(printf '%s\n' "$block" | grep -E '^\s+[A-Za-z]+\(|^\s+(readonly|readwrite|writeonly) ' |
  sed -E 's/^\s+//; s/\(.*//' | tr '\n' ' ')
if [ "$members" != "GetBatteryPercentage GetBatteryHealth GetCycleCount GetBatteryTemperature " ]; then
  echo "FAIL: the interface offers: $members"
  printf '%s\n' "$block"
  failures=$((failures + 1))
fi
stop_host

echo "--- the simulated laptop, German"
start_host de "$fixture"
expect GetBatteryPercentage "(int64 62, 'Dein Akku ist bei 62 %.')"
expect GetBatteryHealth "(int64 87, 'Dein Akkuzustand beträgt 87 %.')"
expect GetCycleCount "(int64 187, 'Dein Akku hat 187 Ladezyklen.')"
expect GetBatteryTemperature "(29.5, 'Dein Akku hat eine Temperatur von 29.5 °C.')"
stop_host

echo "--- a machine without a battery"
mkdir -p "$scratch/no-battery"
start_host "" "$scratch/no-battery"
expect GetBatteryPercentage "(int64 0, 'Your battery is at 0%.')"
expect GetBatteryHealth "(int64 0, 'Your battery health is unknown.')"
expect GetCycleCount "(int64 0, \"Your battery's cycle count is unknown.\")"
expect GetBatteryTemperature "(0.0, 'Your battery is at —.')"
stop_host

echo "--- no session bus"
env DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" KESTRIN_PLATFORM="sim:$fixture" \
  KESTRIN_RESOURCES="$resources" "$host"
status=$?
if [ "$status" -ne 3 ]; then
  echo "FAIL: without a session bus the start ended with status $status, wanted 3 (not offered)"
  failures=$((failures + 1))
else
  echo "ok:   without a session bus nothing is offered and nothing fails"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "shortcuts: every answer as expected"
