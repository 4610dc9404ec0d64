#pragma once

#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QPointer>

class SpringAnimation;

// How the Apps tab's quit control looks in its two states: pressed, the symbol shrinks to 0.72
// about its centre along a quick spring. The label's own colour (secondary at 75 %) stays while
// pressed: the scale is the feedback.
struct QuitButtonStyle {
    static constexpr double kPressedScale = 0.72;
    static constexpr double kSpringResponse = 0.18;
    static constexpr double kSpringDamping = 0.6;
    static constexpr double kLabelOpacity = 0.75;
    static constexpr double kSymbolPixelSize = 15;
    static constexpr const char* kSymbol = "xmark.circle.fill";

    static double scale(bool pressed) { return pressed ? kPressedScale : 1.0; }
    static QColor labelColor(Appearance appearance);
};

// The quit control of one row: the symbol, its press spring and the row's hover help.
class QuitButton : public QAbstractButton {
    Q_OBJECT

public:
    // `name` is the application's, shown as plain text in the help.
    explicit QuitButton(const QString& name, QWidget* parent = nullptr);

    // "Quit <name> (same as ⌘Q)".
    static QString helpText(const QString& name);
    double currentScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double target);

    double scale_ = 1.0;
    QPointer<SpringAnimation> spring_;
};
