/*
 * Draws a row of equal segments with a pill behind the chosen one and keeps a checkable button on
 * each segment for presses, the keyboard and assistive tools. A press goes out through `onSelect`
 * and leaves the selection as it was; the owner answers with `setCurrent`, which stores the mode,
 * brings the buttons into line and sends the pill to its segment. Painting reads two values:
 * `current_` for colours and fonts, `pillPosition_` for where the pill stands. Painting and button
 * placement both take their rectangles from `layOut`, so what is drawn and what can be pressed
 * agree.
 */
#include "tabs/keep_awake_segmented_control.h"

#include "platform/localization.h"
#include "ui/blur_layer.h"
#include "ui/interface_font.h"
#include "ui/keyboard_button.h"
#include "ui/kept_text.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/spring_animation.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

using Metrics = KeepAwakeSegmentedControlMetrics;

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A stroke of `width` inside the rounded rectangle's edge.
QPainterPath insideStroke(const QRectF& rect, double radius, double width) {
    // A pen is centred on its path, so the path moves in by half the width: for a radius of 9 and
    // a width of 1 it is inset by 0.5 with a radius of 8.5, and the stroke's outer side lies on
    // the rectangle's edge.
    const double half = width / 2;
    return roundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half));
}

// Selected titles take the mode's ink; the others are secondary.
QColor titleColor(OptionalAwakeMode mode, bool selected, Appearance appearance) {
    if (!selected) return SystemColors::secondaryLabel.resolve(appearance);
    // Off holds no mode and so has no ink of its own. This test must also stay ahead of the
    // dereference below.
    if (!mode) return SystemColors::label.resolve(appearance);
    return *mode == AwakeMode::screen ? Palette::onGold : Palette::onViolet;
}

QFont titleFont(const Metrics& metrics, bool bold) {
    return interfaceFont(metrics.titlePixelSize, bold ? QFont::Bold : QFont::DemiBold);
}

struct PillColors {
    QColor top;
    QColor bottom;
};

// Takes a plain mode, so Off has to be dealt with by the caller before it gets here.
PillColors pillColors(AwakeMode mode, Appearance appearance) {
    if (mode == AwakeMode::screen)
        return {Palette::goldTop.resolve(appearance), Palette::goldBottom.resolve(appearance)};
    return {Palette::violetTop.resolve(appearance), Palette::violetBottom.resolve(appearance)};
}

constexpr double kModeShadowOpacity = 0.5;

}  // namespace

// The pill starts on the given mode's index, so the first paint shows it in place without a
// movement.
KeepAwakeSegmentedControl::KeepAwakeSegmentedControl(OptionalAwakeMode current, QWidget* parent)
    : QWidget(parent), current_(current), pillPosition_(indexOf(current)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("keepAwakeSegmentedControl"));
    for (std::size_t index = 0; index < kSegments.size(); ++index) {
        const OptionalAwakeMode mode = kSegments[index];
        auto* button = PaintedControlButton::inPanel(title(mode), this);
        button->setObjectName(QStringLiteral("awake-segment-%1").arg(index));
        button->setCheckable(true);
        // The owner sets the selection: a press only asks for it.
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            // Qt flips a checkable button before it emits `clicked`. This puts the checked states
            // back to `current_`, which holds until the owner calls `setCurrent`.
            updateDescription();
            // Calling an empty `std::function` throws, so a control without a listener is tested
            // for here.
            if (onSelect) onSelect(mode);
        });
        segmentButtons_[index] = button;
    }
    updateDescription();
}

void KeepAwakeSegmentedControl::setCurrent(OptionalAwakeMode mode, bool animated) {
    // Compared before `current_` is overwritten; afterwards the two would be equal.
    const bool changed = mode != current_;
    current_ = mode;
    updateDescription();
    const double target = indexOf(mode);
    // A spring still under way to the old segment must end first, or it would go on moving the
    // pill after the jump below.
    if (pillAnimation_) pillAnimation_->stop();
    // Setting the same mode again while the pill is moving also lands here and puts it on its
    // segment at once.
    if (!animated || !changed || !isVisible()) {
        pillPosition_ = target;
        update();
        return;
    }
    // `pillPosition_` is not reset first, so a change in mid-movement sets off from where the pill
    // stands, say 0.6, and not from a whole segment.
    SpringAnimation::drive(*this, pillAnimation_, pillPosition_, target, kPillResponse, kPillDampingFraction);
}

// With the default metrics a size of 306 by 30 leaves 300 by 24 inside the padding, so the
// segments are 100 wide and start at 3, 103 and 203.
KeepAwakeSegmentedControl::Layout KeepAwakeSegmentedControl::layOut(QSizeF size, const Metrics& metrics) {
    Layout layout;
    layout.track = QRectF(QPointF(0, 0), size);
    const QRectF inner = layout.track.adjusted(metrics.trackPadding, metrics.trackPadding,
                                               -metrics.trackPadding, -metrics.trackPadding);
    // A control narrower than its padding gets segments of no width instead of negative ones.
    const double share = std::max(0.0, inner.width()) / static_cast<double>(layout.segments.size());
    for (std::size_t index = 0; index < layout.segments.size(); ++index) {
        layout.segments[index] = QRectF(inner.left() + share * static_cast<double>(index), inner.top(), share,
                                        std::max(0.0, inner.height()));
    }
    return layout;
}

int KeepAwakeSegmentedControl::indexOf(OptionalAwakeMode mode) {
    for (std::size_t index = 0; index < kSegments.size(); ++index) {
        if (kSegments[index] == mode) return static_cast<int>(index);
    }
    // A value outside `kSegments` falls back to the first segment, Off.
    return 0;
}

QString KeepAwakeSegmentedControl::title(OptionalAwakeMode mode) {
    if (!mode) return localized("Off");
    return *mode == AwakeMode::screen ? localized("Screen") : localized("Lid Closed");
}

QSize KeepAwakeSegmentedControl::sizeHint() const {
    const Metrics metrics;
    // Measured in bold because a selected mode is drawn in bold; the control then keeps its size
    // when the selection changes.
    const QFont bold = titleFont(metrics, true);
    const QFontMetricsF font(bold);
    double widest = 0;
    for (const OptionalAwakeMode& mode : kSegments) widest = std::max(widest, MeasuredText::advance(bold, title(mode)));
    // The segments are equal, so each needs room for the widest title: at 50 wide, 6 + 3 × 50
    // gives 156.
    const double width = 2 * metrics.trackPadding + static_cast<double>(kSegments.size()) * widest;
    const double height = 2 * metrics.trackPadding + 2 * metrics.titleVerticalPadding + font.height();
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize KeepAwakeSegmentedControl::minimumSizeHint() const {
    return sizeHint();
}

void KeepAwakeSegmentedControl::paintEvent(QPaintEvent*) {
    const Layout layout = layOut(size());
    const Appearance appearance = ViewAppearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The order is the stacking: the pill covers the track and the titles lie over both.
    paintTrack(painter, layout, appearance);
    paintPill(painter, layout, appearance);
    paintTitles(painter, layout, appearance);
}

void KeepAwakeSegmentedControl::paintTrack(QPainter& painter, const Layout& layout,
                                           Appearance appearance) const {
    const Metrics metrics;
    const QColor fill = Palette::insetFill.resolve(appearance);
    const QColor stroke = Palette::insetStroke.resolve(appearance);
    // The fill and the stroke are each a single shape, so a kept picture of each gives the pixels
    // painting it gives; the card is built afresh at every opening.
    paintKept(painter, layout.track, QStringLiteral("awake-track-fill %1").arg(fill.rgba()), [&](QPainter& layer) {
        layer.fillPath(roundedRect(layout.track, metrics.trackRadius), fill);
    });
    paintKept(painter, layout.track, QStringLiteral("awake-track-stroke %1").arg(stroke.rgba()), [&](QPainter& layer) {
        layer.setPen(QPen(stroke, metrics.trackBorderWidth));
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(insideStroke(layout.track, metrics.trackRadius, metrics.trackBorderWidth));
    });
}

void KeepAwakeSegmentedControl::paintPill(QPainter& painter, const Layout& layout,
                                          Appearance appearance) const {
    const Metrics metrics;
    // Between two segments while it moves.
    const double share = layout.segments[1].left() - layout.segments[0].left();
    // With segments 100 apart, a position of 1.5 puts the pill 150 to the right of the first
    // segment, halfway between the second and the third.
    const QRectF pill = layout.segments[0].translated(share * pillPosition_, 0);
    // The look follows `current_`, which changes before the spring starts, so a moving pill
    // already wears its new colours.
    if (!current_) {
        paintSoftShadow(painter, pill, metrics.pillRadius, Palette::awakeOffPillShadow.resolve(appearance),
                        metrics.offShadowBlur, QPointF(0, metrics.offShadowOffsetY));
        painter.fillPath(roundedRect(pill, metrics.pillRadius), Palette::awakeOffPill.resolve(appearance));
        return;
    }
    const PillColors colors = pillColors(*current_, appearance);
    QColor shadow = colors.bottom;
    shadow.setAlphaF(static_cast<float>(kModeShadowOpacity));
    paintSoftShadow(painter, pill, metrics.pillRadius, shadow, metrics.modeShadowBlur,
                    QPointF(0, metrics.modeShadowOffsetY));

    QLinearGradient fill(pill.topLeft(), pill.bottomLeft());
    fill.setColorAt(0, colors.top);
    fill.setColorAt(1, colors.bottom);
    painter.fillPath(roundedRect(pill, metrics.pillRadius), fill);

    QLinearGradient sheen(pill.topLeft(), pill.bottomLeft());
    sheen.setColorAt(0, Palette::sheenTop);
    sheen.setColorAt(1, Palette::sheenBottom);
    painter.setPen(QPen(QBrush(sheen), metrics.pillBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(insideStroke(pill, metrics.pillRadius, metrics.pillBorderWidth));
}

void KeepAwakeSegmentedControl::paintTitles(QPainter& painter, const Layout& layout,
                                            Appearance appearance) const {
    const Metrics metrics;
    for (std::size_t index = 0; index < kSegments.size(); ++index) {
        const OptionalAwakeMode mode = kSegments[index];
        const bool selected = mode == current_;
        painter.setPen(titleColor(mode, selected, appearance));
        // A selected Off stays demi-bold; bold is kept for a selected mode.
        KeptText::draw(painter, titleFont(metrics, selected && mode.has_value()), layout.segments[index],
                       Qt::AlignCenter | Qt::TextSingleLine, title(mode));
    }
}

void KeepAwakeSegmentedControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buttons are in no Qt layout, so they have to be placed again whenever the size changes.
    placeSegmentButtons();
}

void KeepAwakeSegmentedControl::placeSegmentButtons() {
    const Layout layout = layOut(size());
    for (std::size_t index = 0; index < segmentButtons_.size(); ++index)
        segmentButtons_[index]->placeInside(layout.segments[index], Metrics{}.pillRadius);
}

void KeepAwakeSegmentedControl::updateDescription() {
    setAccessibleDescription(title(current_));
    for (std::size_t index = 0; index < segmentButtons_.size(); ++index) {
        // The slots start out null and are filled one by one in the constructor.
        if (segmentButtons_[index] != nullptr)
            segmentButtons_[index]->setChecked(kSegments[index] == current_);
    }
}
