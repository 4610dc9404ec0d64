/*
 * Decides from the passed state alone how the hero's edge line glows; updateBreathing starts a
 * breath only under conditions where edgeLineForm picks the painted line.
 */
#include "tabs/hero_glow_rules.h"

namespace HeroGlow {

EdgeLineForm edgeLineForm(const Conditions& c) {
    const bool layer =
        c.panelOpen && c.hasSnapshot && c.isCharging && !c.reduceMotion && !c.renderingImage && !c.qaOldGlow;
    return layer ? EdgeLineForm::layer : EdgeLineForm::painted;
}

BreathingUpdate updateBreathing(const Conditions& c, std::optional<double> glowPhase, bool breathing) {
    constexpr double kPhaseMiddle = 0.5;
    if (!c.panelOpen || !c.hasSnapshot || !c.isCharging || c.reduceMotion) return {false, false};
    if (!c.renderingImage && !c.qaOldGlow) return {false, false};
    if (glowPhase) return {*glowPhase > kPhaseMiddle, false};
    // Neither a value nor an animation goes back, so repeated updates do not restart a breath
    // already running.
    if (breathing) return {std::nullopt, false};
    return {true, true};
}

EdgeLineGlow edgeLineGlow(bool hasSnapshot, bool isCharging, bool reduceMotion, bool breathe) {
    if (!hasSnapshot || !isCharging) return {0.85, 5};
    if (reduceMotion) return {0.9, 6};
    return breathe ? EdgeLineGlow{1.0, 7} : EdgeLineGlow{0.45, 3.5};
}

}  // namespace HeroGlow
