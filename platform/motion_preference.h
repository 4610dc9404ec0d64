#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

// Whether the user asked the desktop to reduce motion. Read at each change of what is shown;
// `changed` fires when the answer changes. The environment variable KESTRIN_REDUCE_MOTION=1 forces
// it on.
class MotionPreference : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool reduceMotion() const = 0;

    // Whether KESTRIN_REDUCE_MOTION asks for reduced motion.
    static bool forcedByEnvironment();
    // The desktop's settings as the settings portal gives them: GNOME's "enable-animations" and
    // KDE's "AnimationDurationFactor" (either absent when the desktop did not answer). Motion is
    // reduced when animations are off or the factor is 0; allowed when neither answered.
    static bool reducedBySettings(const std::optional<bool>& gnomeAnimations,
                                  const std::optional<double>& kdeDurationFactor);

Q_SIGNALS:
    void changed();
};
