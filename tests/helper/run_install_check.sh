#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the helper's part of it: the bundle holds
# the helper and its descriptor, whose "BundleProgram" is the helper; the user units name the
# installed helper and program; no ELF file lies under share/; `systemd-analyze verify` accepts the
# units (skipped, exit 77, where the tool is missing, after the other checks passed).
#   run_install_check.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install check: $*" >&2; exit 1; }

bundle="$prefix/libexec/kestrin"
units="$prefix/lib/systemd/user"
descriptor="$bundle/Library/LaunchDaemons/app.brightwell.helper.plist"
[ -f "$descriptor" ] || fail "no descriptor at $descriptor"
program=$(python3 - "$descriptor" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    d = plistlib.load(f, fmt=plistlib.FMT_XML)
assert d["Label"] == "app.brightwell.helper", d
assert d["MachServices"] == {"app.brightwell.helper": True}, d
print(d["BundleProgram"])
PY
) || fail "the descriptor's keys are wrong"
[ -x "$bundle/$program" ] && [ -f "$bundle/$program" ] || fail "BundleProgram $program is not an executable in $bundle"
[ "$(realpath "$bundle/$program")" = "$(realpath "$bundle/kestrin-helper")" ] || fail "BundleProgram is not the helper"

grep -qxF "ExecStart=$bundle/kestrin-helper" "$units/app.brightwell.helper.service" || fail "ExecStart is not the installed helper"
grep -qxF "Environment=KESTRIN_HELPER_CLIENT=$prefix/bin/kestrin" "$units/app.brightwell.helper.service" \
  || fail "the allowed client is not the installed program"
grep -qxF "ListenStream=%t/app.brightwell.helper" "$units/app.brightwell.helper.socket" || fail "ListenStream"
grep -qxF "SocketMode=0600" "$units/app.brightwell.helper.socket" || fail "SocketMode"
[ -x "$prefix/bin/kestrin" ] || fail "no installed program"

while IFS= read -r -d '' file; do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then fail "ELF file under share/: $file"; fi
done < <(find "$prefix/share" -type f -print0)

if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: systemd-analyze is missing (Debian package systemd)"
  exit 77
fi
# The user manager's verifier wants a runtime folder of its own.
mkdir -m 700 "$scratch/runtime"
output=$(XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze --user verify \
           "$units/app.brightwell.helper.socket" "$units/app.brightwell.helper.service" 2>&1) \
  || fail "systemd-analyze verify failed: $output"
if grep -F "app.brightwell.helper" <<<"$output"; then fail "systemd-analyze verify warned about the units"; fi
echo "install check: bundle, descriptor and units in order"
