#!/usr/bin/env bash
# The layering check passes on this checkout, and fails, naming file and line, on a tiny tree
# whose battery layer includes the ui layer above it.
set -uo pipefail
check=$1 source=$2
"$check" "$source" || { echo "layers-check fails on the checkout"; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/battery" "$tree/ui" "$tree/tests/battery" "$tree/main" "$tree/widget"
printf '#include "platform/clock.h"\n#include "battery/reader.h"\n' >"$tree/battery/ok.cpp"
printf '#pragma once\n#include "ui/palette.h"\n' >"$tree/battery/reader.h"
printf '#include "ui/palette.h"\n' >"$tree/ui/palette.cpp"
printf '#include "tools/selftest/self_test.h"\n' >"$tree/tests/battery/reader_test.cpp"
printf '#include "widget/widget_main.h"\n' >"$tree/main/main.cpp"

out=$("$check" "$tree" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "wanted exit 1 on an upward include, got $status"; echo "$out"; exit 1; }
for want in "battery/reader.h:2:" "tests/battery/reader_test.cpp:1:" "main/main.cpp:1:"; do
  grep -qF "$want" <<<"$out" || { echo "missing report for $want"; echo "$out"; exit 1; }
done
if grep -qE "ok\.cpp|palette\.cpp" <<<"$out"; then echo "reported an include that goes down"; echo "$out"; exit 1; fi
echo "layers-check: passes on the checkout, fails on an upward include"
