#!/usr/bin/env bash
# Runs a test program in a small Xfce session of its own: Xvfb on a display of its choosing, the
# openbox window manager, a private session bus and Xfce's panel with its Status Tray (from the
# fixture's xfconf channel), in a scratch home. Exits 77 (skipped) when a tool is missing or the panel's
# tray does not come up.
#   run_in_xfce_panel.sh FIXTURE-CHANNEL PROGRAM [ARGUMENT…]
set -uo pipefail
source "$(dirname "$0")/../../session_starters.sh"
channel=$1; shift
require_tools Xvfb openbox xfce4-panel dbus-daemon gdbus xdotool
xfconf=/usr/share/dbus-1/services/org.xfce.Xfconf.service
[ -f "$xfconf" ] || { echo "skipped: Xfce's settings store (xfconf) is not installed"; exit 77; }

scratch=$(mktemp -d)
mkdir -p "$scratch"/{config,data,state,cache,runtime}/ "$scratch/config/xfce4/xfconf/xfce-perchannel-xml"
chmod 700 "$scratch/runtime"
cp "$channel" "$scratch/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  XDG_CURRENT_DESKTOP=XFCE KESTRIN_XFCE_SCRATCH="$scratch"
unset WAYLAND_DISPLAY SESSION_MANAGER

remove_at_end+=("$scratch")
start_x_server 1024x600x24
start_window_manager
# The bus starts the panel's settings store when the panel asks for it, and nothing of the machine's
# else; the panel in the background, the program once the tray's watcher is up.
start_private_bus "$xfconf"
export QT_QPA_PLATFORM=xcb
start_grouped xfce4-panel >"$scratch/panel.log" 2>&1
for _ in $(seq 100); do
  gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    >/dev/null 2>&1 && break
  sleep 0.1
done
if ! gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
     >/dev/null 2>&1; then
  echo "skipped: the panel's Status Tray did not come up"; sed "s/^/panel: /" "$scratch/panel.log"
  exit 77
fi
run_grouped "$@"
