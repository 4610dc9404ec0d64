# Sourced by the X11 script tests after fresh_home.sh. start_xvfb FIRST LAST picks a free display
# number in that range (each test its own range, so tests run side by side), starts Xvfb at
# 1512 × 982 on it and exports DISPLAY and QT_QPA_PLATFORM=xcb (so every Qt program the script
# starts, its helpers too, draws there even when the caller's environment says offscreen); it exits 77 (skipped) when no display can be had. Every
# process added to pids, and the scratch home, go at exit. Also the helpers the scripts share:
# fail (counts failures), now, seconds_since, between, require_tools, start_openbox and the window
# helpers below.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Exits 77 (skipped) unless every tool named is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# The openbox window manager on the display start_xvfb opened.
start_openbox() {
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1  # openbox gives no sign of being ready
}

start_xvfb() {
  local n
  display=""
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "skipped: no free display"; exit 77; }
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  Xvfb "$display" -screen 0 1512x982x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "skipped: Xvfb did not start"; exit 77; }
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
seconds_since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.2f", a - b }'; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# The program a script's launch started is $program.
stop_program() { kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; }

# The id of the viewable top-level window whose role is $1, once mapped (waits up to $2 seconds).
viewable_window_with_role() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
      xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"$1\"" || continue
      xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && { printf '%d\n' "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}
# Under a window manager, which reparents top-level windows: the id of the viewable window of the
# program $program whose role is $1 (waits up to $2 seconds).
window_with_role() {
  local deadline=$(( $(date +%s) + $2 ))
  while :; do
    for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
      xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"$1\"" && { echo "$id"; return 0; }
    done
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
# Waits until window $1 is no longer viewable (up to $2 seconds).
wait_hidden() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    viewable "$1" || return 0
    sleep 0.05
  done
  return 1
}
# A field of xwininfo for window $1 ("Width", "Absolute upper-left X" …).
info() { xwininfo -id "$1" 2>/dev/null | sed -n "s/^ *$2: *//p"; }
# Waits until window $1 no longer exists at all (up to $2 seconds).
wait_destroyed() {
  local deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    xwininfo -id "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
