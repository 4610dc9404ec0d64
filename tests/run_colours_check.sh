#!/usr/bin/env bash
# The colour check passes on this checkout, and fails, naming file and line, on a tiny tree whose
# views write colours of their own; the palette, a style table, Qt::transparent and a named colour
# at another opacity pass.
set -uo pipefail
check=$1 source=$2
"$check" "$source" || { echo "colours-check fails on the checkout"; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ui" "$tree/tabs" "$tree/tools/render" "$tree/tests/tabs"
printf 'inline const QColor white = grey(1.0);\ninline const QColor accent = srgb255(0, 122, 255);\n' >"$tree/ui/palette.h"
printf 'inline const DynamicColor track{grey(0.0, 0.1), grey(1.0, 0.08)};\n' >"$tree/ui/control_colors.h"
cat >"$tree/tabs/card.cpp" <<'CPP'
void paint(QPainter& painter) {
    image.fill(Qt::transparent);
    painter.setPen(withOpacity(Palette::white, 0.5));
    painter.setBrush(QColor(54, 217, 125));
    painter.setPen(Qt::white);
    const QColor mixed = QColor::fromRgbF(from.redF(), to.greenF(), 0.5f);  // worked out, not chosen
}
const QColor kLocalInk = Palette::white;
QColor veil(double opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }
CPP
printf 'const QString kBlue = "#2e6fd0";\nQColor wash() { return grey(0.12); }\nfill(mockRgb(27, 29, 34));\n' \
  >"$tree/tools/render/scene.cpp"
printf 'EXPECT_EQ(tint, QColor(255, 0, 0));\n' >"$tree/tests/tabs/card_test.cpp"

out=$("$check" "$tree" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "wanted exit 1 on a colour outside the palette, got $status"; echo "$out"; exit 1; }
for want in "tabs/card.cpp:4:" "tabs/card.cpp:5:" "tabs/card.cpp:8:" "tabs/card.cpp:9:" \
            "tools/render/scene.cpp:1:" "tools/render/scene.cpp:2:" "tools/render/scene.cpp:3:"; do
  grep -qF "$want" <<<"$out" || { echo "missing report for $want"; echo "$out"; exit 1; }
done
for unwanted in "tabs/card.cpp:2:" "tabs/card.cpp:3:" "tabs/card.cpp:6:" "ui/palette.h:" "ui/control_colors.h:" "tests/"; do
  if grep -qF "$unwanted" <<<"$out"; then echo "reported $unwanted, which chooses no colour"; echo "$out"; exit 1; fi
done
echo "colours-check: passes on the checkout, fails on a colour written outside the palette"
