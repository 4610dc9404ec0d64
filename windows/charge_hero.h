#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>

// The drawn battery of the onboarding's first and last pages: a white body, a green charge bar
// whose width follows the fill, a bolt across the middle and a terminal just outside the body's
// right end. It fills the frame it is given; everything scales with the frame's height.
namespace ChargeHero {

struct Layout {
    QRectF body;
    double bodyCornerRadius = 0;
    QRectF bar;
    double barCornerRadius = 0;
    double boltPointSize = 0;
    QRectF bolt;
    QRectF terminal;
};

// The fill as drawn: clamped into 0-1, a negative fill or one that is not a number counting as 0.
double drawnFill(double fill);
// The pieces in a frame of `size` with its top-left corner at the origin.
Layout layOut(const QSizeF& size, double fill);

void paint(QPainter& painter, const QRectF& frame, double fill);

}  // namespace ChargeHero
