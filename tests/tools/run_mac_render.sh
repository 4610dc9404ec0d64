#!/usr/bin/env bash
# Runs "--rendermac" on the simulated laptop (and on a machine without a battery) in a fresh home
# and checks its lines, its pictures' pixels, and that the user's settings file and data folder
# are left exactly as they were.   run_mac_render.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../fresh_home.sh"
px() { python3 "$here/png_pixels.py" "$@"; }
fail() { echo "mac render check: $*" >&2; exit 1; }

# The user's own settings and records, which no render may change.
mkdir -p "$scratch/config/Brightwell" "$scratch/data/Brightwell" "$scratch/empty-sysfs"
settings="$scratch/config/Brightwell/app.brightwell.json"
cat > "$settings" <<'JSON'
{"values": {"wideAwakeArmed": true, "wideAwakeThermalC": 41, "tempUnit": "celsius"}}
JSON
echo '[]' > "$scratch/data/Brightwell/history.json"
fingerprint() { (cd "$scratch" && find config/Brightwell/app.brightwell.json data -type f -print0 | sort -z |
  xargs -0 sha256sum; find data | sort); }
before=$(fingerprint)

render() {  # render NAME WORDS… : prints the line, checks it and the width
  local name=$1; shift
  local out="$scratch/$name.png" line
  line=$(in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" --rendermac "$out" "$@" 2>/dev/null) ||
    fail "--rendermac $* exited $?"
  [[ "$line" =~ ^rendered\ \(400\.0,\ [0-9.]+\)\ -\>\ "$out"$ ]] || fail "unexpected line: $line"
  [ "$(px "$out" size | cut -d' ' -f1)" = 800 ] || fail "$name is not 800 px wide"
  [ "$(fingerprint)" = "$before" ] || fail "--rendermac $* changed the user's settings or records"
  echo "$line"
}
hero() {  # hero NAME COLOUR : the hero is the longest run of COLOUR in column 700, 80 px or more
  read -r colour start end < <(px "$scratch/$1.png" herorun 700)
  [ "$colour" = "$2" ] && [ $((end - start + 1)) -ge 80 ] || fail "$1: hero run is $colour $start-$end, not $2"
  echo "$end"
}
near() {  # near "R G B" R G B : each channel within 2
  read -r r g b <<<"$1"
  [ $((r - $2)) -le 2 ] && [ $(($2 - r)) -le 2 ] && [ $((g - $3)) -le 2 ] && [ $(($3 - g)) -le 2 ] &&
    [ $((b - $4)) -le 2 ] && [ $(($4 - b)) -le 2 ]
}

render charging off 62:1 >/dev/null
hero charging green >/dev/null
render low off 10 >/dev/null
hero low red >/dev/null
plain=$(render plain off 62)
end=$(hero plain blue)
bright=$(px "$scratch/plain.png" mean $((end - 10)) 440 470)
rest=$(px "$scratch/plain.png" mean $((end - 10)) 520 560)
python3 -c "import sys; sys.exit(0 if $bright > $rest else 1)" || fail "the fill does not end near 488 ($bright / $rest)"
near "$(px "$scratch/plain.png" pixel 2 2)" 28 28 28 || fail "dark corner is $(px "$scratch/plain.png" pixel 2 2)"
render held off 62:hold >/dev/null
hero held blue >/dev/null
render amber off 15 >/dev/null
read -r start end < <(px "$scratch/amber.png" amberrun 700)
[ $((end - start + 1)) -ge 80 ] || fail "15 %: no amber hero ($start-$end)"
render light off 62 light >/dev/null
near "$(px "$scratch/light.png" pixel 2 2)" 238 239 243 || fail "light corner is $(px "$scratch/light.png" pixel 2 2)"
render lid lidclosed 62 >/dev/null
render screen screen 62 >/dev/null
render devices off 62 --devices --accessories >/dev/null

# A battery word the battery cannot show draws the live battery, as no word does.
live=$(render live off | sed 's/ -> .*//')
for word in 101 6x -3 ""; do
  [ "$(render "word$word" off "$word" | sed 's/ -> .*//')" = "$live" ] || fail "battery word '$word' is not the live battery"
done

# Expanded details make the picture taller.
collapsed=$(px "$scratch/plain.png" size | cut -d' ' -f2)
cat > "$settings" <<'JSON'
{"values": {"wideAwakeArmed": true, "batteryDetailsExpanded": true}}
JSON
before=$(fingerprint)
render expanded off 62 >/dev/null
expanded=$(px "$scratch/expanded.png" size | cut -d' ' -f2)
[ $((expanded - collapsed)) -ge 100 ] || fail "expanded details add only $((expanded - collapsed)) px"

# A machine without a battery: the no-battery layout, no hero.
out="$scratch/nobattery.png"
line=$(in_fresh_home env KESTRIN_SYSFS_ROOT="$scratch/empty-sysfs" "$exe" --rendermac "$out" off 2>/dev/null) ||
  fail "no battery: exited $?"
[[ "$line" =~ ^rendered\ \(400\.0, ]] || fail "no battery: unexpected line: $line"
read -r colour start end < <(px "$out" herorun 700)
[ "$colour" = none ] || [ $((end - start + 1)) -lt 80 ] || fail "no battery: a hero run $colour $start-$end"
[ "$(fingerprint)" = "$before" ] || fail "the no-battery render changed the user's settings or records"
# A battery word draws the demonstration battery there too.
out="$scratch/nobattery-demo.png"
in_fresh_home env KESTRIN_SYSFS_ROOT="$scratch/empty-sysfs" "$exe" --rendermac "$out" off 62 >/dev/null 2>&1 ||
  fail "no battery with a battery word: exited $?"
hero nobattery-demo blue >/dev/null

[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$scratch"/*.png "$KESTRIN_KEEP_RENDERS"/
echo "mac render: ok"
