#include "ui/keyboard_button.h"

#include "ui/palette.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

KeyboardButton::KeyboardButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyboardButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KeyboardButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void KeyboardButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

PaintedControlButton::PaintedControlButton(const QString& name, QWidget* view) : KeyboardButton(name, view) {
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, view, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, view, qOverload<>(&QWidget::update));
}

void PaintedControlButton::place(const QRectF& hit, const QRectF& outline, double radius) {
    constexpr double kRoom = kRingGap + kRingWidth;
    const QRect box = hit.united(outline.adjusted(-kRoom, -kRoom, kRoom, kRoom)).toAlignedRect();
    hit_ = hit.translated(-box.topLeft());
    outline_ = outline.translated(-box.topLeft());
    radius_ = radius;
    setGeometry(box);
    update();
}

bool PaintedControlButton::hitButton(const QPoint& pos) const {
    return hit_.contains(pos);
}

void PaintedControlButton::paintEvent(QPaintEvent*) {
    if (!showsFocusRing()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double kCentre = kRingGap + kRingWidth / 2;
    painter.setPen(QPen(Palette::launchFocusRim, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    const double radius = radius_ > 0 ? radius_ + kCentre : 0;
    painter.drawRoundedRect(outline_.adjusted(-kCentre, -kCentre, kCentre, kCentre), radius, radius);
}
