/*
 * Lets the keyboard press and focus controls that a view paints itself. Focus events record
 * whether the keyboard brought the focus, and painting reads that record through showsFocusRing(),
 * so a clicked button stays plain. The placing methods take view coordinates and store them
 * relative to the button's own box, where hit testing and painting read them. Until one of them
 * has run, the pointer area and the outline are empty.
 */
#include "ui/keyboard_button.h"

#include "ui/control_colors.h"
#include "ui/palette.h"
#include "ui/view_appearance.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

KeyboardButton::KeyboardButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyboardButton::keyPressEvent(QKeyEvent* event) {
    // A held Return clicks once: its auto-repeats go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KeyboardButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // The reason is judged afresh at each focus-in, so focus restored by window activation shows
    // no ring even if Tab gave it earlier.
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void KeyboardButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

PaintedControlButton::PaintedControlButton(const QString& name, QWidget* view)
    : KeyboardButton(name, view), ringColor_{Palette::launchFocusRim, Palette::launchFocusRim} {
    // Replaces the StrongFocus set by the base constructor, which would also take focus on a
    // click.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, view, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, view, qOverload<>(&QWidget::update));
}

PaintedControlButton* PaintedControlButton::inPanel(const QString& name, QWidget* view) {
    auto* button = new PaintedControlButton(name, view);
    button->setCursor(Qt::PointingHandCursor);
    button->setRingColor(ControlColors::focusRing);
    return button;
}

void PaintedControlButton::place(const QRectF& hit, const QRectF& outline, double radius) {
    constexpr double kRoom = kRingGap + kRingWidth;
    // The box needs 4 points around the outline or the widget's edge would cut the ring. A 20 by
    // 20 control at (10, 10) gets a 28 by 28 box at (6, 6), and its outline is stored at (4, 4).
    const QRect box = hit.united(outline.adjusted(-kRoom, -kRoom, kRoom, kRoom)).toAlignedRect();
    hit_ = hit.translated(-box.topLeft());
    outline_ = outline.translated(-box.topLeft());
    radius_ = radius;
    setGeometry(box);
    update();
}

void PaintedControlButton::placeInside(const QRectF& control, double radius) {
    constexpr double kRoom = kRingGap + kRingWidth;
    // Whole pixels take the pointer, so no point between two segments is lost to both.
    const QRectF hit(control.toAlignedRect());
    // Shrinking by 4 cancels the room that place() adds, so the ring's outer edge meets the
    // control's edge. A radius of 10 is passed as 6.
    place(hit, control.adjusted(kRoom, kRoom, -kRoom, -kRoom), std::max(0.0, radius - kRoom));
}

bool PaintedControlButton::hitButton(const QPoint& pos) const {
    return hit_.contains(pos);
}

void PaintedControlButton::paintEvent(QPaintEvent*) {
    if (!showsFocusRing()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the path runs 3 points out for the ring to cover 2 to 4.
    constexpr double kCentre = kRingGap + kRingWidth / 2;
    painter.setPen(QPen(ringColor_.resolve(ViewAppearance::of(this)), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // Square corners stay square instead of gaining a radius of 3.
    const double radius = radius_ > 0 ? radius_ + kCentre : 0;
    painter.drawRoundedRect(outline_.adjusted(-kCentre, -kCentre, kCentre, kCentre), radius, radius);
}
