# Sourced by the X11 script tests after fresh_home.sh: the starters of session_starters.sh (every
# process a script starts goes in a group of its own and ends with the script; its scratch home
# goes too) and the helpers the scripts share: start_xvfb (an X server at 1512 × 982 that every Qt
# program the script starts, its helpers too, draws on even when the caller's environment says
# offscreen), start_xcompmgr, fail (counts failures), now, seconds_since, seconds_between,
# between, overlaps, switch_wait, stop_program and the window helpers below.
source "$(dirname "${BASH_SOURCE[0]}")/session_starters.sh"
remove_at_end+=("$scratch")

start_xvfb() {
  start_x_server 1512x982x24
  export QT_QPA_PLATFORM=xcb
}

# The xcompmgr compositing manager on the display start_xvfb opened, once it has made the window
# that owns the compositing manager selection (a program started before that sees no compositor).
start_xcompmgr() {
  start_grouped xcompmgr >"$scratch/xcompmgr.log" 2>&1
  for _ in $(seq 100); do
    xdotool search --name '^xcompmgr$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "xcompmgr did not start"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
seconds_since() { seconds_between "$1" "$(now)"; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }
# How long the last wait of test switch $1 lasted by the program's own clock, from the lines it
# writes when the wait begins and ends ("[test] starprompt wait begins 1797500000.123") into log
# $2; empty when either line is missing. A slow start comes before the wait and does not count.
switch_wait() {
  awk -v name="$1" '$1 == "[test]" && $2 == name && $3 == "wait" { at[$4] = $5 }
    END { if (("begins" in at) && ("ends" in at)) printf "%.2f", at["ends"] - at["begins"] }' "$2"
}
# Whether a time known only to lie between $1 and $2 may lie between $3 and $4.
overlaps() { awk -v lo="$1" -v hi="$2" -v min="$3" -v max="$4" 'BEGIN { exit !(hi >= min && lo <= max) }'; }

# The program a script's launch started is $program.
stop_program() { kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; }

# The id of the viewable top-level window whose role is $1, once mapped (waits up to $2 seconds).
viewable_window_with_role() {
  local deadline=$(( $(date +%s) + $2 )) pass previous
  previous=$(now)
  while [ "$(date +%s)" -le "$deadline" ]; do
    pass=$(now)
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
      xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"$1\"" || continue
      if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then
        # It was not yet viewable when the pass before looked at it: it showed after that pass began.
        printf '%s\n' "$previous" >"$scratch/window.shown-after"
        printf '%d\n' "$id"
        return 0
      fi
    done
    previous=$pass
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
# Waits until window $1 no longer exists at all (up to $2 seconds); last_alive is then the moment
# of the last question that still found it (left as it was when the first found it gone).
wait_destroyed() {
  local deadline=$(( $(date +%s) + $2 )) asked
  while [ "$(date +%s)" -le "$deadline" ]; do
    asked=$(now)
    xwininfo -id "$1" >/dev/null 2>&1 || return 0
    last_alive=$asked  # the window still stood when this question was asked
    sleep 0.05
  done
  return 1
}
