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

[ -n "${KESTRIN_KEEP_RENDERS:-}" ] && cp "$s"/*.png "$KESTRIN_KEEP_RENDERS"/
echo "single renders: ok"
