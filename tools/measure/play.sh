#!/usr/bin/env bash
# Measures what a charge play costs: the processor time of every thread of the program, from the
# play's start (its side line) to its end (its finish line), as a share of one core, with the
# frames it drew and the size it drew them at. Each run starts the program in a scratch home under
# an Xvfb of its own with the xcompmgr compositing manager (a play needs one), on this machine's
# backends (the play covers the X screen), plays the style asked for ("--qaplaycharge"), and ends
# it once the play is over. On a busy machine the program gets less of a processor than it asks
# for and paints fewer frames, so the share reads low: there, run it as
# `nice -n -15 tools/measure/play.sh`. Prints figures; asserts nothing.
#   tools/measure/play.sh [OPTIONS] [RUNS]      (after scripts/build; default 3 runs)
#     --style STYLE   comet (the default) or singularity
#     --screen WxH    the X screen's size in pixels (default 1920x1080)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/measure/settled_settings.sh"
build="${KESTRIN_BUILD_DIR:-$top/build}"
style=comet screen=1920x1080 runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --style) style=$2; shift ;;
    --screen) screen=$2; shift ;;
    [0-9]*) runs=$1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
source "$top/tests/session_starters.sh"
for tool in Xvfb xcompmgr xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 2; }
done

scratch=$(mktemp -d)
remove_at_end+=("$scratch")
start_x_server "${screen}x24"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER
start_grouped xcompmgr >"$scratch/xcompmgr.log" 2>&1 </dev/null
for _ in $(seq 100); do
  xdotool search --name '^xcompmgr$' >/dev/null 2>&1 && break
  sleep 0.1
done

# Nanoseconds on a processor of every thread of process $1 so far (threads that ended are gone:
# sampled often, a thread that ends between samples loses under a sample's worth).
processor_ns() {
  awk '{ sum += $1 } END { printf "%.0f", sum }' /proc/"$1"/task/*/schedstat 2>/dev/null || echo 0
}

echo "play: --qaplaycharge $style on a ${screen} screen, $runs runs"
shares=()
for run in $(seq "$runs"); do
  home="$scratch/home-$run"
  mkdir -p "$home"/{config/Brightwell,data,state,cache,runtime,tmp}
  chmod 700 "$home/runtime"
  settled_settings "$home/config/Brightwell/app.brightwell.json"
  log="$home/kestrin.log"
  env -u KESTRIN_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" LC_ALL=C.UTF-8 TZ=UTC \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
    QT_LOGGING_RULES="app.brightwell.charge*.info=true;app.brightwell.charge.frames.debug=true" \
    "$build/kestrin" --qaplaycharge "$style" >"$log" 2>&1 &
  pid=$!
  # Samples every 50 ms: the time, the processor time, and whether the play has begun or ended.
  begun="" ended=""
  for _ in $(seq 600); do
    [ -d "/proc/$pid" ] || break
    stamp=$(date +%s%N) ns=$(processor_ns "$pid")
    if [ -z "$begun" ] && grep -q "charge animation side" "$log"; then begun="$stamp $ns"; fi
    if [ -n "$begun" ] && grep -q "charge animation $style: [0-9]* frames" "$log"; then ended="$stamp $ns"; break; fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$begun" ] || [ -z "$ended" ]; then
    echo "run $run: the play did not begin and end"; tail -5 "$log"; continue
  fi
  share=$(awk -v a="$begun" -v b="$ended" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%.2f", (y[2] - x[2]) / (y[1] - x[1]) }')
  shares+=("$share")
  finish=$(sed -n "s/.*charge animation $style: \([0-9]*\) frames in \([0-9.]*\) s.*/\1 frames in \2 s/p" "$log" | tail -1)
  frames=$(sed -n 's/.*charge animation frames at \(.*\)/\1/p' "$log" | tail -1)
  echo "run $run: $share of a core; $finish; ${frames:-no frame line}"
done
[ "${#shares[@]}" -gt 0 ] || exit 1
printf '%s\n' "${shares[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "core share over a play: median %.2f (lowest %.2f, highest %.2f)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
