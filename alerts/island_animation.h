#pragma once

// How the island's views move to a new state the presenter set: at once, along a spring, or along
// an eased curve of a fixed duration, after an optional delay.
struct IslandAnimation {
    enum class Curve { none, spring, easeIn, easeOut, easeInOut };

    Curve curve = Curve::none;
    double responseSeconds = 0;  // spring
    double dampingFraction = 1;  // spring
    double durationSeconds = 0;  // eased curves
    double delaySeconds = 0;

    static constexpr IslandAnimation immediate() { return {}; }
    static constexpr IslandAnimation spring(double response, double damping) {
        return {Curve::spring, response, damping, 0, 0};
    }
    static constexpr IslandAnimation eased(Curve curve, double duration, double delay = 0) {
        return {curve, 0, 1, duration, delay};
    }

    bool operator==(const IslandAnimation&) const = default;
};

// The island's animations, normal and with Reduce Motion.
namespace IslandAnimations {

// A face change and a change of the pill's content.
constexpr IslandAnimation face(bool reduceMotion) {
    return reduceMotion ? IslandAnimation::eased(IslandAnimation::Curve::easeInOut, 0.22)
                        : IslandAnimation::spring(0.52, 0.8);
}
constexpr IslandAnimation hide(bool reduceMotion) {
    return reduceMotion ? IslandAnimation::eased(IslandAnimation::Curve::easeIn, 0.2)
                        : IslandAnimation::spring(0.42, 0.92);
}
// The close glyph, the same either way.
constexpr IslandAnimation closeGlyph() {
    return IslandAnimation::eased(IslandAnimation::Curve::easeOut, 0.16);
}
// The battery liquid of a dropping card rising from empty (only without Reduce Motion).
constexpr IslandAnimation fillRise() {
    return IslandAnimation::eased(IslandAnimation::Curve::easeOut, 1.0, 0.2);
}

}  // namespace IslandAnimations
