#!/usr/bin/env bash
# The self-test beside the stand-in status-area host, with the given switches: it must pass as any
# self-test run does and must have recorded the stable panel's launch and tallest-tab checks (they
# record nothing where no host shows the status item); the stress checks only with "--stresspanel".
#   run_selftest_beside_host.sh KESTRIN FAKE_TRAY_HOST FIXTURE SWITCH…
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export KESTRIN_BINARY=$1 FAKE_TRAY_HOST=$2
fixture=$3
shift 3
out=$("$here/../../run_selftest.sh" "$here/kestrin_beside_host.sh" "$fixture" pass "$@")
status=$?
echo "$out"
[ "$status" -eq 0 ] || exit "$status"
recorded() { grep -qF "[PASS] $1" <<<"$out"; }
for name in "stable panel is prepared while ordered out" \
            "stable host pre-mounts all six tab viewports before first show" \
            "first show reuses the launch-prepared panel and host" \
            "first show preserves every pre-mounted tab viewport identity" \
            "stable host keeps the full 400-point UI width" \
            "stable hidden order-out still closes lifecycle and retains its host" \
            "stable panel reserves the shipping tallest-tab viewport before show"; do
  recorded "$name" || { echo "selftest beside a host: not recorded: $name" >&2; exit 1; }
done
stress=0
for switch in "$@"; do [ "$switch" = --stresspanel ] && stress=1; done
for name in "stable panel survives 100 status-driven open/tab/close cycles" \
            "retained panes reset their scroll position while ordered out"; do
  if [ "$stress" -eq 1 ]; then
    recorded "$name" || { echo "selftest beside a host: not recorded: $name" >&2; exit 1; }
  elif grep -qF "] $name" <<<"$out"; then
    echo "selftest beside a host: recorded without --stresspanel: $name" >&2; exit 1
  fi
done
