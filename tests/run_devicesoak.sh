#!/usr/bin/env bash
# Runs `kestrin --selftest --devicesoak MINUTES` in a fresh, isolated home and checks its lines.
#   run_devicesoak.sh KESTRIN MINUTES LINES sim FIXTURE
#   run_devicesoak.sh KESTRIN MINUTES LINES missing-library
# Wants exit 0, no self-test header, exactly LINES soak lines and, with --energylog, the periodic
# re-read started and stopped. "missing-library" runs the Linux backend with the iOS device library
# pointed at a name that does not exist: the program still starts and re-reads on its timer.
set -uo pipefail
exe=$1 minutes=$2 want=$3 mode=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
platform=()
case "$mode" in
  sim) platform=(KESTRIN_PLATFORM="sim:$5") ;;
  missing-library) platform=(-u KESTRIN_PLATFORM KESTRIN_IMOBILEDEVICE_LIBRARY=libkestrin-no-such-library.so.0) ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
env -u DISPLAY -u WAYLAND_DISPLAY "${platform[@]}" \
  HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen \
  "$exe" --selftest --devicesoak "$minutes" --energylog >"$scratch/out.txt" 2>"$scratch/err.txt"
status=$?
cat "$scratch/out.txt"
fail() { echo "devicesoak check: $*" >&2; sed 's/^/stderr: /' "$scratch/err.txt" | tail -20 >&2; exit 1; }

[ "$status" -eq 0 ] || fail "exit status $status, wanted 0"
! grep -q '^=== ' "$scratch/out.txt" || fail "the self-test's header or summary was printed"
entry='(phone|watch) ([0-9]+%|-) age -?[0-9]+s'
line="^[ 0-9]{4}[0-9]s sockets [0-9]+ · (no devices|$entry(, $entry)*)\$"
lines=$(grep -c '' "$scratch/out.txt")
good=$(grep -cE "$line" "$scratch/out.txt")
[ "$lines" -eq "$want" ] || fail "$lines lines, wanted $want"
[ "$good" -eq "$want" ] || fail "only $good of the lines have the soak line's form"
grep -qxF "[energy] MobileDeviceBridge.startPeriodic (12s re-read while Devices tab visible)" "$scratch/err.txt" ||
  fail "the periodic re-read did not start"
grep -qxF "[energy] MobileDeviceBridge.stopPeriodic" "$scratch/err.txt" || fail "the periodic re-read did not stop"
echo "devicesoak: $lines lines, exit $status as expected"
