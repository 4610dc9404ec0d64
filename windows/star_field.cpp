/*
 * Draws a repeatable scatter of dots: each paint starts a fresh generator from the fixed seed,
 * turns its fractions into places, sizes and opacities, and fills one circle per dot.
 */
#include "windows/star_field.h"

#include "ui/palette.h"

namespace StarField {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
constexpr int kStateShift = 33;
constexpr std::uint64_t kSteps = 10000;

constexpr double kRadiusScale = 1.1;
constexpr double kRadiusBase = 0.5;
constexpr double kOpacityScale = 0.35;
constexpr double kOpacityBase = 0.12;

}  // namespace

double Generator::next() {
    // Unsigned arithmetic wraps modulo 2^64, as the generator wants.
    state_ = state_ * kMultiplier + kIncrement;
    // Drops the low bits, which repeat soonest in a generator modulo a power of two.
    return static_cast<double>((state_ >> kStateShift) % kSteps) / static_cast<double>(kSteps);
}

QList<Dot> dots(const QSizeF& size) {
    Generator generator;
    QList<Dot> result;
    result.reserve(kDotCount);
    for (int i = 0; i < kDotCount; ++i) {
        // Separate statements fix the order of the draws; swapping two would change the whole
        // pattern.
        const double x = generator.next() * size.width();
        const double y = generator.next() * size.height() * kUpperShare;
        // Radii run from 0.5 to just under 1.6, opacities from 0.12 to just under 0.47.
        const double radius = generator.next() * kRadiusScale + kRadiusBase;
        const double opacity = generator.next() * kOpacityScale + kOpacityBase;
        result.append({QPointF(x, y), radius, opacity});
    }
    return result;
}

void paint(QPainter& painter, const QSizeF& size) {
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const Dot& dot : dots(size)) {
        painter.setBrush(Palette::launchWhite(dot.opacity));
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
    painter.restore();
}

}  // namespace StarField
