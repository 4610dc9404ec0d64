#!/usr/bin/env bash
# Runs "-uiTestingRenderFilmAssets" on the simulated laptop in a fresh home and checks its lines,
# its fourteen pictures and their sizes, that the output folder receives nothing but them, that
# nothing of the run stays in the settings or the temporary folder, and its failures.
#   run_film_assets.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../fresh_home.sh"
px() { python3 "$here/png_pixels.py" "$@"; }
fail() { echo "film assets check: $*" >&2; exit 1; }

# The user's own settings: the AirPods switch off, no remembered devices.
settings="$scratch/config/Brightwell/app.brightwell.json"
mkdir -p "$(dirname "$settings")"
cat > "$settings" <<'JSON'
{"values": {"devicesAirPodsNearby": false, "tempUnit": "celsius"}}
JSON
original=$(sha256sum < "$settings")
run() { in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" -uiTestingRenderFilmAssets "$@" 2>/dev/null; }
# Nothing of a run stays: the settings file as it was and alone in its folder, the temporary
# folder empty.
after_run() {
  [ "$(sha256sum < "$settings")" = "$original" ] || fail "$1: the user's settings changed"
  [ "$(find "$scratch/config" -type f)" = "$settings" ] || fail "$1: left $(find "$scratch/config" -type f)"
  [ -z "$(ls -A "$scratch/tmp")" ] || fail "$1: left $(ls -A "$scratch/tmp") in the temporary folder"
}

frames="mac-discharging mac-charging mac-lid devices power alert-card pill-14 pill-13 pill-12 pill-charging
pill-airpods widget-medium widget-small"
expected_lines() {
  for name in $frames; do
    case $name in
      mac-* | devices | power) echo "$name: 400x[0-9]+ pt @4x" ;;
      widget-medium) echo "$name: 364x170 pt @4x" ;;
      widget-small) echo "$name: 170x170 pt @4x" ;;
      *) echo "$name: [0-9]+x[0-9]+ pt @4x" ;;
    esac
  done
  echo "app-icon: 1024"
}
# check_run OUT LINES : the lines in order, and exactly the fourteen pictures, each four pixels a
# point of its line (the icon 1024 square), beside what the folder held before.
check_run() {
  local out=$1 lines=$2 want got name w h
  mapfile -t want < <(expected_lines)
  mapfile -t got <<<"$lines"
  [ "${#got[@]}" = 14 ] || fail "$((${#got[@]})) lines: $lines"
  for i in "${!want[@]}"; do
    [[ "${got[$i]}" =~ ^${want[$i]}$ ]] || fail "line $((i + 1)) is '${got[$i]}', not '${want[$i]}'"
  done
  [ "$(cd "$out" && ls -A | grep -v '^_scratch$' | sort)" = "$(printf '%s.png\n' $frames app-icon | sort)" ] ||
    fail "the folder holds $(ls -A "$out" | tr '\n' ' ')"
  for i in $(seq 0 12); do
    name=${got[$i]%%:*}
    read -r w h < <(sed -E 's/.*: ([0-9]+)x([0-9]+) pt.*/\1 \2/' <<<"${got[$i]}")
    [ "$(px "$out/$name.png" size)" = "$((w * 4)) $((h * 4))" ] ||
      fail "$name is $(px "$out/$name.png" size) px for ${w}x$h pt"
    [ "$(px "$out/$name.png" alpha 0 0)" = 0 ] || fail "$name is not transparent at its corner"
  done
  [ "$(px "$out/app-icon.png" size)" = "1024 1024" ] || fail "the icon is $(px "$out/app-icon.png" size)"
}

# A folder that does not exist, under one that does not either; a "_scratch" of the user's
# beside it. "--light" changes nothing: the set is always dark.
out="$scratch/renders/film"
mkdir -p "$out/_scratch" && echo mine > "$out/_scratch/keep"
lines=$(run "$out" --light) || fail "the run exited $?"
check_run "$out" "$lines"
after_run "the run"
[ "$(cat "$out/_scratch/keep")" = mine ] || fail "the user's _scratch/keep is gone"
read -r r g b < <(px "$out/mac-discharging.png" pixel 1400 700)
[ "$r" -lt 100 ] || fail "the Mac tab's card is not dark ($r $g $b)"
collapsed=$(px "$out/mac-discharging.png" size | cut -d' ' -f2)

# The film shows its demonstration battery on any machine: one without a battery draws the same
# pictures.
mkdir -p "$scratch/empty-sysfs"
in_fresh_home env KESTRIN_SYSFS_ROOT="$scratch/empty-sysfs" "$exe" -uiTestingRenderFilmAssets "$scratch/nobattery" \
  >/dev/null 2>&1 || fail "the run without a battery exited $?"
for picture in "$out"/*.png; do
  cmp -s "$picture" "$scratch/nobattery/${picture##*/}" || fail "without a battery ${picture##*/} differs"
done
after_run "the run without a battery"

# The battery details follow the user's stored choice; a second run replaces every picture.
cat > "$settings" <<'JSON'
{"values": {"devicesAirPodsNearby": false, "batteryDetailsExpanded": true}}
JSON
original=$(sha256sum < "$settings")
lines=$(run "$out") || fail "the second run exited $?"
check_run "$out" "$lines"
after_run "the second run"
expanded=$(px "$out/mac-discharging.png" size | cut -d' ' -f2)
[ $((expanded - collapsed)) -ge 200 ] || fail "expanded details add only $((expanded - collapsed)) px"

# A picture that cannot be written ends the run there, keeping the pictures before it.
rm "$out/app-icon.png" && mkdir "$out/app-icon.png"
lines=$(run "$out"); status=$?
[ "$status" = 1 ] || fail "an unwritable icon: exit status $status"
[[ "$(tail -n 1 <<<"$lines")" =~ ^write\ FAILED\ app-icon:\ .+ ]] || fail "an unwritable icon: $(tail -n 1 <<<"$lines")"
[ "$(wc -l <<<"$lines")" = 14 ] || fail "an unwritable icon: $(wc -l <<<"$lines") lines"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "the failed run left $(ls -A "$scratch/tmp") in the temporary folder"

# An output folder that cannot be made: the first picture's write fails.
touch "$scratch/plain-file"
lines=$(run "$scratch/plain-file/film"); status=$?
[ "$status" = 1 ] || fail "a folder under a file: exit status $status"
[[ "$lines" =~ ^write\ FAILED\ mac-discharging:\ .+$ ]] || fail "a folder under a file: $lines"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "the failed run left $(ls -A "$scratch/tmp") in the temporary folder"
[ "$(sha256sum < "$settings")" = "$original" ] || fail "the failed run changed the user's settings"

[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$out"/*.png "$KESTRIN_KEEP_RENDERS"/
echo "film assets: ok"
