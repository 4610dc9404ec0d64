#pragma once

#include <optional>

// The Mac tab hero's two glow rules: which form its edge line takes (the layer-drawn breathing
// line or the line painted with two shadows), and when the painted line breathes. Pure functions
// of the hero's state, shared by the hero and the self-test.
namespace HeroGlow {

struct Conditions {
    bool panelOpen = false;  // the panel is open on the Mac tab
    bool hasSnapshot = false;
    bool isCharging = false;
    bool reduceMotion = false;
    bool renderingImage = false;  // a render mode draws the hero into an image
    bool qaOldGlow = false;       // "--qaoldglow"
};

enum class EdgeLineForm {
    painted,  // a 2-point line with a shadow and a halo shadow, steady or breathing by `breathe`
    layer,    // the breathing glow line, which breathes by itself while it is in a window
};

// The layer form only while the panel is open, the battery charges, motion is allowed, nothing
// renders offscreen and "--qaoldglow" is absent; the painted form otherwise.
EdgeLineForm edgeLineForm(const Conditions& conditions);

// How the hero's `breathe` state changes on a breathing update.
struct BreathingUpdate {
    std::optional<bool> breathe;  // the new value; none leaves it as it is
    bool animated = false;        // set inside an ease-in-out animation of 2.8 s, reversing, forever

    bool operator==(const BreathingUpdate&) const = default;
};

// The breathing update: false at once unless the panel shows a charging battery with motion
// allowed; false at once too when the layer line breathes instead (no render mode, no
// "--qaoldglow"); a frozen `glowPhase` sets it at once (true above 0.5); otherwise it starts
// breathing unless it already does.
BreathingUpdate updateBreathing(const Conditions& conditions, std::optional<double> glowPhase,
                                bool breathing);

// The painted line's glow: its shadow's opacity and radius (the halo takes 0.55 of the opacity and
// 2.3 times the radius).
struct EdgeLineGlow {
    double opacity = 0;
    double radius = 0;

    bool operator==(const EdgeLineGlow&) const = default;
};
inline constexpr double kHaloOpacityScale = 0.55;
inline constexpr double kHaloRadiusScale = 2.3;
inline constexpr double kBreathHalfCycleSeconds = 2.8;

EdgeLineGlow edgeLineGlow(bool hasSnapshot, bool isCharging, bool reduceMotion, bool breathe);

}  // namespace HeroGlow
