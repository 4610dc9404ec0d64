#!/usr/bin/env bash
# The unused-function check passes on this checkout, and fails, naming file, line and function,
# on a tiny tree with a function nothing calls; a function only a test calls, and a slot the
# allowed list names, pass.
set -uo pipefail
check=$1 source=$2
"$check" "$source" || { echo "unused-functions fails on the checkout"; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/battery" "$tree/platform/linux" "$tree/tests/battery"
printf 'int calledByATest() { return 1; }\n\nint plantedAndUnused() { return 2; }\n' >"$tree/battery/reading.cpp"
printf 'int calledByATest();\nint reads() { return calledByATest(); }\nint main() { return reads(); }\n' \
  >"$tree/tests/battery/reading_test.cpp"
printf 'void onBusSignal() {}\n' >"$tree/platform/linux/bus_watch.cpp"

out=$("$check" "$tree" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "wanted exit 1 on an unused function, got $status"; echo "$out"; exit 1; }
grep -qF "battery/reading.cpp:3: plantedAndUnused" <<<"$out" || { echo "missing the planted function"; echo "$out"; exit 1; }
if grep -qE "calledByATest|onBusSignal|reads" <<<"$out"; then echo "reported a function that is called"; echo "$out"; exit 1; fi
echo "unused-functions: passes on the checkout, fails on a planted unused function"
