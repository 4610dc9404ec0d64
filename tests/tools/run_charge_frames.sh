#!/usr/bin/env bash
# Runs "--renderchargeframes" and the self-test's charge animation without a renderer on the
# simulated laptop in a fresh home, and checks files, lines and exit statuses.
#   run_charge_frames.sh KESTRIN FIXTURE
set -uo pipefail
exe=$1 fixture=$2
source "$(dirname "$0")/../fresh_home.sh"
run() {
  in_fresh_home env KESTRIN_PLATFORM="sim:$fixture" "$@" 2>"$scratch/err.txt"
}
fail() { echo "charge frames check: $*" >&2; exit 1; }
count() { find "$1" -name "$2" 2>/dev/null | wc -l; }
d="$scratch/out"

# The singularity by default: 30 frames at 1728 × 1117 with their raw twins.
line=$(run "$exe" --renderchargeframes "$d/s" singularity) || fail "singularity exited $?"
[ "$line" = "wrote 30 frames to $d/s" ] || fail "unexpected line: $line"
[ -f "$d/s/f000_0.00.png" ] && [ -f "$d/s/f029_7.25.png" ] || fail "singularity frames misnamed: $(ls "$d/s" | head -3)"
[ "$(count "$d/s" '*.png')" -eq 30 ] && [ "$(count "$d/s" '*.rgba')" -eq 30 ] || fail "not 30 frames and twins"
for raw in "$d/s"/*.rgba; do
  [ "$(stat -c %s "$raw")" -eq $((1728 * 1117 * 4)) ] || fail "$raw has $(stat -c %s "$raw") bytes"
done
[ "$(head -c 8 "$d/s/f010_2.50.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG"

# Two runs give the same bytes.
run "$exe" --renderchargeframes "$d/s2" singularity >/dev/null || fail "second run exited $?"
for raw in "$d/s"/*.rgba; do cmp -s "$raw" "$d/s2/$(basename "$raw")" || fail "$(basename "$raw") differs between runs"; done

# The comet at 30 frames a second: numbered PNGs only.
line=$(run "$exe" --renderchargeframes "$d/c" comet notch 432 279 --fps 30) || fail "comet exited $?"
[ "$line" = "wrote 232 frames to $d/c" ] || fail "unexpected line: $line"
[ -f "$d/c/f0000.png" ] && [ -f "$d/c/f0231.png" ] && [ ! -e "$d/c/f0232.png" ] || fail "comet frames misnamed"
[ "$(count "$d/c" '*.rgba')" -eq 0 ] || fail "raw twins written with --fps"

# Unusable arguments: status 2, nothing written.
run "$exe" --renderchargeframes "$d/x" sparkle >"$scratch/line.txt"
status=$?
[ "$status" -eq 2 ] || fail "unknown style exited $status"
[ ! -e "$d/x" ] && [ ! -s "$scratch/line.txt" ] || fail "unknown style wrote something"

# Nothing to draw: status 1, a reason, no success line.
for args in "singularity notch 0 0" "singularity"; do
  renderer=cpu
  [ "$args" = singularity ] && renderer=none
  line=$(KESTRIN_CHARGE_RENDERER=$renderer run "$exe" --renderchargeframes "$d/n" $args)
  status=$?
  [ "$status" -eq 1 ] || fail "'$args' with renderer $renderer exited $status"
  [ -z "$line" ] || fail "'$args' printed: $line"
  [ -s "$scratch/err.txt" ] || fail "'$args' gave no reason"
done

# With the renderer every charge animation check passes; without one exactly the two frame checks
# fail.
run "$exe" --selftest >"$scratch/selftest.txt"
anim=$(grep -c '^\[PASS\] anim: ' "$scratch/selftest.txt")
[ "$anim" -eq 33 ] || fail "$anim charge animation checks passed, wanted 33"
[ "$(grep -c '^\[FAIL\] anim: ' "$scratch/selftest.txt")" -eq 0 ] || fail "charge animation checks failed"
KESTRIN_CHARGE_RENDERER=none run "$exe" --selftest >"$scratch/selftest.txt"
status=$?
[ "$status" -eq 1 ] || fail "self-test without a renderer exited $status"
fails=$(grep '^\[FAIL\] ' "$scratch/selftest.txt" | sed 's/  — .*//' | sort)
want=$(printf '%s\n' "[FAIL] anim: GPU frame rendered" "[FAIL] anim: comet GPU frame rendered" | sort)
[ "$fails" = "$want" ] || fail "unexpected failures: $fails"
anim=$(grep -c '^\[\(PASS\|FAIL\)\] anim: ' "$scratch/selftest.txt")
[ "$anim" -eq 27 ] || fail "$anim charge animation checks without a renderer, wanted 27"
echo "charge frames: ok"
