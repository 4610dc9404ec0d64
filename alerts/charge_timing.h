#pragma once

#include "alerts/charge_vector_math.h"
#include "settings/charge_animation_style.h"

#include <QString>
#include <QtGlobal>

namespace ChargeAnimationStyles {

// When the charge animation's parts happen, in seconds from its start.
struct Timing {
    Vec2 lap;         // the comet's laps around the screen edge and its travel time; (0, 0) otherwise
    Vec2 lab;         // when the charge label fades in and when it starts to fade out
    double duration;  // when the animation ends

    bool operator==(const Timing&) const = default;
};

// The comet runs 1 to 3 laps (fewer count as 1, more as 3) in (0.9 × laps + 1.8) × the speed
// scale seconds, the scale clamped to 0.5…2; the singularity ignores both and lasts 7.3 s.
Timing timing(ChargeAnimationStyle style, qint64 laps, double speedScale);

// "Timing(lap: (1.0, 2.7), lab: (4.2, 6.0), duration: 6.8)", every number in its own shortest
// round-trip form.
QString describe(const Timing& timing);

}  // namespace ChargeAnimationStyles
