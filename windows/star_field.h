#pragma once

#include <QList>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <cstdint>

// The star prompt's night sky: 42 small white dots in the upper 62 % of the backdrop, the same on
// every draw and at every size (their places scale with the size).
namespace StarField {

constexpr int kDotCount = 42;
constexpr double kUpperShare = 0.62;
// The generator's fixed starting state.
constexpr std::uint64_t kSeed = 0x4B657374'72696E21ULL;

struct Dot {
    QPointF centre;
    double radius = 0;
    double opacity = 0;

    bool operator==(const Dot&) const = default;
};

// A 64-bit linear congruential generator (multiplier 6364136223846793005, increment
// 1442695040888963407, modulo 2^64). Each draw advances the state first and then reads it, so the
// first draw already comes from the advanced state.
class Generator {
public:
    explicit Generator(std::uint64_t state = kSeed) : state_(state) {}
    // A fraction from 0 to 0.9999: (state >> 33) % 10000 / 10000.
    double next();
    std::uint64_t state() const { return state_; }

private:
    std::uint64_t state_;
};

// The dots for a backdrop of `size`: per dot four draws, in order x, y, radius, opacity.
QList<Dot> dots(const QSizeF& size);
void paint(QPainter& painter, const QSizeF& size);

}  // namespace StarField
