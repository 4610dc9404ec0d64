#!/usr/bin/env bash
# Measures how long the program takes to end: from SIGTERM (or from the Quit entry of the status
# item's menu, clicked through the menu's bus interface) to the end of the process, over several
# runs. Each run starts the program in a scratch home where onboarding is done, waits for its
# status item to register, opens the panel once (--testpanel) and lets it settle before asking it
# to quit. Prints figures; asserts nothing.
#   tools/measure/quit.sh [OPTIONS] [RUNS]      (after scripts/build; default 5 runs)
#     --xfce          under Xvfb with openbox and Xfce's panel as the status-area host (else the
#                     stand-in host, drawing offscreen)
#     --sysfs DIR     this machine's backends on the sysfs tree DIR (tests/fixtures/sysfs/...),
#                     the phone library loaded as a user's machine loads it (else the simulated
#                     laptop)
#     --phones        the phone library subscribed to device events, as while the usbmux daemon
#                     runs (here a stand-in daemon without devices); with --sysfs only
#     --system-bus    a system bus of the run's own (without one the program finds none)
#     --stores KIND   year: a year of stores (tools/measure/year_of_stores.py); prune: the same on
#                     the day the timeline is pruned; empty (the default): none
#     --menu          quit through the menu's Quit entry (else SIGTERM)
#     --settle S      seconds from the registration to the quit (default 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/measure/settled_settings.sh"
source "$top/tests/session_starters.sh"
build="${KESTRIN_BUILD_DIR:-$top/build}"
systembus=0 xfce=0 sysfs="" phones=0 stores=empty menu=0 settle=5 runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --xfce) xfce=1 ;;
    --sysfs) sysfs=$(cd "$2" && pwd); shift ;;
    --phones) phones=1 ;;
    --stores) stores=$2; shift ;;
    --menu) menu=1 ;;
    --system-bus) systembus=1 ;;
    --settle) settle=$2; shift ;;
    [0-9]*) runs=$1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
for tool in dbus-daemon gdbus python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 2; }
done
if [ "$xfce" = 1 ]; then
  for tool in Xvfb openbox xfce4-panel xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is needed for --xfce"; exit 2; }
  done
fi

scratch=$(mktemp -d)
remove_at_end+=("$scratch")

# The run's session bus starts only Xfce's settings store (for its panel), nothing of the machine's.
bus_services=()
if [ "$xfce" = 1 ]; then
  start_x_server 1512x982x24
  start_window_manager
  export QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=XFCE
  bus_services=(/usr/share/dbus-1/services/org.xfce.Xfconf.service)
else
  export QT_QPA_PLATFORM=offscreen
  unset DISPLAY
fi
unset WAYLAND_DISPLAY SESSION_MANAGER

# One run's home: settings of a user past onboarding, the stores asked for, the laptop.
prepare_home() {
  local home=$1
  rm -rf "$home"
  mkdir -p "$home"/{config/Brightwell,config/xfce4/xfconf/xfce-perchannel-xml,data,state,cache,runtime,tmp}
  chmod 700 "$home/runtime"
  settled_settings "$home/config/Brightwell/app.brightwell.json"
  cp "$top/tests/fixtures/xfce_panel/xfce4-panel.xml" "$home/config/xfce4/xfconf/xfce-perchannel-xml/"
  cp -r "$top/tests/fixtures/platform/macbook" "$home/laptop"
  case "$stores" in
    year) python3 "$top/tools/measure/year_of_stores.py" "$home/data/Brightwell" ;;
    prune) python3 "$top/tools/measure/year_of_stores.py" "$home/data/Brightwell" --prune-due ;;
    empty) ;;
    *) echo "unknown stores $stores" >&2; exit 2 ;;
  esac
}

# The menu's Quit entry of the item the host knows, as a command that clicks it: its id from the
# menu's layout.
quit_click_command() {
  local item service layout id
  item=$(gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
    grep -o "org.kde.StatusNotifierItem-$1-[0-9]*" | head -n1)
  service=${item%%/*}
  layout=$(gdbus call --session --dest "$service" --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')
  id=$(python3 -c '
import re, sys
match = re.search(r"\((\d+), \{[^}]*.label.: <.Quit.>", sys.stdin.read())
print(match.group(1) if match else "")' <<<"$layout")
  [ -n "$id" ] || { echo "no Quit entry in the menu" >&2; return 1; }
  echo "gdbus call --session --dest $service --object-path /MenuBar --method com.canonical.dbusmenu.Event $id clicked <0> 0"
}

# Asks process $1 to quit (SIGTERM, or the command $2 when given) and prints the milliseconds
# until it ended: the process's descriptor turns readable the moment it ends.
time_quit() {
  python3 - "$@" <<'PY'
import os, select, signal, subprocess, sys, time
pid = int(sys.argv[1])
handle = os.pidfd_open(pid)
asked = time.monotonic()
if len(sys.argv) > 2:
    subprocess.Popen(sys.argv[2].split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
else:
    os.kill(pid, signal.SIGTERM)
select.select([handle], [], [], 30)
print("%d" % round((time.monotonic() - asked) * 1000))
PY
}

# One run, inside its own session bus: the host, the program, the quit; prints the milliseconds.
one_run() {
  local home=$1
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" LC_ALL=C.UTF-8 TZ=UTC
  if [ -n "$sysfs" ]; then
    unset KESTRIN_PLATFORM
    export KESTRIN_SYSFS_ROOT="$sysfs"
    if [ "$phones" = 1 ]; then
      python3 "$top/tools/measure/usbmux_stand_in.py" "$home/runtime/usbmuxd" 2>"$home/usbmuxd.log" &
      for _ in $(seq 50); do
        [ -S "$home/runtime/usbmuxd" ] && break
        sleep 0.05
      done
      export USBMUXD_SOCKET_ADDRESS="UNIX:$home/runtime/usbmuxd"
    fi
  else
    export KESTRIN_PLATFORM="sim:$home/laptop"
  fi
  local program
  if [ "$xfce" = 1 ]; then
    xfce4-panel >"$home/panel.log" 2>&1 &
    local panel=$!
    for _ in $(seq 100); do
      gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        >/dev/null 2>&1 && break
      sleep 0.1
    done
    "$build/kestrin" --testpanel >"$home/out.log" 2>&1 &
    program=$!
  else
    "$build/fake_tray_host" "$build/kestrin" --testpanel 2>"$home/out.log" &
    local host=$!
    for _ in $(seq 100); do
      program=$(pgrep -P "$host" -x kestrin || true)
      [ -n "$program" ] && break
      sleep 0.05
    done
  fi
  for _ in $(seq 200); do
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
      --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems \
      2>/dev/null | grep -q "StatusNotifierItem-$program-" && break
    sleep 0.05
  done
  sleep "$settle"
  local threads
  threads=$(ls "/proc/$program/task" | wc -l)
  local click="" took
  if [ "$menu" = 1 ]; then
    click=$(quit_click_command "$program") || { kill "$program"; return 1; }
  fi
  took=$(time_quit "$program" ${click:+"$click"})
  echo "$took ms ($threads threads)"
  [ -n "${panel:-}" ] && kill "$panel" 2>/dev/null
  jobs -p | xargs -r kill 2>/dev/null
  wait 2>/dev/null || true
}

echo "quit: ${sysfs:+sysfs $(basename "$sysfs"), }host $([ "$xfce" = 1 ] && echo xfce4-panel || echo stand-in)," \
  "stores $stores, phones $phones, by $([ "$menu" = 1 ] && echo "the menu's Quit" || echo SIGTERM)"
times=()
for run in $(seq "$runs"); do
  home="$scratch/run$run"
  prepare_home "$home"
  # Each run on buses of its own, ended with what they started once the run is over; a system bus
  # (with nothing on it but what the run starts) only when asked for.
  first=${#session_groups[@]}
  unset DBUS_SYSTEM_BUS_ADDRESS
  if [ "$systembus" = 1 ]; then
    start_private_bus
    export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
  fi
  start_private_bus "${bus_services[@]}"
  line=$( (set +e; one_run "$home") 2>/dev/null | tail -n1)
  end_session_groups "$first"
  echo "run $run: $line"
  times+=("${line%% ms*}")
  ls "$home/data/Brightwell" 2>/dev/null | grep -q corrupt && echo "  a store was set aside as damaged"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms, least %d ms, most %d ms\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
