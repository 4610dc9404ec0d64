#pragma once

#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QRectF>

// A drawn button the keyboard reaches and presses: Tab and Backtab move the focus to it, Space,
// Return and Enter press it, and assistive tools read it by its name. It shows its focus only
// when the keyboard brought it there, so a window that gives it the focus as it opens, or a click,
// leaves it drawn as before.
class KeyboardButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit KeyboardButton(const QString& name, QWidget* parent = nullptr);

    // Whether it holds the focus the keyboard gave it.
    bool showsFocusRing() const { return keyboardFocus_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyboardFocus_ = false;
};

// A button over a control its view paints, so that the keyboard and assistive tools reach what
// the pointer already did. The view draws the control (pressed while `isDown()`); the button draws
// only its focus ring, a rounded outline just around the control. Only the keyboard gives it the
// focus: a click presses it without moving the focus.
class PaintedControlButton : public KeyboardButton {
    Q_OBJECT

public:
    // Room around the control for its focus ring, in points.
    static constexpr double kRingGap = 2;
    static constexpr double kRingWidth = 2;

    // `view`: the view that paints the control; the button repaints it when pressed or released.
    PaintedControlButton(const QString& name, QWidget* view);
    // One of the panel's controls: the pointing hand over it, and the panel's focus ring.
    static PaintedControlButton* inPanel(const QString& name, QWidget* view);

    // Places the button in its view's points: `hit` takes the pointer, `outline` is the drawn
    // control the ring goes around with corners of `radius`.
    void place(const QRectF& hit, const QRectF& outline, double radius);
    void place(const QRectF& control, double radius) { place(control, control, radius); }
    // Places the button on a control that touches its neighbours (a segment of a row), covering
    // the control alone: the ring runs just inside its edge, where `radius` rounds its corners.
    void placeInside(const QRectF& control, double radius);
    // The ring's colour; by default the launch windows' rim, for their dark ground.
    void setRingColor(const DynamicColor& color) { ringColor_ = color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF hit_;      // in the button's own points
    QRectF outline_;  // in the button's own points
    double radius_ = 0;
    DynamicColor ringColor_;
};
