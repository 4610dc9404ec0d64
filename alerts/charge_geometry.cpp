#include "alerts/charge_geometry.h"

#include "platform/decimal_text.h"

#include <algorithm>

namespace ChargeGeometry {

namespace {

// A hanging notch's corners are rounded by 0.3 of its height, at most this fraction of the area.
constexpr float kNotchCornerPerHeight = 0.3f;
constexpr float kLargestNotchCorner = 0.009f;
constexpr Island kFallback{0.0f, 0.0f, {0.0f, 0.03f}, {0.075f, 0.017f}, 0.017f};

}  // namespace

Island island(const std::optional<QRectF>& notch, bool drawnPill, double areaWidth, double areaHeight) {
    if (!notch || !(notch->width() > 0) || !(notch->height() > 0)) return kFallback;
    const float unit = std::max(1.0f, static_cast<float>(areaHeight));
    const float width = static_cast<float>(notch->width());
    const float height = static_cast<float>(notch->height());
    const float midX = static_cast<float>(notch->x()) + width * 0.5f;
    const float centerX = (midX - static_cast<float>(areaWidth) * 0.5f) / unit;
    const float halfX = width * 0.5f / unit;
    if (drawnPill) {
        const float midY = static_cast<float>(notch->y()) + height * 0.5f;
        const float halfY = height * 0.5f / unit;
        return {0.0f, 1.0f, {centerX, midY / unit}, {halfX, halfY}, halfY};
    }
    // A hanging notch is centred on the top edge with its full height as half height, so the
    // shape reaches as far above the edge as below it and only its lower half shows.
    const float corner = std::min(kNotchCornerPerHeight * height / unit, kLargestNotchCorner);
    return {1.0f, 1.0f, {centerX, 0.0f}, {halfX, height / unit}, corner};
}

QString describe(const Island& island) {
    return "Island(notch: " + shortestFloatDecimal(island.notch) + ", physical: " +
           shortestFloatDecimal(island.physical) + ", center: " + VectorMath::describe(island.center) + ", half: " +
           VectorMath::describe(island.half) + ", radius: " + shortestFloatDecimal(island.radius) + ")";
}

}  // namespace ChargeGeometry
