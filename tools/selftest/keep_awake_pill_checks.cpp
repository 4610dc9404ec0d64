/*
 * Renders the keep awake control off screen and measures its selection pill from the pixels. For
 * each appearance and selection, one column of the image is scanned from the middle row outwards
 * until the brightness jumps, which gives the pill's top and bottom. The test then compares the
 * pill's height with the image's and the upper gap with the lower. The scan relies on the column
 * lying inside the pill and away from the title.
 */
#include "platform/render.h"
#include "tabs/keep_awake_segmented_control.h"
#include "tools/selftest/pill_measure.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "ui/palette.h"
#include "ui/view_appearance.h"

#include <QVBoxLayout>

#include <cmath>

namespace PillMeasure {

// The weights add up to 1, so black gives 0 and white 1. Positions outside the image count as
// black.
double luminance(const QImage& image, int column, int row) {
    if (!image.valid(column, row)) return 0;
    const QColor color = image.pixelColor(column, row).toRgb();
    if (!color.isValid()) return 0;
    return 0.3 * color.redF() + 0.59 * color.greenF() + 0.11 * color.blueF();
}

Span measure(const QImage& image, int column) {
    Span span;
    span.height = image.height();
    const int middle = span.height / 2;
    // Neighbouring rows are compared by absolute difference, so a light pill on a dark well and
    // the reverse both work, while a gradient with small steps is not taken for an edge.
    const auto jumps = [&](int row, int outer) {
        return std::abs(luminance(image, column, row) - luminance(image, column, outer)) >= kEdgeStep;
    };
    // Until an edge is found the span reaches the image's border. With 64 rows and a pill on rows
    // 8 to 55, the scan starts at 32 and stops at 8, because row 7 differs.
    span.top = 0;
    for (int row = middle; row >= 1; --row) {
        if (jumps(row, row - 1)) {
            span.top = row;
            break;
        }
    }
    span.bottom = span.height - 1;
    for (int row = middle; row <= span.height - 2; ++row) {
        if (jumps(row, row + 1)) {
            span.bottom = row;
            break;
        }
    }
    return span;
}

}  // namespace PillMeasure

namespace SelfTest {

namespace {

constexpr double kControlWidth = 340;
constexpr double kScale = 2;
constexpr double kLeastPillShare = 0.75;
constexpr int kMostGapDifference = 2;

struct Selection {
    const char* name;
    OptionalAwakeMode mode;
    int column;  // inside the pill, clear of the title, at twice the scale
};
// The columns are pixels in an image 680 wide (340 points at scale 2), so a change of width, scale
// or title length calls for new ones.
const Selection kSelections[] = {
    {"off", std::nullopt, 22},
    {"screen", AwakeMode::screen, 244},
    {"lid", AwakeMode::lidClosed, 467},
};

// The control 340 points wide over the appearance's backdrop, at twice the scale.
QImage renderControl(OptionalAwakeMode mode, bool dark) {
    QWidget frame;
    const Appearance appearance = dark ? Appearance::Dark : Appearance::Light;
    ViewAppearance::set(&frame, appearance);
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Palette::selfTestBackdrop.resolve(appearance));
    frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&frame);
    // Without margins the control covers the whole image, so the measured gaps are its own.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new KeepAwakeSegmentedControl(mode);
    control->onSelect = [](OptionalAwakeMode) {};
    // The layout hands the control to the frame as its parent, so both are freed with the frame.
    layout->addWidget(control);
    frame.resize(static_cast<int>(kControlWidth), control->sizeHint().height());
    return renderToImage(&frame, kScale);
}

}  // namespace

// The selection pill fills its well with even gaps above and below, for every selection in both
// appearances.
void testKeepAwakePillRender() {
    for (const auto& [appearanceName, dark] : {std::pair{"light", false}, std::pair{"dark", true}}) {
        for (const Selection& selection : kSelections) {
            const QString label = QString::fromLatin1(appearanceName) + " " + selection.name;
            const QImage image = renderControl(selection.mode, dark);
            if (image.isNull()) {
                check("keep awake pill renders (" + label + ")", false);
                continue;
            }
            const PillMeasure::Span span = PillMeasure::measure(image, selection.column);
            // In 64 rows the pill needs at least 48; gaps of 7 and 9 still pass, 6 and 9 do not.
            const bool fills = span.pill() >= kLeastPillShare * span.height &&
                               std::abs(span.upperGap() - span.lowerGap()) <= kMostGapDifference;
            check("keep awake pill fills its well (" + label + ")", fills,
                  QString::asprintf("pill %d of %d px, gaps %d / %d", span.pill(), span.height,
                                    span.upperGap(), span.lowerGap()));
        }
    }
}

}  // namespace SelfTest
