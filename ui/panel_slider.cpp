/*
 * Draws the slider and turns pointer, keyboard and assistive input into value changes. The shared
 * state is value_: setValue() stores it, schedules a repaint and notifies assistive tools without
 * emitting valueEdited, which is left to the paths that carry user input. Pointer input goes
 * through dragTo() and arrow keys through valueForKey(), and both end in edit(). Assistive tools
 * come in through AccessibleSlider, which calls setValue() and emits the signal itself. Knob, fill
 * and ticks are worked out afresh from value_, range_ and step_ on each paint.
 */
#include "ui/panel_slider.h"

#include "platform/platform_version.h"
#include "ui/control_colors.h"
#include "ui/soft_shadow.h"
#include "ui/view_appearance.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace PanelSliderRules;

namespace {

// The slider as assistive tools see it: a slider with a value, its range and its step.
class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSlider(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters because the result is a void pointer: it must point at the value
        // interface base, not at the start of the object.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        if (!slider()->isEnabled()) return;
        const double clamped = std::clamp(value.toDouble(), slider()->range().lower, slider()->range().upper);
        slider()->setValue(clamped);
        // setValue() is silent, so the signal is sent here to let the owner treat this like a
        // user's edit.
        Q_EMIT slider()->valueEdited(slider()->value());
    }
    QVariant maximumValue() const override { return slider()->range().upper; }
    QVariant minimumValue() const override { return slider()->range().lower; }
    QVariant minimumStepSize() const override { return slider()->step(); }

private:
    // The cast relies on accessibleFactory(), which creates this class for objects that Qt reports
    // under the PanelSlider class name.
    PanelSlider* slider() const { return static_cast<PanelSlider*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("PanelSlider") && object != nullptr && object->isWidgetType()) {
        return new AccessibleSlider(static_cast<QWidget*>(object));
    }
    // A null result tells Qt that this factory does not handle the class, so it can go on to
    // others.
    return nullptr;
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    // Half the shorter side makes the short ends full semicircles: a 20 by 16 knob gets radius 8.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

constexpr int kDefaultWidth = 200;
constexpr double kKnobBorderWidth = 0.5;
// Tick dots sit this far below the band's centre line, 3 under the track.
constexpr double kTickBelowCentre = 6;

}  // namespace

PanelSlider::PanelSlider(SliderRange range, double step, QWidget* parent)
    : QWidget(parent), range_(range), step_(step), value_(range.lower) {
    installAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelSlider::installAccessibility() {
    // The static's initialiser runs once per process, so later sliders do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void PanelSlider::setValue(double value) {
    // Stops feedback: when a valueEdited handler writes the same value back, nothing is repainted
    // or announced again.
    if (value == value_) return;
    // Stored without clamping, so value_ may lie outside range_; fraction() clamps it for drawing.
    value_ = value;
    update();
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
}

void PanelSlider::setRange(SliderRange range, double step) {
    if (range == range_ && step == step_) return;
    range_ = range;
    step_ = step;
    updateGeometry();
    update();
}

bool PanelSlider::isSlim() const {
    return PlatformVersion::current().isAtLeast(kSlimControlsMajor);
}

QSize PanelSlider::sizeHint() const {
    return {kDefaultWidth, static_cast<int>(controlHeight(isSlim()))};
}

QSize PanelSlider::minimumSizeHint() const {
    return {0, static_cast<int>(controlHeight(isSlim()))};
}

void PanelSlider::edit(double value) {
    setValue(value);
    // Emitted after the value is stored, so a handler that reads value() sees the new one.
    Q_EMIT valueEdited(value_);
}

void PanelSlider::dragTo(double x) {
    if (!isEnabled()) return;
    // An empty result covers both a control too narrow for travel and a drag that stays on the
    // same step, so small movements do not emit repeated signals.
    if (auto value = valueForDrag(x, width(), value_, range_, step_)) edit(*value);
}

void PanelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragTo(event->position().x());
}

void PanelSlider::mouseMoveEvent(QMouseEvent* event) {
    // A move event reports no single button, so the held ones are tested through buttons().
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    dragTo(event->position().x());
}

void PanelSlider::keyPressEvent(QKeyEvent* event) {
    int direction = 0;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            direction = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            direction = +1;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    // Arrow keys are taken also while disabled; they then change nothing.
    event->accept();
    if (!isEnabled()) return;
    const double value = valueForKey(value_, direction, range_, step_);
    // At an end of the range the key gives back the same value, and no edit is announced.
    if (value != value_) edit(value);
}

void PanelSlider::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const double knobH = knobHeight(isSlim());
    const double w = width();
    const double bandTop = kBandTop;
    // Centres the track on the knob: a knob 16 high gives 6 + 5 = 11, one 20 high gives 6 + 7 =
    // 13.
    const double trackTop = bandTop + (knobH - kTrackHeight) / 2;
    const double f = fraction(value_, range_);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlColors::kDisabledOpacity);
    // Without this the tick ellipses below would get an outline from the default pen.
    painter.setPen(Qt::NoPen);

    painter.fillPath(capsule(QRectF(0, trackTop, w, kTrackHeight)),
                     ControlColors::sliderTrack.resolve(appearance));
    painter.fillPath(capsule(QRectF(0, trackTop, fillWidth(value_, range_, w), kTrackHeight)),
                     ControlColors::accent.resolve(appearance));

    const int ticks = tickCount(range_, step_);
    painter.setBrush(ControlColors::sliderTick.resolve(appearance));
    for (int i = 0; i < ticks; ++i) {
        painter.drawEllipse(
            QRectF(tickX(i, ticks, w), bandTop + knobH / 2 + kTickBelowCentre, kTickDot, kTickDot));
    }

    // The knob is painted after track and ticks so that it covers those beneath it. Its left edge
    // runs from 0 to travel(w), which keeps it inside the control.
    const QRectF knob(f * travel(w), bandTop, kKnobWidth, knobH);
    paintSoftShadow(painter, knob, ControlColors::sliderKnobShadow.resolve(appearance));
    painter.fillPath(capsule(knob), ControlColors::sliderKnob.resolve(appearance));
    painter.setPen(QPen(ControlColors::sliderKnobBorder.resolve(appearance), kKnobBorderWidth));
    // Clears the tick brush, since drawPath() would otherwise fill the knob with it as well as
    // stroke the border.
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so moving the path in by half the pen width (0.25) keeps
    // the border within the knob's outline.
    const double half = kKnobBorderWidth / 2;
    painter.drawPath(capsule(knob.adjusted(half, half, -half, -half)));
}
