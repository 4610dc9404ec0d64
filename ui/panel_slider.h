#pragma once

#include "ui/panel_control_rules.h"

#include <QWidget>

// A horizontal slider drawn the same on every system and in both appearances: a thin track, the
// filled part in the accent colour, optional tick dots under the grid positions and a knob. A
// press or drag anywhere moves the knob; the arrow keys step while it has focus. Assistive tools
// see an ordinary slider.
class PanelSlider : public QWidget {
    Q_OBJECT

public:
    PanelSlider(SliderRange range, double step, QWidget* parent = nullptr);

    double value() const { return value_; }
    SliderRange range() const { return range_; }
    double step() const { return step_; }
    // Sets the value without announcing it (the binding's read side).
    void setValue(double value);
    // A new scale (the unit changed); the value stays until set.
    void setRange(SliderRange range, double step);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Registers the accessibility representation; called once by the first slider.
    static void installAccessibility();

Q_SIGNALS:
    // The user moved the knob (the binding's write side).
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isSlim() const;
    void dragTo(double x);
    void edit(double value);

    SliderRange range_;
    double step_ = 0;
    double value_ = 0;
};
