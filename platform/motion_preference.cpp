/*
 * Answers whether motion should be reduced from the environment and from desktop settings passed
 * in by the caller.
 */
#include "platform/motion_preference.h"

bool MotionPreference::forcedByEnvironment() {
    return qEnvironmentVariable("KESTRIN_REDUCE_MOTION") == QStringLiteral("1");
}

bool MotionPreference::reducedBySettings(const std::optional<bool>& gnomeAnimations,
                                         const std::optional<double>& kdeDurationFactor) {
    // An absent optional equals neither false nor 0.0, so a desktop that did not answer never
    // reduces motion.
    return gnomeAnimations == false || kdeDurationFactor == 0.0;
}
