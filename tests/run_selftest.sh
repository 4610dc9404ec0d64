#!/usr/bin/env bash
# Runs `kestrin --selftest` on a simulated platform folder in a fresh, isolated home.
#   run_selftest.sh KESTRIN FIXTURE pass [EXTRA_ARGUMENT…]
#   run_selftest.sh KESTRIN FIXTURE fail EXPECTED_FAILURES_FILE [EXTRA_ARGUMENT…]
# "pass" wants exit 0, a well-formed report and a total above 0.
# "fail" wants exit 1 and every line of the expected file among the [FAIL] lines.
# Extra arguments go to kestrin after --selftest (e.g. --teststablepanel).
set -uo pipefail
exe=$1 fixture=$2 mode=$3 expected=""
if [ "$mode" = fail ]; then expected=$4; shift 4; else shift 3; fi
extra=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
out="$scratch/out.txt"
# The user's stores: the self-test may read them, never write them.
stores="$scratch/data/Brightwell"
mkdir -p "$stores"
printf '%s\n' '{"t":800000000,"pct":80,"plugged":false,"charging":false}' >"$stores/timeline.jsonl"
printf '%s' '[{"date":800000000,"healthPercent":91,"cycleCount":300,"maxCapacitymAh":4550}]' >"$stores/history.json"
cp -r "$stores" "$scratch/stores-before"
env -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen \
  KESTRIN_PLATFORM="sim:$fixture" "$exe" --selftest "${extra[@]}" >"$out" 2>"$scratch/err.txt"
status=$?
cat "$out"
fail() { echo "selftest check: $*" >&2; sed 's/^/stderr: /' "$scratch/err.txt" | tail -20 >&2; exit 1; }

[ "$(head -n 1 "$out")" = "=== Kestrin self-test ===" ] || fail "missing header line"
summary=$(tail -n 1 "$out")
[[ "$summary" =~ ^===\ ([0-9]+)/([0-9]+)\ passed\ ===$ ]] || fail "malformed summary: $summary"
passed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
body=$(sed '1d;$d' "$out")
bad=$(printf '%s\n' "$body" | grep -vE '^(\[PASS\] |\[FAIL\] |\[info\] )' | grep -v '^$' || true)
[ -z "$bad" ] || fail "unexpected lines: $bad"
results=$(printf '%s\n' "$body" | grep -cE '^\[(PASS|FAIL)\] ' || true)
[ "$results" -eq "$total" ] || fail "summary counts $total results but $results were printed"
fails=$(printf '%s\n' "$body" | grep -cE '^\[FAIL\] ' || true)
[ $((total - fails)) -eq "$passed" ] || fail "summary says $passed passed but $((total - fails)) did"
[ "$total" -gt 0 ] || fail "no check was recorded"

diff -r "$scratch/stores-before" "$stores" >/dev/null || fail "the self-test changed the user's stores"
leftovers=$(ls -A "$scratch/tmp")
[ -z "$leftovers" ] || fail "left in the temporary folder: $leftovers"

if [ "$mode" = pass ]; then
  [ "$status" -eq 0 ] || fail "exit status $status, wanted 0"
  [ "$fails" -eq 0 ] || fail "$fails checks failed"
  # The stay-awake scenarios: the real sleep lock is never taken and every display hold is given
  # back; no scenario's settings suite is left behind.
  ! grep -qF "[qa] sleep lock taken" "$scratch/err.txt" || fail "the self-test took the sleep lock"
  holds=$(grep -cxF "[qa] display awake on" "$scratch/err.txt" || true)
  releases=$(grep -cxF "[qa] display awake off" "$scratch/err.txt" || true)
  [ "$holds" -eq "$releases" ] || fail "$holds display holds but $releases releases"
  suites=$(ls -A "$scratch/config/Brightwell" 2>/dev/null | grep '^bwl\.selftest\.' || true)
  [ -z "$suites" ] || fail "settings suites left behind: $suites"
  # The iOS devices read live are never stored under the self-test.
  ! grep -rqF devicesLastReadings "$scratch/config" || fail "the self-test stored iOS device readings"
  # The sleep-drain scenario leaves neither its file nor its suite behind.
  ! compgen -G "$scratch/tmp/bwl-selftest-sleep-*" >/dev/null || fail "a sleep-drain file remains"
  [ ! -e "$scratch/config/Brightwell/bwl.selftest.sleep.json" ] || fail "the sleep-drain suite remains"
  # The star checks mark the round in the standard settings and take it back out.
  ! grep -qF '"starPromptRound"' "$scratch/config/Brightwell/app.brightwell.json" 2>/dev/null ||
    fail "the self-test left starPromptRound in the settings"
  # The report card export is real: its picture stays in the home's Downloads folder.
  [ -s "$scratch/Downloads/Brightwell — Battery Report.png" ] || fail "no report card in Downloads"
else
  [ "$status" -eq 1 ] || fail "exit status $status, wanted 1"
  while IFS= read -r want; do
    [ -z "$want" ] && continue
    grep -qF -- "[FAIL] $want" "$out" || fail "expected failure not reported: $want"
  done <"$expected"
fi
echo "selftest: $passed/$total passed, exit $status as expected"
