#!/usr/bin/env bash
# scripts/start without a desktop session: it says first what it does, keeps the build's output to
# itself, runs the self-test on the simulated laptop and leaves nothing in the temporary folder.
# The packages are left alone (KESTRIN_SKIP_SETUP=1): the test command installed them, and a test
# must not run apt.
#   run_start_script.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/inner"
out="$tmp/out.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u KESTRIN_PLATFORM TMPDIR="$tmp/inner" KESTRIN_BUILD_DIR="$build" KESTRIN_SKIP_SETUP=1 \
  "$source/scripts/start" >"$out" 2>&1
status=$?
fail() { echo "start check: $*" >&2; head -40 "$out" >&2; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(head -n 1 "$out")" = "Building Brightwell, the first time takes a few minutes…" ] || fail "the first line does not say what happens"
before=$(sed '/^=== Kestrin self-test ===$/q' "$out" | wc -l)
[ "$before" -le 8 ] || fail "$before lines before the self-test's report"
grep -q "^=== [0-9]*/[0-9]* passed ===$" "$out" || fail "no self-test report"
left=$(ls -A "$tmp/inner")
[ -z "$left" ] || fail "left in the temporary folder: $left"
echo "start: $before lines before the report, nothing left behind"
