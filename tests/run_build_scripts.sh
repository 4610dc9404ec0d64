#!/usr/bin/env bash
# The build and test scripts' own rules, on stand-ins: scripts/build lets the caller's -j decide
# the jobs and configures a new folder with debug information unless told otherwise; scripts/start
# configures one for the program alone; scripts/setup installs only what building and running need
# unless asked for the test tools, counts a package another apt run left to finish as installed and
# waits for another apt run's lock; and scripts/ctest-rerun names a test that failed and then passed
# on its rerun, but not one that failed twice or was skipped, and keeps ctest's status.
#   run_build_scripts.sh SOURCE_DIR
set -uo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "build scripts: $*" >&2; exit 1; }

# A cmake that only says how it was called and a ninja that knows no targets, over a build folder
# that counts as configured.
mkdir -p "$tmp/bin" "$tmp/build"
printf '#!/bin/sh\necho "cmake $*"\n' >"$tmp/bin/cmake"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/ninja"
chmod +x "$tmp/bin/cmake" "$tmp/bin/ninja"
touch "$tmp/build/build.ninja"
built() { PATH="$tmp/bin:$PATH" KESTRIN_BUILD_DIR="$tmp/build" "$source/scripts/build" "$@"; }
[ "$(built -j3)" = "cmake --build $tmp/build -j3" ] || fail "-j3 gave: $(built -j3)"
[ "$(built --parallel 2 --target kestrin)" = "cmake --build $tmp/build --parallel 2 --target kestrin" ] ||
  fail "--parallel 2 gave: $(built --parallel 2 --target kestrin)"
[ "$(built --target kestrin)" = "cmake --build $tmp/build -j $(nproc) --target kestrin" ] ||
  fail "without -j gave: $(built --target kestrin)"

# A folder not yet configured gets debug information unless KESTRIN_DEBUG_INFO=OFF says otherwise.
configure() { PATH="$tmp/bin:$PATH" KESTRIN_BUILD_DIR="$tmp/new" "$source/scripts/build" -j1 | head -1; }
grep -qE -- '-DKESTRIN_DEBUG_INFO=ON( |$)' <<<"$(configure)" || fail "a new folder's configure gave: $(configure)"
grep -qE -- '-DKESTRIN_DEBUG_INFO=OFF( |$)' <<<"$(KESTRIN_DEBUG_INFO=OFF configure)" ||
  fail "KESTRIN_DEBUG_INFO=OFF gave: $(KESTRIN_DEBUG_INFO=OFF configure)"

# scripts/start's build folder: no debug information, no tests, warnings only warned about.
mkdir "$tmp/start"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" KESTRIN_BUILD_DIR="$tmp/start" KESTRIN_SKIP_SETUP=1 \
  "$source/scripts/start" >/dev/null 2>&1
configured=$(head -1 "$tmp/start/start-build.log")
for option in KESTRIN_DEBUG_INFO KESTRIN_TESTS KESTRIN_WERROR; do
  grep -qE -- "-D$option=OFF( |$)" <<<"$configured" || fail "scripts/start configured: $configured"
done

# scripts/setup beside stand-ins for dpkg-query (each package of a list is in a state of its own:
# "install ok installed", "install ok triggers-pending" as right after another apt run, or not
# there) and apt-get (says how it was called).
mkdir "$tmp/apt"
cat >"$tmp/apt/dpkg-query" <<'SH'
#!/bin/sh
pkg=$3
state=$(sed -n "s/^$pkg //p" "$STATES")
[ -n "$state" ] || exit 1
printf '%s' "$state"
SH
printf '#!/bin/sh\necho "apt-get $*"\n' >"$tmp/apt/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/apt/sudo"
chmod +x "$tmp/apt"/*
packages() { grep -hvE '^\s*(#|$)' "$@"; }
setup() { PATH="$tmp/apt:$PATH" STATES="$tmp/states" "$source/scripts/setup" "$@"; }
packages "$source/scripts/packages.txt" | awk 'NR % 2 { print $1, "install ok installed"; next }
  { print $1, "install ok triggers-pending" }' >"$tmp/states"
out=$(setup)
[ -z "$out" ] || fail "with every package installed or finishing, scripts/setup ran: $out"
out=$(setup --tests | grep '^apt-get .* install ')
[ "$(tr ' ' '\n' <<<"${out#*--no-install-recommends }" | sort)" = "$(packages "$source/scripts/test-packages.txt" | sort)" ] ||
  fail "scripts/setup --tests installed: $out"
grep -q -- '-o DPkg::Lock::Timeout=' <<<"$out" || fail "scripts/setup does not wait for another apt run: $out"
: >"$tmp/states"
out=$(setup | grep '^apt-get .* install ')
for test_tool in $(packages "$source/scripts/test-packages.txt"); do
  ! grep -qw -- "$test_tool" <<<"$out" || fail "scripts/setup installs the test tool $test_tool"
done
[ -n "$out" ] || fail "scripts/setup on a fresh machine installed nothing"

# Four tests: one failing once, one always, one skipped, one passing.
mkdir "$tmp/project"
cat >"$tmp/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(reruns NONE)
enable_testing()
add_test(NAME Suite.FailsOnce COMMAND sh -c "[ -f once ] || { touch once; exit 1; }")
add_test(NAME Suite.AlwaysFails COMMAND false)
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME passes COMMAND true)
CMAKE
cmake -S "$tmp/project" -B "$tmp/project/build" >/dev/null || fail "the stand-in project does not configure"
out=$(cd "$tmp/project/build" && "$source/scripts/ctest-rerun" -j2 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "a test failing twice gave status 0"
flaky=$(grep '^FLAKY: ' <<<"$out")
[ "$flaky" = "FLAKY: Suite.FailsOnce failed, then passed on its rerun" ] || { echo "$out"; fail "flaky lines: $flaky"; }
echo "build scripts: the caller's -j decides; start builds the program alone; setup installs what is missing;" \
  "a test passing on its rerun is named"
