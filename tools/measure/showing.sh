#!/usr/bin/env bash
# Measures what the program costs while something shows: processor time and wake-ups per second
# over a period (default 20 s), with its threads and resident memory before and after. It runs the
# program as a user would meet it, beside the stand-in status-area host on a private session bus,
# on a copy of the simulated laptop, drawing offscreen, in a scratch home where onboarding is done
# and neither the notes of a new version nor the star prompt come up.
# Prints figures; asserts nothing.
#   tools/measure/showing.sh [OPTIONS] [SECONDS]      (after scripts/build)
#     --charging      the laptop plugged in and charging at 62 % (else on battery at 62 %)
#     --panel [TAB]   the panel open on the Mac tab, or on TAB (apps, devices, history, insights, power)
#     --hint          the first-run swipe hint as a new user has it (else the user has swiped once)
#     --phones N      N phones on USB that never answer, each a "Connecting…" row on the Devices tab
#     --alert KIND    the test alert card KIND (low, critical, heat, ...) shown through the period
#     --flap          the plug flipping every second, as a loose connector does
#     --screen WxH    the simulated screen's size in points (default the laptop's 1512x982)
#     --settle S      seconds from the status item's registration to the measuring (default 4: the
#                     start-up work, the panel's opening or the card's arrival are over); a test
#                     card arrives 0.8 s after the start and leaves about 5 s later
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/measure/settled_settings.sh"
build="${KESTRIN_BUILD_DIR:-$top/build}"
charging=0 panel="" hint=0 phones=0 alert="" flap=0 screen="" settle=4 seconds=20
while [ $# -gt 0 ]; do
  case "$1" in
    --charging) charging=1 ;;
    --panel)
      panel=mac
      case "${2:-}" in apps | devices | history | insights | power) panel=$2; shift ;; esac ;;
    --hint) hint=1 ;;
    --phones) phones=$2; shift ;;
    --alert) alert=$2; shift ;;
    --flap) flap=1 ;;
    --screen) screen=$2; shift ;;
    --settle) settle=$2; shift ;;
    [0-9]*) seconds=$1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

source "$top/tests/session_starters.sh"
scratch=$(mktemp -d)
remove_at_end+=("$scratch")
session="" flapper=""
# The plug flapper is a subshell of this script, not a group of its own.
trap '[ -z "$flapper" ] || kill "$flapper" 2>/dev/null; end_session' EXIT
mkdir -p "$scratch"/{config/Brightwell,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
laptop="$scratch/laptop"
cp -r "$top/tests/fixtures/platform/macbook" "$laptop"
swiped=true
[ "$hint" = 1 ] && swiped=false
settled_settings "$scratch/config/Brightwell/app.brightwell.json" "$swiped"

# Plugs the laptop in (charging at 62 %) or out, in the power-source list and the registry alike.
set_plug() {
  python3 - "$laptop" "$1" <<'PY'
import json, sys
folder, plugged = sys.argv[1], sys.argv[2] == "in"
path = folder + "/powersources.json"
sources = json.load(open(path))
sources["sources"][0].update({"Is Charging": plugged,
                              "Power Source State": "AC Power" if plugged else "Battery Power",
                              "Time to Empty": 0 if plugged else 152, "Time to Full Charge": 90 if plugged else 0})
json.dump(sources, open(path + ".new", "w"))
path = folder + "/registry.json"
registry = json.load(open(path))
registry["AppleSmartBattery"].update({"ExternalConnected": plugged, "IsCharging": plugged})
json.dump(registry, open(path + ".new", "w"))
PY
  mv "$laptop/registry.json.new" "$laptop/registry.json"
  mv "$laptop/powersources.json.new" "$laptop/powersources.json"
}
[ "$charging" = 1 ] && set_plug in

if [ "$phones" -gt 0 ]; then
  python3 - "$laptop" "$phones" <<'PY'
import json, sys
folder, count = sys.argv[1], int(sys.argv[2])
devices = [{"idVendor": 1452, "idProduct": 4776, "USB Product Name": "iPhone %d" % n,
            "USB Serial Number": "00008110%016X" % n} for n in range(count)]
json.dump({"IOUSBHostDevice": devices}, open(folder + "/usb.json", "w"))
json.dump({"devices": []}, open(folder + "/ios.json", "w"))
PY
fi

if [ -n "$screen" ]; then
  python3 - "$laptop" "$screen" <<'PY'
import json, sys
folder, (width, height) = sys.argv[1], map(int, sys.argv[2].split("x"))
path = folder + "/screens.json"
screens = json.load(open(path))
side = (width - 200) // 2
screens["screens"][0].update({"frame": [0, 0, width, height], "available": [0, 33, width, height - 33],
                              "auxiliaryTopAreas": [[0, 0, side, 32], [width - side, 0, side, 32]]})
json.dump(screens, open(path, "w"))
PY
fi

arguments=()
if [ -n "$panel" ]; then
  arguments+=(--testpanel)
  [ "$panel" != mac ] && arguments+=(--shottab "$panel")
fi
[ -n "$alert" ] && arguments+=(--testalert "$alert")
command=("$build/kestrin" --verboselog "${arguments[@]}")

export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen KESTRIN_PLATFORM="sim:$laptop" LC_ALL=C.UTF-8 TZ=UTC
unset DISPLAY WAYLAND_DISPLAY
start_private_bus
start_grouped "$build/fake_tray_host" "${command[@]}" 2>"$scratch/host.err"
session=$!
pid=""
for _ in $(seq 100); do
  grep -q "registered" "$scratch/host.err" 2>/dev/null && pid=$(pgrep -n -x -f "${command[*]}" || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "the program did not start"; cat "$scratch/host.err"; exit 1; }
sleep "$settle"

threads() { ls "/proc/$pid/task" | wc -l; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
# One line per thread: its id, nanoseconds on a processor and voluntary switches (each one a
# wake-up to come). Sampled every second, so a thread that ends between samples loses under a
# second of its figures.
sample() {
  awk -v n="$1" 'FNR == 1 { split(FILENAME, path, "/"); tid = path[5] }
    FILENAME ~ /schedstat$/ { run[tid] = $1 }
    /^voluntary_ctxt_switches/ { woke[tid] = $2 }
    END { for (tid in run) print n, tid, run[tid], woke[tid] + 0 }' \
    /proc/"$pid"/task/*/schedstat /proc/"$pid"/task/*/status 2>/dev/null || true
}

if [ "$flap" = 1 ]; then
  (
    state=out
    [ "$charging" = 1 ] && state=in
    while true; do
      sleep 1
      if [ "$state" = in ]; then state=out; else state=in; fi
      set_plug "$state" 2>/dev/null || true  # the period may end in the middle of a flip
    done
  ) &
  flapper=$!
fi

threadsBefore=$(threads) rssBefore=$(rss)
samples="$scratch/samples"
sample 0 >"$samples"
ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
start=$(date +%s%N)
peakThreads=$threadsBefore peakRss=$rssBefore
for n in $(seq 1 "$seconds"); do
  sleep 1
  sample "$n" >>"$samples"
  t=$(threads) r=$(rss)
  [ "$t" -gt "$peakThreads" ] && peakThreads=$t
  [ "$r" -gt "$peakRss" ] && peakRss=$r
done
end=$(date +%s%N)
ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
if [ -n "$flapper" ]; then
  kill "$flapper"; wait "$flapper" 2>/dev/null || true; flapper=""
fi
elapsed=$(((end - start) / 1000000))
hz=$(getconf CLK_TCK)
echo "showing: ${command[*]##*/} (charging $charging, swipe hint $hint, phones $phones, flap $flap${screen:+, screen $screen})"
awk -v ticks=$((ticks1 - ticks0)) -v hz="$hz" -v ms="$elapsed" '
  { if (!($2 in first)) first[$2] = ($1 == 0) ? $3 " " $4 : "0 0"; last[$2] = $3 " " $4 }
  END {
    for (tid in last) {
      split(first[tid], a, " "); split(last[tid], b, " ")
      ns += b[1] - a[1]; wakes += b[2] - a[2]
    }
    seconds = ms / 1000
    printf "processor time: %.1f ms/s (by thread; %.0f ms/s by clock ticks)\n", ns / 1e6 / seconds, ticks * 1000 / hz / seconds
    printf "wake-ups: %.0f/s\n", wakes / seconds
  }' "$samples"
echo "threads: $threadsBefore before, $(threads) after, at most $peakThreads"
echo "resident memory: $((rssBefore / 1024)) MB before, $(($(rss) / 1024)) MB after, at most $((peakRss / 1024)) MB"
echo "alert cards shown: $(grep -c "alert card" "$scratch/host.err" || true)," \
  "charge animations played: $(grep -c "charge animation side" "$scratch/host.err" || true)"
kill -TERM "$pid"
wait "$session" 2>/dev/null || true
session=""
