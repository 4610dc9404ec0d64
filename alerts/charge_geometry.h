#pragma once

#include "alerts/charge_vector_math.h"

#include <QRectF>
#include <QString>

#include <optional>

// Where the charge animation's light lands: the island at the top of the screen, a real hanging
// notch, a pill drawn at a measured rectangle, or a fallback pill. Lengths are fractions of the
// height of the area the animation covers; x is measured from that area's horizontal centre,
// positive to the right, y from its top edge, positive downwards.
namespace ChargeGeometry {

struct Island {
    float notch = 0;     // 1 on a real hanging notch
    float physical = 0;  // 1 when measured (a notch or a drawn pill), 0 for the fallback
    Vec2 center;
    Vec2 half;  // half the width, half the height
    float radius = 0;

    bool operator==(const Island&) const = default;
};

// The island of a notch rectangle (in points of the area, from its top-left corner). A rectangle
// without positive width and height gives the fallback pill; `drawnPill` draws a pill at the
// rectangle instead of treating it as a hanging notch.
Island island(const std::optional<QRectF>& notch, bool drawnPill, double areaWidth, double areaHeight);

// "Island(notch: 1.0, physical: 1.0, center: (0.0, 0.0), half: (0.08952551, 0.028648164),
// radius: 0.008594449)", every number in its own shortest round-trip form.
QString describe(const Island& island);

}  // namespace ChargeGeometry
