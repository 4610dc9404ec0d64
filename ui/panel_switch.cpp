/*
 * Draws a checkable button as a sliding switch and presents it to assistive tools as a check box.
 * QAbstractButton holds the checked state, while knobProgress_ (0 off, 1 on) and pressProgress_ (0
 * released, 1 held) hold what is shown and may lag behind it during an animation. State changes
 * reach animateKnob() through checkStateSet() or nextCheckState(), and the pressed and released
 * signals reach animatePress(). paintEvent() combines both progress values with the metrics for
 * the current size and system version.
 */
#include "ui/panel_switch.h"

#include "platform/platform_version.h"
#include "ui/control_colors.h"
#include "ui/soft_shadow.h"
#include "ui/spring_animation.h"
#include "ui/view_appearance.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The switch as assistive tools see it: a check box named by the toggle's text, with the toggle
// action.
class AccessibleSwitch : public QAccessibleWidget {
public:
    explicit AccessibleSwitch(QWidget* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {
        // Lets Qt report objects connected to this signal as controlled by the switch.
        addControllingSignal(QLatin1String("toggled(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins; the button's text is the fallback.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Read from the button, not from knobProgress_, so tools get the new state while the knob
        // is still sliding.
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) {
            // click() takes the same route as a user's click, so the state changes through
            // nextCheckState() and the usual button signals are emitted.
            if (button()->isEnabled()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // Valid because the factory below creates this class for PanelSwitch objects, which derive
    // from QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("PanelSwitch") && object != nullptr && object->isWidgetType()) {
        return new AccessibleSwitch(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void installAccessibility() {
    // Runs once per process, however many switches are built.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

constexpr double kKnobBorderWidth = 0.5;

}  // namespace

PanelSwitch::PanelSwitch(QWidget* parent) : QAbstractButton(parent) {
    installAccessibility();
    setCheckable(true);
    // Focus comes by the Tab key; a mouse click does not take it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // QAbstractButton also emits released when a held pointer leaves the hit area and pressed when
    // it returns, so the knob narrows and widens with it.
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(1); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(0); });
}

void PanelSwitch::setControlSize(ControlSize size) {
    if (size == controlSize_) return;
    controlSize_ = size;
    // The size hint depends on the control size, so layouts have to ask for it again.
    updateGeometry();
    update();
}

PanelSwitchMetrics PanelSwitch::metrics() const {
    return PanelSwitchMetrics::forSize(controlSize_, PlatformVersion::current().major);
}

QSize PanelSwitch::sizeHint() const {
    const QSizeF track = metrics().track;
    // Rounded up so that a track with a fractional size would not be cut off.
    return {static_cast<int>(std::ceil(track.width())), static_cast<int>(std::ceil(track.height()))};
}

bool PanelSwitch::hitButton(const QPoint& position) const {
    const QSizeF track = metrics().track;
    // Must match the track rectangle in paintEvent(), or clicks would miss what is drawn.
    const QRectF trackRect(0, (height() - track.height()) / 2, track.width(), track.height());
    // Tests the pixel's centre against the rounded shape. With a 54 by 24 track the corner pixel
    // (0, 0) lies about 16 from the end's centre, beyond the radius of 12, and is not a hit.
    return capsule(trackRect).contains(QPointF(position) + QPointF(0.5, 0.5));
}

// A change of the state by the binding (setChecked) slides the knob to the new end.
void PanelSwitch::checkStateSet() {
    animateKnob(isChecked() ? 1 : 0);
}

// A click changes the state with checkStateSet() held back for the whole click, including any
// setChecked() a handler of `toggled` makes; the knob slides to where the state ends up.
void PanelSwitch::nextCheckState() {
    // The base call flips the state, so it has to come before isChecked() is read.
    QAbstractButton::nextCheckState();
    animateKnob(isChecked() ? 1 : 0);
}

void PanelSwitch::animateKnob(double target) {
    // Stopped before either path below, so that an earlier slide cannot go on moving the knob
    // after the target is stored directly.
    if (knobAnimation_) knobAnimation_->stop();
    // A hidden switch jumps to its end position and so is already settled when first shown.
    if (reduceMotion_ || !isVisible()) {
        knobProgress_ = target;
        update();
        return;
    }
    SpringAnimation::drive(*this, knobAnimation_, knobProgress_, target, kToggleResponse, kDampingFraction);
}

void PanelSwitch::animatePress(double target) {
    if (pressAnimation_) pressAnimation_->stop();
    if (!isVisible()) {
        pressProgress_ = target;
        update();
        return;
    }
    // Press progress is kept apart from knob progress, so a release can narrow the knob while it
    // is still sliding.
    SpringAnimation::drive(*this, pressAnimation_, pressProgress_, target, kPressResponse, kDampingFraction);
}

void PanelSwitch::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const PanelSwitchMetrics m = metrics();
    const double top = (height() - m.track.height()) / 2;
    const QRectF track(0, top, m.track.width(), m.track.height());
    const bool on = isChecked();

    // The knob widens while held; its left edge moves with the slide.
    const double knobW = m.knob.width() + (m.knobWidth(true) - m.knob.width()) * pressProgress_;
    // Uses the current width, so both ends keep their inset during a press. With track 54, inset 2
    // and a fully pressed knob of 35.84 travel is 14.16, and halfway across the left edge is at 2
    // + 7.08 = 9.08.
    const double travel = m.track.width() - knobW - 2 * m.inset;
    const QRectF knob(m.inset + travel * knobProgress_, top + (m.track.height() - m.knob.height()) / 2, knobW,
                      m.knob.height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlColors::kDisabledOpacity);
    // setOpacity() replaces the old value instead of multiplying it, so the enabled or disabled
    // level is kept for the steps below.
    const double baseOpacity = painter.opacity();

    painter.fillPath(capsule(track), ControlColors::switchTrack.resolve(appearance));
    // The accent fades in over the plain track as the knob slides: a quarter of the way gives a
    // quarter of the base opacity.
    painter.setOpacity(baseOpacity * knobProgress_);
    painter.fillPath(capsule(track), ControlColors::accent.resolve(appearance));
    // Restored before the knob is drawn, or the knob would fade along with the accent.
    painter.setOpacity(baseOpacity);

    paintSoftShadow(painter, knob, ControlColors::switchKnobShadow.resolve(appearance));
    // The knob's colour follows the checked state and changes at once, unlike the track's gradual
    // fade.
    painter.fillPath(capsule(knob),
                     (on ? ControlColors::switchKnobOn : ControlColors::switchKnobOff).resolve(appearance));
    if (on) painter.fillPath(capsule(knob), ControlColors::switchKnobTintOn.resolve(appearance));
    // Insetting by half the pen width keeps the centred stroke inside the knob's edge.
    const double half = kKnobBorderWidth / 2;
    painter.setPen(QPen(ControlColors::switchKnobBorder.resolve(appearance), kKnobBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(knob.adjusted(half, half, -half, -half)));
}
