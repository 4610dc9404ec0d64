/*
 * Paints a line of text between two chevrons that rocks sideways a set number of times per opening
 * of the popover, and can fade out. Opening makes the swings due; rockIfDue starts them once the
 * widget is also visible, whichever of the two comes first. The animations write offset_ and
 * opacity_, which paintEvent reads. Closing, hiding and dismissing go through stopRocking, which
 * puts the row back at its resting offset.
 */
#include "panel/swipe_hint.h"

#include "platform/localization.h"
#include "ui/interface_font.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr const char* kLeftSymbol = "chevron.compact.left";
constexpr const char* kRightSymbol = "chevron.compact.right";
// The chevrons stand a little taller than the capitals beside them.
constexpr double kSymbolPerCapHeight = 1.25;

QFont hintFont() {
    return interfaceFont(SwipeHint::kPixelSize, QFont::Medium);
}

}  // namespace

SwipeHint::SwipeHint(bool popoverOpen, QWidget* parent)
    : QWidget(parent), popoverOpen_(popoverOpen), swingsDue_(popoverOpen) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to whatever lies beneath the hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text());
}

QString SwipeHint::text() {
    return localized("Two-finger swipe to switch tabs");
}

QSize SwipeHint::sizeHint() const {
    const QFontMetricsF metrics(hintFont());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void SwipeHint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    rockIfDue();
}

void SwipeHint::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // swingsDue_ was cleared at the start, so showing the hint again during the same opening does
    // not restart the swings.
    if (rocking_) stopRocking();
}

void SwipeHint::setPopoverOpen(bool open) {
    // Only the step from closed to open makes swings due; a repeated open call does not bring them
    // back.
    if (open && !popoverOpen_) swingsDue_ = true;
    popoverOpen_ = open;
    if (open)
        rockIfDue();
    else
        stopRocking();
}

void SwipeHint::rockIfDue() {
    // Called from both the show event and the opening, so the rocking_ test keeps a second call
    // from starting another group over a running one.
    if (popoverOpen_ && swingsDue_ && !rocking_ && isVisible()) startRocking();
}

void SwipeHint::startRocking() {
    swingsDue_ = false;
    rocking_ = true;
    offset_ = -kRock;
    auto* group = new QSequentialAnimationGroup(this);
    // The first half runs from -kRock to kRock and the second back again, so each loop ends where
    // the next begins. kRockPeriodMs is the time of one half.
    for (double target : {kRock, -kRock}) {
        auto* half = new QVariantAnimation(group);
        half->setStartValue(-target);
        half->setEndValue(target);
        half->setDuration(kRockPeriodMs);
        half->setEasingCurve(QEasingCurve::InOutSine);
        connect(half, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setOffset(value.toDouble()); });
        group->addAnimation(half);
    }
    group->setLoopCount(kRockSwings);
    // The last swing ends where the row rests.
    connect(group, &QAbstractAnimation::finished, this, [this] { rocking_ = false; });
    rockAnimation_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwipeHint::setOffset(double offset) {
    // Text and chevrons move in whole pixels: a step within one pixel draws nothing new.
    const double scale = devicePixelRatioF();
    // At a pixel ratio of 2, offsets 1.3 and 1.6 both round to 1.5, so the second causes no
    // repaint.
    const double shown = std::round(offset * scale) / scale;
    if (shown == offset_) return;
    offset_ = shown;
    update();
}

void SwipeHint::stopRocking() {
    rocking_ = false;
    if (rockAnimation_) rockAnimation_->stop();
    // Set after the stop, so no later animation step overwrites the resting offset.
    offset_ = -kRock;
    update();
}

void SwipeHint::dismiss(bool animated) {
    stopRocking();
    // There is nothing to fade on a hidden widget; the explicit hide keeps it from appearing when
    // its parent is next shown.
    if (!animated || !isVisible()) {
        hide();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(opacity_);
    fade->setEndValue(0.0);
    fade->setDuration(kFadeMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    connect(fade, &QAbstractAnimation::finished, this, [this] { hide(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwipeHint::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const QFont font = hintFont();
    const QFontMetricsF metrics(font);
    const QString label = text();
    const double symbolHeight = metrics.capHeight() * kSymbolPerCapHeight;
    const QSizeF left = Symbols::size(kLeftSymbol, symbolHeight);
    const QSizeF right = Symbols::size(kRightSymbol, symbolHeight);
    const double textWidth = metrics.horizontalAdvance(label);
    const double rowWidth = left.width() + kSpacing + textWidth + kSpacing + right.width();
    // The swing is symmetric about the centre, so the row at rest stands kRock off it.
    double x = (width() - rowWidth) / 2 + offset_;
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    // Centres the chevrons on the capitals: with capitals 8 high and the baseline at 12, a chevron
    // 10 high runs from 3 to 13, and both have their middle at 8.
    const double symbolTop = baseline - metrics.capHeight() / 2 - symbolHeight / 2;

    QColor color = SystemColors::secondaryLabel.resolve(appearance);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The fade scales the hint's standing opacity, so it begins without a jump.
    painter.setOpacity(kOpacity * opacity_);
    Symbols::draw(painter, kLeftSymbol, QRectF(QPointF(x, symbolTop), left), color);
    x += left.width() + kSpacing;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), label);
    x += textWidth + kSpacing;
    Symbols::draw(painter, kRightSymbol, QRectF(QPointF(x, symbolTop), right), color);
}
