#!/usr/bin/env bash
# Runs the single-picture render modes of the Apps and Power tabs, the island and its alerts, the
# mock-ups and the glow stills on the simulated laptop in a fresh home, and checks their lines,
# their pictures' sizes and opacity, and that the user's settings and records are left exactly as
# they were.   run_single_renders.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../fresh_home.sh"
px() { python3 "$here/png_pixels.py" "$@"; }
fail() { echo "single render check: $*" >&2; exit 1; }

# The user's own settings and records, which no render may change.
mkdir -p "$scratch/config/Brightwell" "$scratch/data/Brightwell"
cat > "$scratch/config/Brightwell/app.brightwell.json" <<'JSON'
{"values": {"alertEnabled": true, "alertChargeTarget": 85, "alertLowThreshold": 25, "tempUnit": "celsius"}}
JSON
echo '[]' > "$scratch/data/Brightwell/history.json"
echo '[]' > "$scratch/data/Brightwell/heatlog.json"
fingerprint() { (cd "$scratch" && find config data -type f -print0 | sort -z | xargs -0 sha256sum; find config data | sort); }
before=$(fingerprint)

run() { in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" "$@" 2>/dev/null; }
# expect LINE SIZE WORDS… : runs the words, checks the printed line, status 0 and the pixel size.
expect() {
  local want=$1 size=$2; shift 2
  local line out
  line=$(run "$@") || fail "$* exited $?"
  [[ "$line" =~ ^$want$ ]] || fail "$*: unexpected line: $line"
  out=${line##* -> }
  [[ "$(px "$out" size)" =~ ^$size$ ]] || fail "$*: the picture is $(px "$out" size), not $size"
  [ "$(fingerprint)" = "$before" ] || fail "$* changed the user's settings or records"
}
near() {  # near "R G B" R G B : each channel within 2
  read -r r g b <<<"$1"
  [ $((r - $2)) -le 2 ] && [ $(($2 - r)) -le 2 ] && [ $((g - $3)) -le 2 ] && [ $(($3 - g)) -le 2 ] &&
    [ $((b - $4)) -le 2 ] && [ $(($4 - b)) -le 2 ]
}
s=$scratch

# The tabs: 400 points wide at scale 2, dark unless "--light" is on the command line.
for tab in apps power; do
  expect "rendered $tab \(400\.0, [0-9.]+\) -> $s/$tab.png" "800 [0-9]+" --render$tab "$s/$tab.png"
  near "$(px "$s/$tab.png" pixel 2 2)" 28 28 28 || fail "$tab: dark corner is $(px "$s/$tab.png" pixel 2 2)"
  expect "rendered $tab \(400\.0, [0-9.]+\) -> $s/$tab-light.png" "800 [0-9]+" --render$tab "$s/$tab-light.png" --light
  near "$(px "$s/$tab-light.png" pixel 2 2)" 238 239 243 || fail "$tab: light corner is $(px "$s/$tab-light.png" pixel 2 2)"
done
# The energy card's demonstration users, whatever this machine runs.
[ "$(px "$s/apps.png" amberrun 700 | awk '{print ($2 - $1 >= 4)}')" = 1 ] || fail "apps: no energy bars"

# A picture that cannot be written is the command's failure.
for tab in apps power; do
  line=$(run --render$tab "$s/missing/$tab.png"); status=$?
  [ "$status" -eq 1 ] && [ "$line" = "$tab render failed" ] || fail "--render$tab into a missing folder: $status $line"
done

# The island scene and the card on its gradient: opaque, always the same size.
expect "rendered alert-pill\(card-hover\) \(480\.0, 250\.0\) -> $s/pill.png" "1440 750" --renderalertpill "$s/pill.png" card-hover
# The first switch present with its words wins, its variant taken verbatim; the later one writes nothing.
expect "rendered alert-pill\(--renderalert\) \(480\.0, 250\.0\) -> $s/p2.png" "1440 750" \
  --renderalertpill "$s/p2.png" --renderalert "$s/a2.png" heat
[ ! -e "$s/a2.png" ] || fail "the later switch wrote its picture"
expect "rendered alert\(heat\) \(460\.0, 200\.0\) -> $s/alert.png" "920 400" --renderalert "$s/alert.png" heat
for picture in pill alert; do
  [ "$(px "$s/$picture.png" alpha 0 0)" = 255 ] || fail "$picture is not opaque"
done
# The pill and the card alone: transparent around their shapes, at scale 3.
expect "rendered sticky\(critical:5:3\) \([0-9.]+, [0-9.]+\) -> $s/sticky.png" "[0-9]+ [0-9]+" \
  --renderstickyasset "$s/sticky.png" critical:5:3
expect "rendered sticky\(card:abc\) \([0-9.]+, [0-9.]+\) -> $s/sticky-card.png" "[0-9]+ [0-9]+" \
  --renderstickyasset "$s/sticky-card.png" card:abc
expect "rendered alert-card\(heat\) \([0-9.]+, [0-9.]+\) -> $s/card.png" "[0-9]+ [0-9]+" --renderalertcard "$s/card.png" heat
for picture in sticky sticky-card card; do
  [ "$(px "$s/$picture.png" alpha 0 0)" = 0 ] || fail "$picture is not transparent at its corner"
  read -r w h < <(px "$s/$picture.png" size)
  [ $((w % 3)) = 0 ] && [ $((h % 3)) = 0 ] || fail "$picture is $w x $h, not three pixels a point"
done

# The mock-ups: the words echoed as given, only the lower-case ones choosing panel B, light and charging.
expect "rendered mockup b/light/charging \(400\.0, [0-9.]+\) -> $s/m.png" "800 [0-9]+" --rendermockup "$s/m.png" b light charging
near "$(px "$s/m.png" pixel 2 2)" 238 239 243 || fail "light mock-up page is $(px "$s/m.png" pixel 2 2)"
expect "rendered mockup B/Dark \(400\.0, [0-9.]+\) -> $s/m2.png" "800 [0-9]+" --rendermockup "$s/m2.png" B Dark Charging
near "$(px "$s/m2.png" pixel 2 2)" 28 28 28 || fail "dark mock-up page is $(px "$s/m2.png" pixel 2 2)"
# The same light panel discharging is drawn differently (no "/charging", other samples).
expect "rendered mockup b/light \(400\.0, [0-9.]+\) -> $s/m3.png" "800 [0-9]+" --rendermockup "$s/m3.png" b light
! cmp -s "$s/m.png" "$s/m3.png" || fail "the charging word changed nothing"

# The glow stills: 1000 × 650 points at scale 2 whatever the words, t written in its shortest form.
expect "rendered landing\(0\.4\) \(1000\.0, 650\.0\) -> $s/l.png" "2000 1300" --renderlanding "$s/l.png"
expect "rendered landing\(0\.4\) \(1000\.0, 650\.0\) -> $s/l2.png" "2000 1300" --renderlanding "$s/l2.png" abc
cmp -s "$s/l.png" "$s/l2.png" || fail "a t that is no number is not the default moment"
expect "rendered landing\(0\.75\) \(1000\.0, 650\.0\) -> $s/l3.png" "2000 1300" --renderlanding "$s/l3.png" 0.75
expect "rendered chargeglow \(1000\.0, 650\.0\) -> $s/c.png" "2000 1300" --renderchargeglow "$s/c.png" 0.3 9 1 1
near "$(px "$s/c.png" pixel 1000 650)" 228 228 228 || fail "the gradient is $(px "$s/c.png" pixel 1000 650) at the middle"
expect "rendered chargeglow \(1000\.0, 650\.0\) -> $s/c2.png" "2000 1300" --renderchargeglow "$s/c2.png" 0.3 5 1 true
[ "$(px "$s/c2.png" pixel 1000 1299)" = "0 0 0" ] || fail "\"true\" is not the black background"
expect "rendered chargeglow \(1000\.0, 650\.0\) -> $s/c3.png" "2000 1300" --renderchargeglow "$s/c3.png" 0.3 -3
expect "rendered chargeglow \(1000\.0, 650\.0\) -> $s/c4.png" "2000 1300" --renderchargeglow "$s/c4.png" 0.3 0
cmp -s "$s/c3.png" "$s/c4.png" || fail "palette -3 is not the first palette"

# A picture that cannot be written is the command's failure.
while IFS='|' read -r expected words; do
  line=$(run $words); status=$?
  [ "$status" -eq 1 ] && [ "$line" = "$expected" ] || fail "$words: $status $line"
done <<LINES
pill render failed|--renderalertpill $s/missing/p.png low
sticky asset render failed|--renderstickyasset $s/missing/s.png low
alert-card render failed|--renderalertcard $s/missing/c.png heat
alert render failed|--renderalert $s/missing/a.png heat
mockup render failed|--rendermockup $s/missing/m.png a dark
landing render failed|--renderlanding $s/missing/l.png
chargeglow render failed|--renderchargeglow $s/missing/c.png
LINES

[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$s"/*.png "$KESTRIN_KEEP_RENDERS"/
echo "single renders: ok"
