#!/usr/bin/env bash
# Runs the promotional set on the simulated laptop in a fresh home and checks its lines, its
# pictures and their sizes, and that it leaves nothing behind: no settings suite, nothing in the
# temporary folder, the user's settings and records as they were, and whatever the output folder
# held before (scratch-looking files included) neither read nor changed.
#   run_promo_assets.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../fresh_home.sh"
fail() { echo "promo assets check: $*" >&2; exit 1; }
size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
run() { in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" -uiTestingRenderPromoAssets "$@" 2>/dev/null; }
s=$scratch

# The user's own settings and records, which the set may read but never change.
mkdir -p "$s/config/Brightwell" "$s/data/Brightwell"
cat > "$s/config/Brightwell/app.brightwell.json" <<'JSON'
{"values": {"batteryDetailsExpanded": true, "mbMetrics": ["percentage"], "tempUnit": "celsius"}}
JSON
echo '[]' > "$s/data/Brightwell/history.json"
echo '[]' > "$s/data/Brightwell/heatlog.json"
fingerprint() { (cd "$s" && find config data -type f -print0 | sort -z | xargs -0 sha256sum; find config data | sort); }
before=$(fingerprint)

# A folder holding what an earlier run of the old layout (or the user) left: a history with 40
# more days, a heat event, a sleep record and a kept file. None of it is read, changed or removed.
mkdir -p "$s/out/_scratch"
echo keep > "$s/out/_scratch/keep"
python3 - "$s/out" <<'PY'
import json, sys, time
now = time.time() - 978307200
days = [{"date": now - (60 - k) * 86400, "healthPercent": 95, "cycleCount": 200 + k, "maxCapacitymAh": 8300}
        for k in range(40)]
json.dump(days, open(sys.argv[1] + "/_scratch-history.json", "w"))
json.dump([{"id": "6F1B9C58-2A0F-4C47-9D3E-1A2B3C4D5E6F", "start": now - 7200, "peakTempC": 47.5,
            "charging": False, "topProcess": "Stray"}], open(sys.argv[1] + "/_scratch-heat.json", "w"))
json.dump([], open(sys.argv[1] + "/_scratch-sleep.json", "w"))
PY
stray() { (cd "$s/out" && sha256sum _scratch/keep _scratch-history.json _scratch-heat.json _scratch-sleep.json); }
kept=$(stray)

names="menubar panel-collapsed panel-expanded awake-off awake-screen awake-lid tab-history tab-insights tab-power"
check_run() {  # check_run FOLDER : runs the set into FOLDER and checks its lines and pictures
  local folder=$1 output status
  output=$(run "$folder"); status=$?
  [ "$status" -eq 0 ] || fail "exited $status: $output"
  mapfile -t lines <<<"$output"
  [ "${#lines[@]}" -eq 10 ] || fail "${#lines[@]} lines, not ten: $output"
  local i=0 name line w h pw ph
  for name in $names; do
    line=${lines[$i]}; i=$((i + 1))
    [[ "$line" =~ ^$name:\ ([0-9]+)x([0-9]+)\ pt\ @4x\ -\>\ ([0-9]+)x([0-9]+)\ px$ ]] || fail "line $i: $line"
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} pw=${BASH_REMATCH[3]} ph=${BASH_REMATCH[4]}
    [ "$(size "$folder/$name.png")" = "$pw $ph" ] || fail "$name.png is $(size "$folder/$name.png"), its line says $pw x $ph"
    [ $((w * 4)) -le "$pw" ] && [ "$pw" -lt $((w * 4 + 4)) ] && [ $((h * 4)) -le "$ph" ] && [ "$ph" -lt $((h * 4 + 4)) ] ||
      fail "$name: $w x $h points is not $pw x $ph pixels at scale 4"
    if [ "$name" != menubar ]; then
      [ "$w" = 456 ] && [ "$pw" = 1824 ] || fail "$name: a framed panel is 456 points (1824 pixels) wide: $line"
    fi
  done
  [ "${lines[9]}" = "wrote app-icon (1024.0, 1024.0)" ] || fail "last line: ${lines[9]}"
  [ "$(size "$folder/app-icon.png")" = "1024 1024" ] || fail "app-icon.png is $(size "$folder/app-icon.png")"
  [ "$(cd "$folder" && ls -1 ./*.png | wc -l)" = 10 ] || fail "not exactly ten pictures: $(ls "$folder")"
}

# Into a folder that does not exist yet, with its parents.
check_run "$s/new/promo"
[ "$(ls -A "$s/new/promo" | sort | tr '\n' ' ')" = "app-icon.png awake-lid.png awake-off.png awake-screen.png menubar.png panel-collapsed.png panel-expanded.png tab-history.png tab-insights.png tab-power.png " ] ||
  fail "the folder holds more than the pictures: $(ls -A "$s/new/promo")"
# The details follow the stored choice, which is open: the collapsed panel is the expanded one.
cmp -s "$s/new/promo/panel-collapsed.png" "$s/new/promo/panel-expanded.png" ||
  fail "panel-collapsed does not follow the stored open details"
# The stay-awake pictures differ from one another.
! cmp -s "$s/new/promo/awake-off.png" "$s/new/promo/awake-screen.png" || fail "awake-screen shows nothing awake"
! cmp -s "$s/new/promo/awake-off.png" "$s/new/promo/awake-lid.png" || fail "awake-lid shows nothing awake"

# Into the folder with stray scratch files: they change nothing in the pictures and stay as they were.
# The charts' day lines sit where midnight falls between readings dated from the moment of the
# run, so runs some time apart draw them a fraction of a pixel apart, and a line can step to the
# next pixel (a loaded machine takes a minute for a run). So the clean picture to compare with
# comes from a twin run, in a home of its own with the same settings, started together with the run
# into the stray folder. Anything the stray files could change (days, figures, the curve) shows.
twin=$s/twin
mkdir -p "$twin"/{state,cache,runtime,tmp}
chmod 700 "$twin/runtime"
cp -a "$s/config" "$s/data" "$twin"/
twin_and_stray_runs() {
  rm -rf "$twin/promo"
  scratch=$twin run "$twin/promo" >/dev/null &
  local twin_pid=$!
  check_run "$s/out"
  wait "$twin_pid" || fail "the twin run into an empty folder failed"
}
same_picture() {
  if [ -n "${KESTRIN_PNG_COMPARE:-}" ]; then "$KESTRIN_PNG_COMPARE" "$1" "$2" 4 2>/dev/null; else cmp -s "$1" "$2"; fi
}
twin_and_stray_runs
[ "$(stray)" = "$kept" ] || fail "the files the output folder held were changed or removed"
for name in tab-history tab-insights; do
  # Two runs started together can still fall on either side of a pixel step (or of midnight):
  # then both are run together once more.
  same_picture "$s/out/$name.png" "$twin/promo/$name.png" ||
    { twin_and_stray_runs && same_picture "$s/out/$name.png" "$twin/promo/$name.png"; } ||
    fail "$name differs with stray scratch files in the output folder"
done

[ ! -e "$s/config/Brightwell/bwl.promo.render.json" ] || fail "the suite bwl.promo.render was left"
[ "$(fingerprint)" = "$before" ] || fail "the user's settings or records were changed"
[ -z "$(ls -A "$s/tmp")" ] || fail "the temporary folder holds $(ls -A "$s/tmp")"

# An output folder that cannot be made: the first picture's write fails, and nothing is left.
touch "$s/file"
output=$(run "$s/file/promo"); status=$?
[ "$status" -eq 1 ] || fail "under a regular file: exit $status"
[[ "$output" =~ ^write\ FAILED\ menubar:\ .+$ ]] && [ "$(wc -l <<<"$output")" = 1 ] || fail "under a regular file: $output"
[ -z "$(ls -A "$s/tmp")" ] || fail "a failed run left $(ls -A "$s/tmp") in the temporary folder"
[ "$(fingerprint)" = "$before" ] || fail "a failed run changed the user's settings or records"

[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$s"/new/promo/*.png "$KESTRIN_KEEP_RENDERS"/
echo "promo assets: ok"
