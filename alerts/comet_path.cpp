/*
 * Flattens straight lines and quadratic curves into a polyline and keeps, beside each point, the
 * length run up to it, so cutting by a fraction is a search through ascending lengths. Both
 * builders begin with moveTo, because the later steps continue from the last point stored. pointAt
 * turns a fraction into a position, trimmed puts two such positions around the points between
 * them, and piece expresses a range that starts below zero as one or two trims.
 */
#include "alerts/comet_path.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// Straight pieces a quadratic curve is cut into: the corners are small, a dozen is smooth.
constexpr int kCurveSteps = 12;
// The notch's own corners.
constexpr double kNotchCorner = 6;

}  // namespace

// Drops whatever was built before. From here on the two vectors grow together, so the length at an
// index belongs to the point at that index.
void CometPath::moveTo(QPointF point) {
    points_ = {point};
    lengths_ = {0};
}

void CometPath::lineTo(QPointF point) {
    // back() needs an earlier point, so moveTo must have run first.
    const double step = QLineF(points_.back(), point).length();
    points_.push_back(point);
    lengths_.push_back(lengths_.back() + step);
}

void CometPath::quadTo(QPointF control, QPointF point) {
    const QPointF from = points_.back();
    // Starts at 1 because `from` is stored already; the last step has t = 1, so the curve ends
    // exactly on `point`.
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = static_cast<double>(i) / kCurveSteps;
        const double u = 1 - t;
        lineTo(u * u * from + 2 * u * t * control + t * t * point);
    }
}

void CometPath::close() {
    if (!points_.empty()) lineTo(points_.front());
}

CometPath CometPath::edge(QSizeF size, const std::optional<QRectF>& notch, double inset, double corner) {
    const QRectF r(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    const double c = corner;
    CometPath path;
    path.moveTo({r.left(), r.bottom() - c});
    path.lineTo({r.left(), r.top() + c});
    path.quadTo(r.topLeft(), {r.left() + c, r.top()});
    if (notch && notch->width() > 0) {
        // The notch's own top is not read: with a height of 32 and an inset of 2 its bottom lies
        // at 34.
        const double nx0 = notch->left(), nx1 = notch->right(), nb = notch->height() + r.top();
        const double k = kNotchCorner;
        path.lineTo({nx0 - k, r.top()});
        path.quadTo({nx0, r.top()}, {nx0, r.top() + k});
        path.lineTo({nx0, nb - k});
        path.quadTo({nx0, nb}, {nx0 + k, nb});
        path.lineTo({nx1 - k, nb});
        path.quadTo({nx1, nb}, {nx1, nb - k});
        path.lineTo({nx1, r.top() + k});
        path.quadTo({nx1, r.top()}, {nx1 + k, r.top()});
    }
    path.lineTo({r.right() - c, r.top()});
    path.quadTo(r.topRight(), {r.right(), r.top() + c});
    path.lineTo({r.right(), r.bottom() - c});
    path.quadTo(r.bottomRight(), {r.right() - c, r.bottom()});
    path.lineTo({r.left() + c, r.bottom()});
    path.quadTo(r.bottomLeft(), {r.left(), r.bottom() - c});
    path.close();
    return path;
}

CometPath CometPath::notchOutline(const std::optional<QRectF>& notch, double inset) {
    CometPath path;
    if (!notch || notch->width() <= 0) return path;
    const double nx0 = notch->left(), nx1 = notch->right(), nb = notch->height() + inset;
    const double k = kNotchCorner;
    path.moveTo({nx0 - k, inset});
    path.quadTo({nx0, inset}, {nx0, inset + k});
    path.lineTo({nx0, nb - k});
    path.quadTo({nx0, nb}, {nx0 + k, nb});
    path.lineTo({nx1 - k, nb});
    path.quadTo({nx1, nb}, {nx1, nb - k});
    path.lineTo({nx1, inset + k});
    path.quadTo({nx1, inset}, {nx1 + k, inset});
    return path;
}

QPointF CometPath::pointAt(double fraction) const {
    if (points_.empty()) return {};
    const double at = std::clamp(fraction, 0.0, 1.0) * length();
    // Finds the first point beyond `at`, which skips pieces without length. With lengths 0, 10 and
    // 30, fraction 0.5 gives 15, index 2 and t = 0.25.
    const auto after = std::upper_bound(lengths_.begin(), lengths_.end(), at);
    if (after == lengths_.begin()) return points_.front();
    if (after == lengths_.end()) return points_.back();
    const size_t i = static_cast<size_t>(after - lengths_.begin());
    const double span = lengths_[i] - lengths_[i - 1];
    const double t = span > 0 ? (at - lengths_[i - 1]) / span : 0;
    return points_[i - 1] + (points_[i] - points_[i - 1]) * t;
}

QPolygonF CometPath::trimmed(double from, double to) const {
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (isEmpty() || to <= from || length() <= 0) return {};
    const double start = from * length(), end = to * length();
    QPolygonF part;
    part << pointAt(from);
    for (size_t i = 0; i < points_.size(); ++i) {
        // Only points strictly inside the range are copied; pointAt supplies both ends, so a point
        // lying exactly on a cut is not added twice.
        if (lengths_[i] <= start) continue;
        if (lengths_[i] >= end) break;
        part << points_[i];
    }
    part << pointAt(to);
    return part;
}

std::optional<QPointF> CometPath::endOfTrim(double from, double to) const {
    const QPolygonF part = trimmed(from, to);
    if (part.isEmpty()) return std::nullopt;
    return part.back();
}

QList<QPolygonF> CometPath::piece(double from, double to) const {
    if (from >= 0) {
        const QPolygonF part = trimmed(from, to);
        return part.isEmpty() ? QList<QPolygonF>{} : QList<QPolygonF>{part};
    }
    // Both ends before the beginning: the whole piece lies at the path's end.
    if (to < 0) {
        // One turn is added to both ends: -0.3 to -0.1 becomes 0.7 to 0.9.
        const QPolygonF part = trimmed(from + 1, to + 1);
        return part.isEmpty() ? QList<QPolygonF>{} : QList<QPolygonF>{part};
    }
    // The tail comes before the head, in the direction of travel: -0.1 to 0.2 gives 0.9 to 1, then
    // 0 to 0.2. With `to` at 0 the head is empty and left out.
    QList<QPolygonF> parts;
    const QPolygonF tail = trimmed(from + 1, 1);
    if (!tail.isEmpty()) parts << tail;
    const QPolygonF head = trimmed(0, to);
    if (!head.isEmpty()) parts << head;
    return parts;
}
