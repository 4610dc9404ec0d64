#!/usr/bin/env bash
# The self-test with the stable panel under stress, beside the stand-in status-area host: it must
# pass as any self-test run does, and must have recorded the stress and stable-panel scenarios
# (they record nothing where no host shows the status item).
#   run_stress_selftest.sh KESTRIN FAKE_TRAY_HOST FIXTURE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export KESTRIN_BINARY=$1 FAKE_TRAY_HOST=$2
out=$("$here/../../run_selftest.sh" "$here/kestrin_beside_host.sh" "$3" pass)
status=$?
echo "$out"
[ "$status" -eq 0 ] || exit "$status"
for name in "stable panel survives 100 status-driven open/tab/close cycles" \
            "retained panes reset their scroll position while ordered out" \
            "first show reuses the launch-prepared panel and host" \
            "stable panel reserves the shipping tallest-tab viewport before show"; do
  grep -qF "[PASS] $name" <<<"$out" || { echo "stress selftest: not recorded: $name" >&2; exit 1; }
done
