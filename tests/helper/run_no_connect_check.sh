#!/usr/bin/env bash
# Nothing in the program connects to the helper: a self-test run and a normal start on the
# simulated laptop run under strace, which records every connect(), and no address recorded ends
# in "app.brightwell.helper". Skipped (exit 77) where strace is missing.
#   run_no_connect_check.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
command -v strace >/dev/null || { echo "skipped: strace is missing (Debian package strace)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
fail() { echo "no-connect check: $*" >&2; exit 1; }
isolated=(env -u DISPLAY -u WAYLAND_DISPLAY
  HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
  TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen KESTRIN_PLATFORM="sim:$fixture"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-system-bus"
  # The checking build's leak checker stops the process's threads through ptrace, which strace
  # already holds, so it could only fail here ("LeakSanitizer has encountered a fatal error").
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
trace=(strace -f -qq -s 4096 -e trace=connect -e signal=none)

"${trace[@]}" -o "$scratch/selftest.trace" "${isolated[@]}" "$exe" --selftest >"$scratch/selftest.out" 2>&1
grep -qE '^=== [0-9]+/[0-9]+ passed ===$' "$scratch/selftest.out" || fail "the self-test did not run to its end"

# A normal start: let it settle, then end it as a session would.
"${trace[@]}" -o "$scratch/start.trace" "${isolated[@]}" "$exe" >/dev/null 2>&1 &
tracer=$!
sleep 6
program=$(awk '{print $1}' "/proc/$tracer/task/$tracer/children" 2>/dev/null)
[ -n "$program" ] || fail "the program did not keep running"
kill -TERM "$program"
wait "$tracer"
# The start reaches for the session bus, so a trace without any connect() shows a broken trace.
grep -q 'connect(' "$scratch/start.trace" || fail "strace recorded no connect() of the normal start"

if grep -hE 'sun_path=@?"[^"]*app\.brightwell\.helper"' "$scratch/selftest.trace" "$scratch/start.trace"; then
  fail "the program connected to the helper's socket"
fi
echo "no-connect check: neither the self-test nor a normal start connected to the helper"
