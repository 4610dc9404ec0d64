#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

// A shadow as the designs give it: a colour (its opacity included), a blur radius and an offset, in
// points.
struct Shadow {
    QColor color;
    double radius = 0;
    QPointF offset;
};

// Blurs and shadows of painted pictures. A layer is painted offscreen in a target painter's own
// coordinates and at the target's resolution (whatever its scale, so the same drawing makes a 1x
// and a 2x picture alike), blurred or given shadows as a picture, then drawn into the target.
//
// A design radius is the reach of the blur: a Gaussian whose standard deviation is half of it,
// fading to nothing at about one and a half radii. The layer keeps only what lies inside its area,
// so callers grow their area by `reach`.
class BlurLayer {
public:
    // Covers `area`, in the target's current coordinates. The target's transform may scale and
    // move, not turn.
    BlurLayer(const QPainter& target, const QRectF& area);
    ~BlurLayer();
    BlurLayer(const BlurLayer&) = delete;
    BlurLayer& operator=(const BlurLayer&) = delete;

    // Paints into the layer in the target's coordinates, antialiased.
    QPainter& painter();
    // Pixels of the layer per point of the target's coordinates.
    double scale() const { return scale_; }

    // Blurs what was painted so far.
    void blur(double radius);
    // Puts the shadow of what was painted so far under it.
    void addShadow(const Shadow& shadow);
    // The shadow what was painted so far casts, alone: a picture of the layer's pixels (no scale
    // of its own), the shadow's offset applied.
    QImage castShadow(const Shadow& shadow);
    // Draws the layer into `target` with the target's state (clip, opacity, composition).
    void drawInto(QPainter& target);
    // The layer as it stands, at its scale, and where its top-left corner lies in the target's
    // coordinates (on a whole device pixel).
    QImage picture();
    QPointF origin() const { return area_.topLeft(); }

    // How far a blur of `radius` spreads beyond the shape, in the same unit.
    static double reach(double radius);
    // Blurs a picture with a Gaussian of `sigmaPixels` standard deviation (three box passes);
    // outside the picture counts as transparent. The picture keeps its size and format.
    static QImage blurred(const QImage& image, double sigmaPixels);
    // The picture's coverage in `color` (the colour's opacity times the picture's), not blurred.
    static QImage silhouette(const QImage& image, const QColor& color);

private:
    void endPainting();

    QRectF area_;
    double scale_ = 1;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

// A picture kept small: each run of alike rows is kept as one band of them, blitted as often as the
// run needs. Drawn, it shows the picture's pixels exactly.
struct RowRuns {
    struct Piece {
        QImage rows;
        int top = 0;     // the picture's row where the piece starts
        int height = 0;  // the picture's rows it covers: `rows` repeated
    };
    QList<Piece> pieces;
    double scale = 1;

    static RowRuns of(const QImage& picture);
    // Draws the picture with its top-left corner at `at`.
    void draw(QPainter& target, const QPointF& at) const;
    qsizetype bytes() const;
};

// The pictures paintKept and paintWithKeptShadows keep, the most recently drawn first, within a
// count and a budget of bytes.
namespace KeptPictures {

qsizetype bytes();
qsizetype count();
void clear();

// The picture `make` returns, kept under `key` beside the painted pictures, within the same count
// and budget: `key` names everything the picture shows, its scale included.
QImage image(const QString& key, const std::function<QImage()>& make);

}  // namespace KeptPictures

// `value` written in full for the key of something kept (a picture, a measure): numbers that differ
// at all give keys that differ.
QString keyNumber(double value);

// `paint` drawn with its shadows under it; each shadow is cast by everything before it (the
// drawing and the earlier shadows). `bounds` is where `paint` draws, in the target's coordinates.
void paintWithShadows(QPainter& target, const QRectF& bounds, const QList<Shadow>& shadows,
                      const std::function<void(QPainter&)>& paint);
// The same as paintWithShadows, from a picture kept under `key`, which names everything `paint`
// draws: a drawing that stays the same while it moves or fades is blurred once. Pictures are kept
// apart by the target's scale and by where `bounds` falls within a device pixel, and only the last
// few are kept.
void paintWithKeptShadows(QPainter& target, const QRectF& bounds, const QList<Shadow>& shadows,
                          const QString& key, const std::function<void(QPainter&)>& paint);
// `paint` drawn from a picture kept under `key`, as paintWithKeptShadows keeps one without shadows:
// a drawing that paints the same every time is painted once. A kept picture is blended onto the
// target as one piece, so it gives the same pixels as painting `paint` on the target only where
// `paint` draws a single shape, or where the target was clear or `paint` covers it opaquely first.
void paintKept(QPainter& target, const QRectF& bounds, const QString& key,
               const std::function<void(QPainter&)>& paint);
// The part within `part` of `paint`, which paints `area`, from a picture kept under `key`: where
// what lies within the part depends on painting the whole area as the target does (a gradient's
// pixels follow where its spans start).
void paintKeptPart(QPainter& target, const QRectF& part, const QRectF& area, const QString& key,
                   const std::function<void(QPainter&)>& paint);
// `paint` drawn blurred by `radius`.
void paintBlurred(QPainter& target, const QRectF& bounds, double radius,
                  const std::function<void(QPainter&)>& paint);
