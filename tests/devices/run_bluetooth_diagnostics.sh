#!/usr/bin/env bash
# Runs the two Bluetooth diagnostics from the command line: on the simulated laptop in a fresh home,
# and on the Linux backends with no system bus.   run_bluetooth_diagnostics.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
source "$(dirname "$0")/../fresh_home.sh"
run() {
  in_fresh_home "$@" 2>/dev/null
}
fail() { echo "bluetooth diagnostics: $*" >&2; exit 1; }

expected_full='system_profiler (2):
  AirPods Pro — -% L80 R75 case 90 [headphones]
  Magic Keyboard — 64% L- R- case - [keyboard]
IOKit registry rows (2):
  MX Master 3S — 70% transport=Bluetooth builtIn=false usage=1/2
  Apple Internal Keyboard / Trackpad — 62% transport=FIFO builtIn=true usage=-/-
IOKit after filtering (1):
  MX Master 3S — 70% [mouse]
CoreBluetooth GATT (1):
  Travel Keys — 77% [keyboard]
MERGED — what the Devices tab shows (4):
  AirPods Pro — -% L80 R75 [headphones]
  MX Master 3S — 70% L- R- [mouse]
  Magic Keyboard — 64% L- R- [keyboard]
  Travel Keys — 77% L- R- [keyboard]'

# --selftest beside it does not run: the diagnostic comes first.
out=$(KESTRIN_PLATFORM="sim:$fixture" run "$exe" --bluetooth --out "$scratch/t.txt" --selftest) ||
  fail "--bluetooth exited $?"
[ "$out" = "$expected_full" ] || fail "unexpected --bluetooth lines:
$out"
[ "$(cat "$scratch/t.txt")" = "$expected_full" ] || fail "the transcript differs from the lines"
[ "$(tail -c 1 "$scratch/t.txt" | od -An -c | tr -d ' ')" = "]" ] || fail "the transcript ends with a newline"

start=$SECONDS
out=$(KESTRIN_PLATFORM="sim:$fixture" run "$exe" --btle --bluetooth) || fail "--btle exited $?"
(( SECONDS - start >= 11 )) || fail "--btle did not wait its 12 s"
[ "$out" = 'waiting for CoreBluetooth…
authorised: true
BLE peripherals with a battery service (1):
  Travel Keys — 77% [keyboard]' ] || fail "unexpected --btle lines:
$out"

# No system bus: Bluetooth is unsupported at once.
start=$SECONDS
out=$(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-system-bus" run "$exe" --btle --out "$scratch/off.txt")
status=$?
[ $status -eq 1 ] || fail "--btle without a bus exited $status"
# At once: well short of the 12 s a scan waits (a start under the checking build takes seconds).
(( SECONDS - start < 11 )) || fail "--btle without a bus took $((SECONDS - start)) s, as long as a scan"
[ "$out" = 'waiting for CoreBluetooth…
Bluetooth OFF or NOT AUTHORISED' ] || fail "unexpected lines without a bus:
$out"
[ "$(cat "$scratch/off.txt")" = "$out" ] || fail "the transcript without a bus differs"
echo "bluetooth diagnostics: 3 runs as expected"
