#pragma once

#include "ui/panel_control_rules.h"

#include <QAbstractButton>
#include <QPointer>

class SpringAnimation;

// The panel's on/off switch, drawn the same on every system: a capsule track that shows the
// accent colour when on and a knob that slides to the right end. The toggle's text is not drawn
// (callers lay out their own title beside it); it names the switch for assistive tools, which
// see an ordinary check box.
class PanelSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit PanelSwitch(QWidget* parent = nullptr);

    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size);
    // The system's "reduce motion" request: state changes then jump instead of springing.
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on) { reduceMotion_ = on; }

    PanelSwitchMetrics metrics() const;
    // The knob's drawn position: 0 at the off end, 1 at the on end (between while it slides).
    double knobProgress() const { return knobProgress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Spring of the on/off change and of the knob's widening while held down.
    static constexpr double kToggleResponse = 0.22;
    static constexpr double kPressResponse = 0.18;
    static constexpr double kDampingFraction = 0.85;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void animateKnob(double target);
    void animatePress(double target);

    ControlSize controlSize_ = ControlSize::Regular;
    bool reduceMotion_ = false;
    double knobProgress_ = 0;
    double pressProgress_ = 0;  // 0 released, 1 fully held down
    QPointer<SpringAnimation> knobAnimation_;
    QPointer<SpringAnimation> pressAnimation_;
};
