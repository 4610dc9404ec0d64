#pragma once

#include "settings/icon_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

// The application's icon, drawn in code in one of its five looks: a rounded square body (always
// 824 pt, its shadow falling into the canvas around it) with a gradient background, a soft light
// from the top and the look's glyph. It draws what it was built with and nothing else.
class AppIconView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kBodySize = 824;
    static constexpr double kCornerRadius = 184.3288;  // 0.2237 of the body
    // What the icon commands and the rating prompt draw: a 1024 pt canvas, the laptop at 620 pt.
    static constexpr double kStandardCanvas = 1024;
    static constexpr double kStandardLaptopSize = 620;

    AppIconView(IconStyle style, double canvas, double laptopSize, QWidget* parent = nullptr);

    IconStyle style() const { return style_; }
    double canvas() const { return canvas_; }
    double laptopSize() const { return laptopSize_; }

    // Draws the icon with its canvas's top-left corner at the painter's origin.
    static void paint(QPainter& painter, IconStyle style, double canvas, double laptopSize);
    // The body's square, centred in the canvas.
    static QRectF bodyRect(double canvas);
    // The look a word names exactly; any other word (none included) draws graphite.
    static IconStyle styleForWord(const QString& word);
    // A rectangle whose corners ease into its sides (continuous corners) where the sides leave
    // room for them, else plain rounded corners.
    static QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconStyle style_;
    double canvas_;
    double laptopSize_;
};
