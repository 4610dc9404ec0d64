#!/usr/bin/env bash
# Runs the menu-bar, Insights, icon, widget, onboarding and star-prompt render modes on the simulated
# laptop in a fresh home and checks their lines,
# files and exit statuses.   run_renders.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
source "$(dirname "$0")/fresh_home.sh"
run() {
  in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$exe" "$@" 2>/dev/null
}
fail() { echo "render check: $*" >&2; exit 1; }
png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1 is no PNG"; }

for state in "" battery plugged charging; do
  out="$scratch/menubar-${state:-live}.png"
  line=$(run --rendermenubar "$out" $state) || fail "--rendermenubar $state exited $?"
  [[ "$line" =~ ^rendered\ menubar\ \([0-9.]+,\ [0-9.]+\)\ \[icon=gauge\ metrics=\[\"percentage\"\]\ smart=false\]\ -\>\ "$out"$ ]] ||
    fail "unexpected line: $line"
  png "$out"
done

out="$scratch/glyphs.png"
line=$(run --renderinsideglyph "$out") || fail "--renderinsideglyph exited $?"
[ "$line" = "rendered inside glyph sheet (413.0, 48.0) -> $out" ] || fail "unexpected line: $line"
png "$out"

# The width and height of a PNG in pixels, from its header.
png_size() { echo "$(( 0x$(od -An -tx1 -j16 -N4 "$1" | tr -d ' \n') ))x$(( 0x$(od -An -tx1 -j20 -N4 "$1" | tr -d ' \n') ))"; }

for variant in wornheld worn --light ""; do
  out="$scratch/insights${variant}.png"
  line=$(run --renderinsights "$out" $variant) || fail "--renderinsights $variant exited $?"
  [[ "$line" =~ ^rendered\ insights\ \(400\.0,\ [0-9.]+\)\ -\>\ "$out"$ ]] || fail "unexpected line: $line"
  png "$out"
  [[ "$(png_size "$out")" =~ ^800x ]] || fail "$out is $(png_size "$out")"
done

# The first pixel of a PNG of 8-bit channels as "r,g,b": whatever its row's filter, the first
# pixel of the first row is stored as it is.
first_pixel() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
row = zlib.decompress(idat)
print(",".join(str(b) for b in row[1:4]))
PY
}

# The Devices tab with every demonstration device; the demo watch ends the wait at once, and the
# user's settings keep neither the listening switch nor the readings.
for light in "" --light; do
  out="$scratch/devices${light:-dark}.png"
  started=$SECONDS
  line=$(run --renderdevices "$out" --nearby --iphones --watch --waitdevices $light) || fail "--renderdevices $light exited $?"
  [ $((SECONDS - started)) -lt 30 ] || fail "--waitdevices waited for the demo watch"
  [[ "$line" =~ ^rendered\ devices\ \(400\.0,\ [0-9.]+\)\ -\>\ "$out"$ ]] || fail "unexpected line: $line"
  png "$out"
  [[ "$(png_size "$out")" =~ ^800x ]] || fail "$out is $(png_size "$out")"
  corner=$(first_pixel "$out")
  [ "$corner" = "$([ -n "$light" ] && echo 238,239,243 || echo 28,28,28)" ] || fail "$out starts with $corner"
done
if grep -rqE 'devicesAirPodsNearby|devicesLastReadings' "$scratch/config" 2>/dev/null; then
  fail "the devices render wrote the user's settings"
fi

for style in "" graphite ring eclipse macbook premium Premium; do
  out="$scratch/icon-${style:-none}.png"
  line=$(run --rendericon "$out" $style) || fail "--rendericon $style exited $?"
  [ "$line" = "rendered icon (1024.0, 1024.0) -> $out" ] || fail "unexpected line: $line"
  [ "$(png_size "$out")" = 2048x2048 ] || fail "$out is $(png_size "$out")"
done
cmp -s "$scratch/icon-Premium.png" "$scratch/icon-graphite.png" || fail "\"Premium\" is not graphite"

out="$scratch/widget.png"
line=$(run --renderwidget "$out") || fail "--renderwidget exited $?"
[ "$line" = "rendered widget (600.0, 970.0) -> $out" ] || fail "unexpected line: $line"
[ "$(png_size "$out")" = 1200x1940 ] || fail "$out is $(png_size "$out")"
out="$scratch/web widget.png"
line=$(run --renderwidget "$out" --web) || fail "--renderwidget --web exited $?"
[ "$line" = "rendered web widget (444.0, 438.0) -> $out" ] || fail "unexpected line: $line"
[ "$(png_size "$out")" = 1332x1314 ] || fail "$out is $(png_size "$out")"

# The onboarding's beats: a step that is no whole number draws step 0.
for step in 0 1 2 3 4 7 abc; do
  out="$scratch/onboarding-$step.png"
  line=$(run --renderonboarding "$out" "$step") || fail "--renderonboarding $step exited $?"
  shown=$step
  [ "$step" = abc ] && shown=0
  [ "$line" = "rendered onboarding beat $shown -> $out" ] || fail "unexpected line: $line"
  [ "$(png_size "$out")" = 1520x1120 ] || fail "$out is $(png_size "$out")"
done
cmp -s "$scratch/onboarding-abc.png" "$scratch/onboarding-0.png" || fail "step \"abc\" is not step 0"

# The star prompt: 880 pixels wide and opaque (colour type 2, RGB without alpha).
out="$scratch/star-prompt.png"
line=$(run --renderstarprompt "$out") || fail "--renderstarprompt exited $?"
[[ "$line" =~ ^rendered\ star\ prompt\ \(440\.0,\ [0-9]+\.[0-9]+\)\ -\>\ "$out"$ ]] || fail "unexpected line: $line"
[[ "$(png_size "$out")" =~ ^880x ]] || fail "$out is $(png_size "$out")"
[ "$(od -An -tu1 -j25 -N1 "$out" | tr -d ' ')" = 2 ] || fail "$out is not opaque"

# A file that cannot be written is a failure the caller sees.
for mode in "--renderonboarding|fail" "--renderstarprompt|star prompt render failed"; do
  switch=${mode%%|*}
  expected=${mode#*|}
  line=$(run "$switch" "$scratch/missing/out.png" 1)
  status=$?
  [ "$status" -eq 1 ] || fail "$switch into a missing folder exited $status"
  [ "$line" = "$expected" ] || fail "unexpected line: $line"
done

line=$(run --renderinsideglyph "$scratch/missing/glyphs.png")
status=$?
[ "$status" -eq 1 ] || fail "unwritable file exited $status"
[ "$line" = "inside glyph render failed" ] || fail "unexpected line: $line"
# The tab renders work on scratch copies of the user's records; none may stay behind.
for mode in --renderhistory --renderinsights --renderapps --renderpower; do
  run "$mode" "$scratch/tab.png" >/dev/null || fail "$mode exited $?"
done
left=$(find "$scratch/tmp" -maxdepth 1 -name 'brightwell-render-*')
[ -z "$left" ] || fail "scratch folders left behind: $left"
echo "renders: ok"
