# Sourced by every script that starts an X server, a private bus or another process that must not
# outlive it (the tests' scripts and tools/measure/). Each such process starts in a process group
# of its own (start_grouped), and when the script ends, fails or is stopped every group is ended,
# with whatever its processes started meanwhile: a server, a window manager or a service the bus
# activated never outlives the script, nor holds the pipes CTest reads the script's output from.
#   start_grouped COMMAND…        COMMAND in the background in a group of its own ($! is its pid)
#   run_grouped COMMAND…          the same in the foreground: waits for it and returns its status
#   start_x_server WxHxD          Xvfb on a display it picks itself; exports DISPLAY
#   start_window_manager          openbox on that display, once it has taken the screen over
#   start_private_bus [SERVICE…]  a session bus that can start only the service files named
#   end_session_groups [FIRST]    ends the groups started (from the FIRST-th on) before the end
# Folders named in remove_at_end go once every group has ended.
session_folder=$(mktemp -d)
session_groups=()
remove_at_end=()

start_grouped() {
  # A job of a script is never a process group leader, so setsid makes the new group in place and
  # $! is the command's own pid (and its group's id).
  setsid "$@" &
  session_groups+=($!)
}

run_grouped() {
  start_grouped "$@"
  wait "$!"
}

# Ends the groups started so far, or those from the FIRST-th on (counted from 0, as
# ${#session_groups[@]} counted before they started): SIGTERM, up to five seconds for them to go,
# then SIGKILL.
end_session_groups() {
  local first=${1:-0} group alive
  local groups=("${session_groups[@]:$first}")
  [ ${#groups[@]} -gt 0 ] || return 0
  for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
  for _ in $(seq 50); do
    alive=0
    for group in "${groups[@]}"; do kill -0 -- "-$group" 2>/dev/null && alive=1; done
    [ "$alive" -eq 1 ] || break
    sleep 0.1
  done
  for group in "${groups[@]}"; do kill -KILL -- "-$group" 2>/dev/null || true; done
  wait "${groups[@]}" 2>/dev/null || true
  session_groups=("${session_groups[@]:0:$first}")
}

end_session() {
  end_session_groups
  rm -rf "$session_folder" "${remove_at_end[@]}"
}
trap end_session EXIT
# A script stopped by a signal ends its groups too (the EXIT trap runs only on an exit).
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Exits 77 (skipped) unless every tool named is installed.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# An X server of the script's own at the screen size WxHxD. The server takes the first free
# display number itself (-displayfd), so two scripts started together never share or race for
# one; -noreset keeps it up when its last client leaves. Exports DISPLAY, unsets WAYLAND_DISPLAY;
# exits 77 (skipped) when the server does not start.
start_x_server() {
  local file="$session_folder/xvfb.display" server
  unset WAYLAND_DISPLAY
  start_grouped Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset \
    3>"$file" >"$session_folder/xvfb.log" 2>&1 </dev/null
  server=$!
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$file" ]; then
    export DISPLAY=":$(tr -dc 0-9 <"$file")"
    for _ in $(seq 50); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      sleep 0.1
    done
  fi
  echo "skipped: Xvfb did not start"
  sed 's/^/xvfb: /' "$session_folder/xvfb.log"
  exit 77
}

# The openbox window manager on DISPLAY, once it has taken the screen over (it then publishes its
# desktop count): a window shown before that loses the focus to it. Exits 1 when it never does.
start_window_manager() {
  local log="$session_folder/openbox.log" wm
  start_grouped openbox --sm-disable >"$log" 2>&1 </dev/null
  wm=$!
  for _ in $(seq 300); do
    xdotool get_num_desktops >/dev/null 2>&1 && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  xdotool get_num_desktops >/dev/null 2>&1 && return 0
  echo "the window manager did not start"
  sed 's/^/openbox: /' "$log"
  exit 1
}

# A private session bus, exported as DBUS_SESSION_BUS_ADDRESS. Its configuration is the tests'
# own: it lists one service folder, holding copies of the service files named (say Xfce's settings
# store for its panel), and none of the machine's or the user's, so a desktop service installed
# here (a settings portal, say) is never started on it. What it starts goes with its group.
start_private_bus() {
  local bus
  bus=$(mktemp -d "$session_folder/bus.XXXXXX")
  mkdir "$bus/services"
  [ $# -eq 0 ] || cp "$@" "$bus/services/"
  cat >"$bus/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$bus/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  # Its output, and that of every service it starts, goes to a log, never to the script's caller.
  start_grouped dbus-daemon --config-file="$bus/bus.conf" --nofork --print-address=3 \
    3>"$bus/address" >"$bus/log" 2>&1 </dev/null
  local daemon=$!
  for _ in $(seq 100); do
    grep -q . "$bus/address" 2>/dev/null && break
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.05
  done
  grep -q . "$bus/address" 2>/dev/null || { echo "the private bus did not start"; cat "$bus/log"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus/address")
}
