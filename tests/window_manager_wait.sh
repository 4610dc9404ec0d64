# Sourced by the X11 test scripts. wait_for_window_manager PID LOG waits until the window manager
# PID has taken the screen over of the display in DISPLAY (it then publishes its desktop count):
# windows shown before that lose the focus to it when it takes them over. Exits 1, with the window
# manager's LOG, when it never does.
wait_for_window_manager() {
  local wm=$1 log=$2 _
  for _ in $(seq 300); do
    xdotool get_num_desktops >/dev/null 2>&1 && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  xdotool get_num_desktops >/dev/null 2>&1 && return 0
  echo "the window manager did not start"; sed 's/^/openbox: /' "$log"; exit 1
}
