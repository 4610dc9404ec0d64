/*
 * Fills the uniform block with values taken from an island, a palette and a timing, and converts
 * colours to and from its vectors. The three setters write separate fields, so their order does
 * not matter, and they leave the remaining fields as they were. Palette colours pass through with
 * their components unchanged, while a QColor goes through Qt's colour transform first.
 */
#include "alerts/charge_uniforms.h"

#include <QColorSpace>
#include <QColorTransform>

namespace {

constexpr qint64 kSmallChargerWatts = 30;
constexpr qint64 kStandardChargerWatts = 96;
constexpr qint64 kLargestChargerWatts = 140;
constexpr float kSmallChargerScale = 0.62f;
constexpr float kStandardChargerScale = 1.0f;
constexpr float kLargestChargerScale = 1.45f;

}  // namespace

float ChargeUniforms::powerScale(std::optional<qint64> watts) {
    if (!watts || *watts <= 0) return kStandardChargerScale;
    const qint64 w = *watts;
    if (w <= kSmallChargerWatts) return kSmallChargerScale;
    // Each ramp starts at the value where the range below it ends, so the scale never jumps: 63 W
    // is halfway from 30 to 96, giving 0.5 × 0.38 + 0.62 = 0.81.
    if (w <= kStandardChargerWatts)
        return static_cast<float>(w - kSmallChargerWatts) / static_cast<float>(kStandardChargerWatts - kSmallChargerWatts) *
                   (kStandardChargerScale - kSmallChargerScale) +
               kSmallChargerScale;
    if (w < kLargestChargerWatts)
        return static_cast<float>(w - kStandardChargerWatts) /
                   static_cast<float>(kLargestChargerWatts - kStandardChargerWatts) *
                   (kLargestChargerScale - kStandardChargerScale) +
               kStandardChargerScale;
    return kLargestChargerScale;
}

void ChargeUniforms::setIsland(const ChargeGeometry::Island& island) {
    notch = island.notch;
    physical = island.physical;
    ic = island.center;
    ib = island.half;
    ir = island.radius;
}

void ChargeUniforms::setPalette(const CometPalette& palette) {
    c0 = p3Color(palette.bright);
    c1 = p3Color(palette.brand);
    c2 = p3Color(palette.deep);
}

void ChargeUniforms::setTiming(const ChargeAnimationStyles::Timing& timing) {
    lab = timing.lab;
    lap = timing.lap;
}

Vec4 p3Color(const P3Color& colour) {
    return {colour.red, colour.green, colour.blue, 1.0f};
}

Vec4 p3Color(const QColor& srgb) {
    // Built on the first call and reused, as both colour spaces are fixed.
    static const QColorTransform toP3 =
        QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QColor source = srgb.toRgb();
    const QColor converted = toP3.isIdentity() ? source : toP3.map(source);
    const QColor used = converted.isValid() ? converted : source;
    return {used.redF(), used.greenF(), used.blueF(), 1.0f};
}

QColor p3Components(Vec4 colour) {
    // Clamping matters because fromRgbF turns red, green or blue outside 0…1 into an
    // extended-range colour and rejects such an alpha.
    return QColor::fromRgbF(VectorMath::clamp01(colour.x), VectorMath::clamp01(colour.y),
                            VectorMath::clamp01(colour.z), VectorMath::clamp01(colour.w));
}
