#!/usr/bin/env bash
# Runs "-uiTestingRenderWebShots" on the simulated laptop in a fresh home, at screen scale and with
# "--press", and checks its lines, its pictures, and that nothing but the pictures is left behind:
# no settings suite, no temporary files, no demo device in the user's settings, the user's settings
# file unchanged and a "_scratch" folder the user keeps in the output folder untouched. Then an
# output folder that cannot be made.   run_web_shots.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../fresh_home.sh"
px() { python3 "$here/png_pixels.py" "$@"; }
fail() { echo "web shots check: $*" >&2; exit 1; }
# "W H TYPE" from the PNG's header (TYPE 2: RGB, opaque; 6: RGBA), without decoding the pixels.
header() { local b; b=($(od -An -tu1 -j16 -N10 "$1"));
  echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7])) "${b[9]}"; }

config="$scratch/config/Brightwell"
mkdir -p "$config" "$scratch/data/Brightwell"
cat > "$config/app.brightwell.json" <<'JSON'
{"values": {"alertLowThreshold": 25, "tempUnit": "celsius"}}
JSON
echo '[]' > "$scratch/data/Brightwell/history.json"
# What an earlier, failed run left in the set's suite.
echo '{"values": {"alertLowThreshold": 5}}' > "$config/bwl.web.render.json"
fingerprint() { (cd "$scratch" && sha256sum config/Brightwell/app.brightwell.json &&
  find data -type f -print0 | sort -z | xargs -0 sha256sum; find data | sort); }
before=$(fingerprint)

# The output folder holds a folder of the user's that happens to be named "_scratch".
out="$scratch/site/shots"
mkdir -p "$out/_scratch"
echo "the user's own" > "$out/_scratch/keep"

names="mac mac-lid apps devices devices-held history insights insights-worn power widget"
shots() {  # shots PANEL-SIZE [WORDS…] : runs the set into $out and checks lines, files and leftovers
  local size=$1; shift
  local lines status expected="" name
  lines=$(in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" -uiTestingRenderWebShots "$out" "$@" 2>/dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "$* exited $status: $lines"
  for name in $names; do
    [ "$name" = widget ] && expected+="widget: 1332x1314"$'\n' || expected+="$name: $size"$'\n'
  done
  [ "$lines"$'\n' = "$expected" ] || fail "$*: the lines are"$'\n'"$lines"
  # Panels are opaque, the widget sheet is not.
  for name in $names; do
    [ "$(header "$out/$name.png")" = "$([ "$name" = widget ] && echo "1332 1314 6" || echo "${size/x/ } 2")" ] ||
      fail "$name.png is $(header "$out/$name.png")"
  done
  [ "$(cd "$out" && find . -mindepth 1 | sort | tr '\n' ' ')" = \
    "./_scratch ./_scratch/keep ./apps.png ./devices-held.png ./devices.png ./history.png ./insights-worn.png ./insights.png ./mac-lid.png ./mac.png ./power.png ./widget.png " ] ||
    fail "$*: the folder holds $(cd "$out" && find . -mindepth 1 | sort | tr '\n' ' ')"
  [ "$(cat "$out/_scratch/keep")" = "the user's own" ] || fail "$*: the user's _scratch/keep changed"
  [ ! -e "$config/bwl.web.render.json" ] || fail "$*: the suite is left: $(cat "$config/bwl.web.render.json")"
  [ -z "$(ls -A "$scratch/tmp")" ] || fail "$*: the temporary folder holds $(ls -A "$scratch/tmp")"
  ! grep -rqE 'devicesLastReadings|devicesAirPodsNearby' "$config" || fail "$*: a demo device reached the settings"
  [ "$(fingerprint)" = "$before" ] || fail "$* changed the user's settings or records"
}

shots 800x1328
# The panel's dark background; the widget sheet transparent around its cards (the margin, the gap
# between the small cards) and opaque inside them.
[ "$(px "$out/mac.png" pixel 2 2)" = "29 29 31" ] || fail "panel corner is $(px "$out/mac.png" pixel 2 2)"
for point in "60 60" "666 900"; do
  [ "$(px "$out/widget.png" alpha $point)" = 0 ] || fail "widget sheet at $point is not transparent"
done
[ "$(px "$out/widget.png" alpha 600 360)" = 255 ] || fail "the medium widget card is not opaque"
[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$out"/*.png "$KESTRIN_KEEP_RENDERS"/

# The demo battery on any machine: one without a battery draws the same Mac, Insights and Power
# panels (the History panel's charge timeline follows the clock, so it is left out).
mkdir -p "$scratch/empty-sysfs"
in_fresh_home env KESTRIN_SYSFS_ROOT="$scratch/empty-sysfs" "$exe" -uiTestingRenderWebShots "$scratch/nobattery" \
  >/dev/null 2>&1 || fail "the run without a battery exited $?"
for name in mac mac-lid insights insights-worn power; do
  cmp -s "$out/$name.png" "$scratch/nobattery/$name.png" || fail "without a battery $name.png differs"
done

# Again into the same folder, for print: every file is replaced at four times the panels' size.
shots 1600x2656 --press

# An output folder that cannot be made: the first picture fails, nothing is left in the temporary
# folder, and the set's suite stays for the next run to empty.
touch "$scratch/blocker"
lines=$(in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" -uiTestingRenderWebShots "$scratch/blocker/shots" 2>/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "under a regular file: exited $status"
[[ "$lines" =~ ^write\ FAILED\ mac:\ .+$ ]] || fail "under a regular file: the lines are"$'\n'"$lines"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "after the failure the temporary folder holds $(ls -A "$scratch/tmp")"
[ "$(fingerprint)" = "$before" ] || fail "the failed run changed the user's settings or records"

echo "web shots: ok"
