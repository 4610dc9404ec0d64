#pragma once

#include "ui/blur_layer.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QWidget>

// A shadow's picture kept small: its blurred core, whose middle column stands for `extraX` more
// alike ones and whose middle row for `extraY` more, kept as the bands above and below the middle
// row at full width, the parts of the middle row beside its middle pixel repeated down the
// middle's height, and the middle pixel. Drawn in those pieces, it shows the pixels of the full
// picture with a fraction of its memory: all of the inside, under the shape, is the middle pixel.
struct StretchedShadow {
    QImage core;
    int extraX = 0;
    int extraY = 0;
    QImage top;
    QImage bottom;
    QImage left;
    QImage right;
    QImage middle;  // a band of rows of the middle pixel

    static StretchedShadow of(const QImage& core, int extraX, int extraY);
    // Draws the full picture with its top-left corner at `at`.
    void draw(QPainter& painter, const QPointF& at) const;
    // The full picture's size in pixels.
    QSize pixels() const;
};

// The shadow of a rounded rectangle, blurred again only when its size, colour or scale changed.
class KeptRoundedShadow {
public:
    KeptRoundedShadow(double cornerRadius, const Shadow& shadow) : cornerRadius_(cornerRadius), shadow_(shadow) {}

    const Shadow& shadow() const { return shadow_; }
    // Returns whether the colour changed.
    bool setColor(const QColor& color);
    // Draws the shadow of the rectangle `shape` at the painter's scale.
    void draw(QPainter& painter, const QRectF& shape);

private:
    double cornerRadius_;
    Shadow shadow_;
    StretchedShadow picture_;
    QSizeF pictureSize_;
    QPointF pictureOrigin_;
};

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

    const Shadow& shadow() const { return kept_.shadow(); }
    // A new colour; the picture is blurred again at the next paint (nothing when it is the same).
    void setColor(const QColor& color);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The shadow of a rounded rectangle of `size` at `scale` pixels a point; `origin` is where the
    // picture's top-left corner lies from the rectangle's.
    static StretchedShadow stretched(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                                     QPointF* origin);
    // The same drawn out in full.
    static QImage picture(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale,
                          QPointF* origin);

protected:
    void draw(QPainter* painter) override;

private:
    bool paintsIntoBackingStore(const QPainter& painter) const;

    QWidget* widget_;
    KeptRoundedShadow kept_;
};

// The same shadow drawn by a widget of its own, stacked right under the widget that casts it (a
// sibling, following its place, size, visibility and stacking). An effect on a widget draws every
// repaint of its children through itself and through the whole window above it; with the shadow
// beside it, a child that repaints many times a second (an animation) is repainted alone.
class RoundedShadowView : public QWidget {
    Q_OBJECT

public:
    RoundedShadowView(QWidget* caster, double cornerRadius, const Shadow& shadow);

    const Shadow& shadow() const { return kept_.shadow(); }
    QWidget* caster() const { return caster_; }
    // A new colour; the picture is blurred again at the next paint (nothing when it is the same).
    void setColor(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Joins the caster's parent, right under the caster, where its shadow falls.
    void follow();
    void place();

    QWidget* caster_;
    KeptRoundedShadow kept_;
};
