#!/usr/bin/env bash
# The build and test scripts' own rules, on stand-ins: scripts/build lets the caller's -j decide
# the jobs and configures a new folder with debug information unless told otherwise, and scripts/ctest-rerun names a test that failed and then passed on its rerun, but not
# one that failed twice or was skipped, and keeps ctest's status.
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
echo "build scripts: the caller's -j decides; a test passing on its rerun is named"
