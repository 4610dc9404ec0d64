#!/usr/bin/env bash
# The notes after an update on a real X server (Xvfb at 1512 × 982 with the openbox window manager,
# the Linux backend, a fresh home that has run 0.3.31 and was installed eight days ago, no session
# bus):
#   1. the first start of the new version opens its notes, 820 wide and centred, with the version
#      last seen unchanged; Return ("Got it") stores the running version and, the release having
#      no star banner, the star request follows (round 2); Escape closes it;
#   2. the next start opens neither;
#   3. after another version change, the window manager's close of the notes is their close: the
#      version is stored, and the star request (its round taken) stays away.
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo, xprop or python3 is missing.
#   run_whats_new_x11.sh KESTRIN
set -uo pipefail
kestrin=$1
source "$(dirname "$0")/../../fresh_home.sh"

source "$(dirname "$0")/../../xvfb_session.sh"
require_tools Xvfb openbox xdotool xwininfo xprop python3
start_xvfb
start_window_manager

settings="$scratch/config/Brightwell/app.brightwell.json"
mkdir -p "$(dirname "$settings")"
# A stored setting's value, as JSON ("" when absent).
setting() {
  python3 -c 'import json, sys
values = json.load(open(sys.argv[1])).get("values", {})
print(json.dumps(values[sys.argv[2]]["value"]) if sys.argv[2] in values else "")' "$settings" "$1" 2>/dev/null
}
# Stores a text setting ($2 empty: removes the key) while the program is not running.
store_text() {
  python3 -c 'import json, sys
path, key, value = sys.argv[1:4]
data = json.load(open(path))
values = data.setdefault("values", {})
if value: values[key] = {"kind": "text", "value": value}
else: values.pop(key, None)
json.dump(data, open(path, "w"))' "$settings" "$1" "$2"
}
wait_setting() {
  local deadline=$(( $(date +%s) + $3 ))
  while [ "$(date +%s)" -le "$deadline" ]; do
    [ "$(setting "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

installed=$(python3 -c 'import time; print(time.time() - 8 * 86400)')
printf '{"domain": "app.brightwell", "values": {"hasOnboarded": {"kind": "boolean", "value": true}, "lastWhatsNewVersion": {"kind": "text", "value": "0.3.31"}, "starPromptLastLaunchedVersion": {"kind": "text", "value": "0.3.31"}, "starPromptInstallDate": {"kind": "real", "value": %s}}}\n' \
  "$installed" >"$settings"

launch() {
  start_grouped env -u WAYLAND_DISPLAY -u KESTRIN_PLATFORM HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" "$kestrin" "$@" >>"$scratch/kestrin.log" 2>&1
  program=$!
}
press() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  xdotool key "$2"
}

# 1. The first start of 0.4.0 after 0.3.31.
launch
if notes=$(window_with_role brightwell-whats-new 30); then
  [ "$(info "$notes" Width)" = 820 ] || fail "the notes are $(info "$notes" Width) wide, not 820"
  x=$(info "$notes" "Absolute upper-left X")
  [ "$x" = 346 ] || fail "the notes' left edge is at $x, not 346 (centred)"
  [ "$(setting lastWhatsNewVersion)" = '"0.3.31"' ] || fail "the version was stored before the notes closed"
  [ "$(setting starPromptLastLaunchedVersion)" = '"0.4.0"' ] || fail "the launch was not recorded"
  window_with_role brightwell-star-prompt 0 >/dev/null && fail "the star request showed with the notes"
  press "$notes" Return
  wait_setting lastWhatsNewVersion '"0.4.0"' 10 || fail "Got it did not store the running version"
  wait_hidden "$notes" 10 || fail "Got it did not close the notes"
  if prompt=$(window_with_role brightwell-star-prompt 15); then
    [ "$(setting starPromptRound | tr -d '"')" = 2 ] || fail "the star request did not store round 2"
    press "$prompt" Escape
    wait_hidden "$prompt" 10 || fail "Escape did not close the star request"
  else
    fail "the star request did not follow the notes"
  fi
  kill -0 "$program" 2>/dev/null || fail "the program ended with its last window"
else
  fail "no notes at the first start after the update"
fi
stop_program

# 2. The next start of the same version: nothing. The launch is recorded once the launch windows
# have been decided, so its key (taken away first) says when to look.
store_text starPromptLastLaunchedVersion ""
launch
wait_setting starPromptLastLaunchedVersion '"0.4.0"' 30 || fail "the next start recorded no launch"
sleep 1
window_with_role brightwell-whats-new 0 >/dev/null && fail "the notes showed twice for one version"
window_with_role brightwell-star-prompt 0 >/dev/null && fail "the star request showed twice"
stop_program

# 3. Another update, its notes closed by the window manager (openbox's Alt+F4).
store_text lastWhatsNewVersion 0.3.31
launch
if notes=$(window_with_role brightwell-whats-new 30); then
  press "$notes" alt+F4
  wait_setting lastWhatsNewVersion '"0.4.0"' 10 || fail "the window manager's close did not store the version"
  wait_hidden "$notes" 10 || fail "the window manager's close left the notes on screen"
  sleep 1
  window_with_role brightwell-star-prompt 0 >/dev/null && fail "the star request showed in a taken round"
  kill -0 "$program" 2>/dev/null || fail "the program ended with its last window"
else
  fail "no notes after the second update"
fi
stop_program

if [ "$failures" -gt 0 ]; then
  sed 's/^/kestrin: /' "$scratch/kestrin.log" | tail -20
  exit 1
fi
echo "what's new on X11: ok"
