#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// A path flattened into a polyline with the length run up to each of its points, so pieces of it
// can be cut by fractions of its length (the drawn comet's edge path and the notch's outline).
class CometPath {
public:
    CometPath() = default;

    // The edge path just inside an area of `size` points, y down: from the lower end of the left
    // edge up, across the top (down around the notch, along its bottom and up again), down the right
    // edge and back along the bottom, closed; rounded corners of `corner` points, `inset` from the
    // edge. A notch of no width makes no detour.
    static CometPath edge(QSizeF size, const std::optional<QRectF>& notch, double inset, double corner);
    // The notch's outline at the top: down its left wall, along its bottom and up its right wall,
    // open; empty without a notch of positive width.
    static CometPath notchOutline(const std::optional<QRectF>& notch, double inset);

    bool isEmpty() const { return points_.size() < 2; }
    double length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    const std::vector<QPointF>& points() const { return points_; }

    // The part from fraction `from` to `to` (each clamped to 0…1) of the length; empty when it has
    // no length or the path has none.
    QPolygonF trimmed(double from, double to) const;
    // The last point of that part, or none when it is empty.
    std::optional<QPointF> endOfTrim(double from, double to) const;
    // The part from `from` to `to` where `from` may be negative: a piece that starts before the
    // path's beginning wraps round from its end: the path's last part joined with its first up to
    // `to`, or only a part of the last when `to` lies before the beginning too.
    QList<QPolygonF> piece(double from, double to) const;
    // The point at a fraction of the length.
    QPointF pointAt(double fraction) const;

private:
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void quadTo(QPointF control, QPointF point);
    void close();

    std::vector<QPointF> points_;
    std::vector<double> lengths_;
};
