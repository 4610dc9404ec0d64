#pragma once

#include "alerts/charge_geometry.h"
#include "alerts/charge_vector_math.h"

#include <cstdint>
#include <vector>

// The path the charge light runs along: just inside the frame's edge, from the lower end of the
// left edge up, across the top (around a hanging notch, down its wall, along its bottom and up
// again), down the right edge and back along the bottom. Lengths are in frame heights, x from the
// frame's horizontal centre, y down from its top edge.
class ChargeEdgePath {
public:
    // One straight line or circular arc of the path.
    struct Piece {
        bool isArc = false;
        Vec2 from;  // a line's ends
        Vec2 to;
        Vec2 center;  // an arc: center + radius × (cos a, sin a) for a from angle to angle + sweep
        float radius = 0;
        float angle = 0;
        float sweep = 0;
        float start = 0;  // length of the path before this piece
        float length = 0;
    };

    // Where a point lies against one piece: its distance from the piece, and how far along the
    // path the piece's nearest point is.
    struct Hit {
        float distance = 0;
        float along = 0;
    };

    // The path inside a frame of `aspect` (width over height), with the notch detour when the
    // island is a hanging notch.
    static ChargeEdgePath around(float aspect, const ChargeGeometry::Island& island);

    float length() const { return length_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    // How far along the path the light lands: the middle of the notch's bottom, or the point of
    // the top edge above the island's centre.
    float landingAlong() const { return landingAlong_; }
    Vec2 pointAt(float along) const;

    static Hit nearest(const Piece& piece, Vec2 p);
    // A cheap lower bound of a point's distance from a piece, to skip pieces far from it.
    static float distanceAtLeast(const Piece& piece, Vec2 p);

    // An axis-aligned box; an empty one contains nothing.
    struct Box {
        Vec2 low{1, 1};
        Vec2 high{0, 0};

        bool contains(Vec2 p) const { return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y; }
        Box grown(float by) const;
        Box joined(const Box& other) const;
        static Box around(Vec2 center, Vec2 half);
    };
    static Box bounds(const Piece& piece);

    // The pieces (bit i for piece i) that some part of the path from `from` to `to` lies on;
    // lengths wrap around the path.
    std::uint32_t piecesAlong(float from, float to) const;
    // The box around the given pieces.
    Box bounds(std::uint32_t pieces) const;

    // How far the path keeps from the frame's edge, and the inside rectangle's extent.
    float inset() const { return inset_; }
    Vec2 low() const { return low_; }    // left and top of the path's rectangle
    Vec2 high() const { return high_; }  // right and bottom

private:
    void addLine(Vec2 from, Vec2 to);
    void addArc(Vec2 center, float radius, float angle, float sweep);

    std::vector<Piece> pieces_;
    float length_ = 0;
    float landingAlong_ = 0;
    float inset_ = 0;
    Vec2 low_;
    Vec2 high_;
};
