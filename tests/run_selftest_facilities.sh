#!/usr/bin/env bash
# On the Linux backend the self-test leaves out the checks of facilities a machine lacks at all,
# naming them in one line on standard error, and keeps them where the facility is there:
# the energy-laptop tree has no applesmc driver, the charge-laptop tree has one. The system facts
# fail where they were not read: the energy-laptop tree has no model and no os-release beside it,
# the charge-laptop tree has both.
#   run_selftest_facilities.sh KESTRIN SYSFS_FIXTURES
set -uo pipefail
exe=$1 trees=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run() {  # TREE ETC_ROOT
  mkdir -p "$scratch/$1"/{config,data,state,cache,runtime,tmp}
  env -u DISPLAY -u WAYLAND_DISPLAY -u KESTRIN_PLATFORM \
    HOME="$scratch/$1" XDG_CONFIG_HOME="$scratch/$1/config" XDG_DATA_HOME="$scratch/$1/data" \
    XDG_STATE_HOME="$scratch/$1/state" XDG_CACHE_HOME="$scratch/$1/cache" XDG_RUNTIME_DIR="$scratch/$1/runtime" \
    TMPDIR="$scratch/$1/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-system-bus" KESTRIN_SYSFS_ROOT="$trees/$1" KESTRIN_ETC_ROOT="$2" \
    "$exe" --selftest >"$scratch/$1.out" 2>"$scratch/$1.err"
}
fail() { echo "facilities check: $*" >&2; exit 1; }

run energy-laptop "$scratch/no-etc"
grep -q "AppleSMC connection opens" "$scratch/energy-laptop.out" && fail "the SMC check was recorded without a driver"
grep -q "lifetime stats present" "$scratch/energy-laptop.out" && fail "the lifetime check was recorded without lifetime data"
grep -q "SMC reachable for charge engine" "$scratch/energy-laptop.out" && fail "the charge limit's SMC check was recorded without a driver"
skipped=$(grep -c "^Not checked, this machine has no such facility: " "$scratch/energy-laptop.err")
[ "$skipped" -eq 1 ] || fail "wanted one line naming what was skipped, got $skipped"
grep -q "AppleSMC connection opens (no applesmc driver)" "$scratch/energy-laptop.err" || fail "the skipped SMC check is not named"
grep -q "lifetime stats present and sane (no battery lifetime data)" "$scratch/energy-laptop.err" || fail "the skipped lifetime checks are not named"
grep -q "^\[FAIL\] model identifier read" "$scratch/energy-laptop.out" || fail "a model that was not read passes"
grep -q "^\[FAIL\] macOS version read" "$scratch/energy-laptop.out" || fail "a system without os-release passes"

run charge-laptop "$here/fixtures/system/hybrid-laptop/etc"
grep -qF "[PASS] model identifier read  — ThinkPad T14 Gen 3" "$scratch/charge-laptop.out" || fail "a read model fails"
grep -qF "[PASS] macOS version read  — Debian GNU/Linux 12" "$scratch/charge-laptop.out" || fail "a read os-release fails"
grep -q "^\[PASS\] AppleSMC connection opens" "$scratch/charge-laptop.out" || fail "a present applesmc driver is not checked"
grep -q "^\[PASS\] SMC reachable for charge engine" "$scratch/charge-laptop.out" || fail "the charge limit's SMC check is left out with a driver"
echo "facilities: left out without the facility, checked with it; facts not read fail"
