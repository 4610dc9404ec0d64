/*
 * Builds a closed loop of straight lines and circular arcs and answers questions about it by
 * length travelled. The factory adds pieces in travel order, and each one records the length
 * before it as its start, so the order of the add calls is the order of the path. Point lookup,
 * nearest-point search and the span mask all rely on those starts running on without gaps. Looser
 * tests, a distance to the full circle and bounding boxes, are there to rule pieces out before the
 * exact search. Once built, the path is read through const methods and does not change.
 */
#include "alerts/charge_edge_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace VectorMath;

// The path's measures in points of a screen 1117 points high, the height the light was designed on.
constexpr float kPoint = 1.0f / 1117.0f;
constexpr float kInset = 3 * kPoint;
constexpr float kCorner = 12 * kPoint;
constexpr float kDetourCorner = 6 * kPoint;
constexpr float kQuarterTurn = std::numbers::pi_v<float> * 0.5f;
constexpr float kPi = std::numbers::pi_v<float>;

// The angle `a` brought within half a turn of `reference`.
float wrapNear(float a, float reference) {
    // The result lies from half a turn below the reference up to, but not including, half a turn
    // above it. For example -135° near 225° gives floor(-180 / 360) = -1, so one turn is added and
    // the answer is 225°.
    const float turn = 2 * kPi;
    return a - turn * std::floor((a - reference + kPi) / turn);
}

}  // namespace

void ChargeEdgePath::addLine(Vec2 from, Vec2 to) {
    Piece piece;
    piece.from = from;
    piece.to = to;
    piece.start = length_;
    piece.length = VectorMath::length(to - from);
    pieces_.push_back(piece);
    length_ += piece.length;
}

// The sign of the sweep gives the direction of travel: with y pointing down, a positive sweep
// turns clockwise on screen. The length uses its absolute value, so lengths along the path keep
// growing on either kind of arc.
void ChargeEdgePath::addArc(Vec2 center, float radius, float angle, float sweep) {
    Piece piece;
    piece.isArc = true;
    piece.center = center;
    piece.radius = radius;
    piece.angle = angle;
    piece.sweep = sweep;
    piece.start = length_;
    piece.length = radius * std::fabs(sweep);
    pieces_.push_back(piece);
    length_ += piece.length;
}

ChargeEdgePath ChargeEdgePath::around(float aspect, const ChargeGeometry::Island& island) {
    ChargeEdgePath path;
    // The cap of a quarter of the shorter side leaves at least half of that side between the two
    // insets, so low stays below high in a very narrow frame.
    const float inset = std::min(kInset, std::min(aspect, 1.0f) * 0.25f);
    const Vec2 low{-aspect * 0.5f + inset, inset};
    const Vec2 high{aspect * 0.5f - inset, 1.0f - inset};
    // At half the shorter side the corner arcs just meet, so the straight edges between them never
    // get a negative length.
    const float corner = std::min(kCorner, std::min(high.x - low.x, high.y - low.y) * 0.5f);
    path.inset_ = inset;
    path.low_ = low;
    path.high_ = high;

    path.addLine({low.x, high.y - corner}, {low.x, low.y + corner});
    path.addArc({low.x + corner, low.y + corner}, corner, kPi, kQuarterTurn);

    // The detour around a hanging notch, when the notch fits between the two top corners.
    const float notchLeft = island.center.x - island.half.x;
    const float notchRight = island.center.x + island.half.x;
    // The detour's bottom runs one inset below the notch, while its walls run on the notch's own
    // left and right edges.
    const float notchBottom = island.center.y + island.half.y + inset;
    // Half of the half width keeps the bottom line at least half.x long, and half of the depth
    // keeps the walls from running backwards when both bends are taken off them.
    const float detour = std::min({kDetourCorner, island.half.x * 0.5f, (notchBottom - low.y) * 0.5f});
    const bool hasDetour = island.notch > 0.5f && detour > 0 && notchLeft - detour >= low.x + corner &&
                           notchRight + detour <= high.x - corner;
    if (hasDetour) {
        path.addLine({low.x + corner, low.y}, {notchLeft - detour, low.y});
        path.addArc({notchLeft - detour, low.y + detour}, detour, -kQuarterTurn, kQuarterTurn);
        path.addLine({notchLeft, low.y + detour}, {notchLeft, notchBottom - detour});
        // This bend turns the other way, from 180° down to 90°, to go from the left wall onto the
        // bottom line. The bend at the bottom's far end also has a negative sweep.
        path.addArc({notchLeft + detour, notchBottom - detour}, detour, kPi, -kQuarterTurn);
        const float bottomStart = path.length_;
        path.addLine({notchLeft + detour, notchBottom}, {notchRight - detour, notchBottom});
        // The last piece is still the bottom line here, so this must be read before the next arc
        // is added. The clamp keeps the landing point on that line.
        path.landingAlong_ =
            bottomStart + std::clamp(island.center.x - (notchLeft + detour), 0.0f, path.pieces_.back().length);
        path.addArc({notchRight - detour, notchBottom - detour}, detour, kQuarterTurn, -kQuarterTurn);
        path.addLine({notchRight, notchBottom - detour}, {notchRight, low.y + detour});
        path.addArc({notchRight + detour, low.y + detour}, detour, kPi, kQuarterTurn);
        path.addLine({notchRight + detour, low.y}, {high.x - corner, low.y});
    } else {
        const float topStart = path.length_;
        path.addLine({low.x + corner, low.y}, {high.x - corner, low.y});
        path.landingAlong_ =
            topStart + std::clamp(island.center.x - (low.x + corner), 0.0f, path.pieces_.back().length);
    }

    path.addArc({high.x - corner, low.y + corner}, corner, -kQuarterTurn, kQuarterTurn);
    path.addLine({high.x, low.y + corner}, {high.x, high.y - corner});
    path.addArc({high.x - corner, high.y - corner}, corner, 0, kQuarterTurn);
    path.addLine({high.x - corner, high.y}, {low.x + corner, high.y});
    path.addArc({low.x + corner, high.y - corner}, corner, kQuarterTurn, kQuarterTurn);
    return path;
}

Vec2 ChargeEdgePath::pointAt(float along) const {
    if (pieces_.empty() || !(length_ > 0)) return {};
    // Taking the floor wraps negative lengths too: on a path 5 long, -0.2 becomes 4.8.
    const float wrapped = along - length_ * std::floor(along / length_);
    auto piece = std::find_if(pieces_.begin(), pieces_.end(),
                              [wrapped](const Piece& p) { return wrapped < p.start + p.length; });
    // Rounding can leave the wrapped length at or past the last piece's end, where the search
    // finds nothing; the last piece then answers with its end point.
    if (piece == pieces_.end()) piece = pieces_.end() - 1;
    const float into = std::clamp(wrapped - piece->start, 0.0f, piece->length);
    if (!piece->isArc) {
        const float f = piece->length > 0 ? into / piece->length : 0.0f;
        return piece->from + (piece->to - piece->from) * f;
    }
    // Length along an arc divided by its radius is the angle turned, added or subtracted by the
    // direction of the sweep.
    const float a = piece->angle + (piece->sweep >= 0 ? 1.0f : -1.0f) * into / piece->radius;
    return {piece->center.x + piece->radius * std::cos(a), piece->center.y + piece->radius * std::sin(a)};
}

ChargeEdgePath::Hit ChargeEdgePath::nearest(const Piece& piece, Vec2 p) {
    if (!piece.isArc) {
        const Vec2 span = piece.to - piece.from;
        const float squared = dot(span, span);
        const float f = squared > 0 ? clamp01(dot(p - piece.from, span) / squared) : 0.0f;
        const Vec2 foot = piece.from + span * f;
        return {VectorMath::length(p - foot), piece.start + f * piece.length};
    }
    const float direction = piece.sweep >= 0 ? 1.0f : -1.0f;
    const float halfSweep = std::fabs(piece.sweep) * 0.5f;
    const float middle = piece.angle + piece.sweep * 0.5f;
    const Vec2 offset = p - piece.center;
    // Measuring from the arc's middle makes the clamp below choose the nearer end for a point
    // outside the arc. On an arc from -90° to 0°, a point at 170° wraps to -190°, which is 145°
    // before the middle at -45°, so it clamps to the start at -90°.
    const float a = wrapNear(std::atan2(offset.y, offset.x), middle);
    const float fromMiddle = std::clamp((a - middle) * direction, -halfSweep, halfSweep);
    const float onArc = middle + fromMiddle * direction;
    const Vec2 foot{piece.center.x + piece.radius * std::cos(onArc), piece.center.y + piece.radius * std::sin(onArc)};
    return {VectorMath::length(p - foot), piece.start + (fromMiddle + halfSweep) * piece.radius};
}

float ChargeEdgePath::distanceAtLeast(const Piece& piece, Vec2 p) {
    if (!piece.isArc) return nearest(piece, p).distance;
    // The arc is part of this circle, so the distance to the whole circle is never more than the
    // distance to the arc, and it needs no trigonometry.
    return std::fabs(VectorMath::length(p - piece.center) - piece.radius);
}

ChargeEdgePath::Box ChargeEdgePath::Box::grown(float by) const {
    // An empty box must stay empty: growing the default one by 0.6 would turn it into a real box
    // from 0.4 to 0.6.
    if (low.x > high.x) return *this;
    return {{low.x - by, low.y - by}, {high.x + by, high.y + by}};
}

ChargeEdgePath::Box ChargeEdgePath::Box::joined(const Box& other) const {
    // An empty side is skipped, because its placeholder corners would otherwise stretch the
    // result.
    if (low.x > high.x) return other;
    if (other.low.x > other.high.x) return *this;
    return {{std::min(low.x, other.low.x), std::min(low.y, other.low.y)},
            {std::max(high.x, other.high.x), std::max(high.y, other.high.y)}};
}

ChargeEdgePath::Box ChargeEdgePath::Box::around(Vec2 center, Vec2 half) {
    return {{center.x - half.x, center.y - half.y}, {center.x + half.x, center.y + half.y}};
}

ChargeEdgePath::Box ChargeEdgePath::bounds(const Piece& piece) {
    // The box covers the full circle, so it can be larger than the arc but never cuts any of it
    // off.
    if (piece.isArc) return Box::around(piece.center, {piece.radius, piece.radius});
    return {{std::min(piece.from.x, piece.to.x), std::min(piece.from.y, piece.to.y)},
            {std::max(piece.from.x, piece.to.x), std::max(piece.from.y, piece.to.y)}};
}

std::uint32_t ChargeEdgePath::piecesAlong(float from, float to) const {
    static_assert(sizeof(std::uint32_t) * 8 >= 19, "every piece has a bit");
    // Written as negated comparisons so that a NaN end also gives an empty mask, as a reversed
    // span does.
    if (!(to >= from) || !(length_ > 0)) return 0;
    // A span of a full length or more touches everything: 8 pieces give 255, and the 16 pieces of
    // a path with the detour give 65535.
    if (to - from >= length_) return (std::uint32_t(1) << pieces_.size()) - 1;
    const float start = from - length_ * std::floor(from / length_);
    // The end is left unwrapped. On a path 5 long, the span -0.2 to 0.3 becomes 4.8 to 5.3, which
    // takes in pieces ending at 4.8 or later and pieces starting at 0.3 or earlier. Touching
    // counts as overlap, so a neighbour that shares just an end point is included.
    const float end = start + (to - from);
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const float pieceEnd = piece.start + piece.length;
        // The span may run past the path's end into its start.
        const bool overlaps = (piece.start <= end && pieceEnd >= start) ||
                              (end > length_ && piece.start <= end - length_);
        if (overlaps) mask |= std::uint32_t(1) << i;
    }
    return mask;
}

ChargeEdgePath::Box ChargeEdgePath::bounds(std::uint32_t pieces) const {
    // Joining starts from the empty box, so a mask of 0 returns a box that contains nothing.
    Box box;
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (pieces & (std::uint32_t(1) << i)) box = box.joined(bounds(pieces_[i]));
    return box;
}
