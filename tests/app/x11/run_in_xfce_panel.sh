#!/usr/bin/env bash
# Runs a test program in a small Xfce session of its own: Xvfb on a display of its choosing, the
# openbox window manager, a private session bus and Xfce's panel with its Status Tray (from the
# fixture's xfconf channel), in a scratch home. Exits 77 (skipped) when a tool is missing or the panel's
# tray does not come up.
#   run_in_xfce_panel.sh FIXTURE-CHANNEL PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../window_manager_wait.sh"
channel=$1; shift
for tool in Xvfb openbox xfce4-panel dbus-run-session gdbus xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
mkdir -p "$scratch"/{config,data,state,cache,runtime}/ "$scratch/config/xfce4/xfconf/xfce-perchannel-xml"
chmod 700 "$scratch/runtime"
cp "$channel" "$scratch/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  XDG_CURRENT_DESKTOP=XFCE KESTRIN_XFCE_SCRATCH="$scratch"
unset WAYLAND_DISPLAY SESSION_MANAGER

# Xvfb picks a free display itself and writes its number once it accepts clients, so two of these
# started together never race for one display.
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
display=":$(head -n1 "$scratch/display" 2>/dev/null)"
[ "$display" != ":" ] || { echo "skipped: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 77; }
for _ in $(seq 50); do
  DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "skipped: Xvfb did not start"; exit 77; }
DISPLAY="$display" openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm=$!
DISPLAY="$display" wait_for_window_manager "$wm" "$scratch/openbox.log"

export DISPLAY="$display" QT_QPA_PLATFORM=xcb
# The panel in the background of the bus session; the program runs once the tray's watcher is up.
dbus-run-session -- bash -c '
  xfce4-panel >"$KESTRIN_XFCE_SCRATCH/panel.log" 2>&1 &
  panel=$!
  for _ in $(seq 100); do
    gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
       >/dev/null 2>&1; then
    echo "skipped: the panel'"'"'s Status Tray did not come up"; sed "s/^/panel: /" "$KESTRIN_XFCE_SCRATCH/panel.log"
    kill $panel; exit 77
  fi
  "$@"; status=$?
  kill $panel 2>/dev/null; wait $panel 2>/dev/null
  exit $status
' bash "$@"
