#pragma once

#include "ui/dynamic_color.h"

#include <QImage>
#include <QWidget>

// How the render commands draw one panel tab on its own: the tab's view 368 points wide at the
// height it asks for at that width, padded 16 on every side (400 points wide in all), over an
// opaque background that fills the whole picture ((238, 239, 243) light, white 0.11 dark), in
// the given appearance.
class TabRenderFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr double kContentWidth = 368;
    static constexpr double kPadding = 16;
    static constexpr double kWidth = kContentWidth + 2 * kPadding;
    static constexpr double kScale = 2;

    // Takes `view`.
    TabRenderFrame(QWidget* view, Appearance appearance, QWidget* parent = nullptr);

    QWidget* view() const { return view_; }
    // Lays the frame out at its height for 400 points and draws it at `scale`, offscreen.
    QImage render(double scale = kScale);

    // The appearance the flag-reading tab commands draw in: light with "--light", else dark.
    static Appearance flagAppearance();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* view_;
    Appearance appearance_;
};
