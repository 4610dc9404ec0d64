#pragma once

#include "ui/blur_layer.h"

#include <QGraphicsEffect>
#include <QImage>

class QWidget;

// A soft shadow under a widget whose outline is a rounded rectangle filling it.
//
// The shadow's picture is blurred once for the widget's size, the shadow and the scale and then
// kept, so a repaint of the widget or of any child draws only the part that changed, over the kept
// picture. (A drop-shadow effect renders the whole widget and blurs it again at every repaint,
// however small: a breathing line or a ticking value inside a card would blur the card many times
// a second.)
class RoundedShadowEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // `widget` is the widget the effect is set on; it owns the effect.
    RoundedShadowEffect(double cornerRadius, const Shadow& shadow, QWidget* widget);

    const Shadow& shadow() const { return shadow_; }
    // A new colour; the picture is blurred again at the next paint (nothing when it is the same).
    void setColor(const QColor& color);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The shadow of a rounded rectangle of `size` at `scale` pixels a point; `origin` is where the
    // picture's top-left corner lies from the rectangle's.
    static QImage picture(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                          QPointF* origin);

protected:
    void draw(QPainter* painter) override;

private:
    bool paintsIntoBackingStore(const QPainter& painter) const;

    QWidget* widget_;
    double cornerRadius_;
    Shadow shadow_;
    QImage picture_;
    QSizeF pictureSize_;
    QPointF pictureOrigin_;
};
