#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>

#include <limits>
#include <optional>

// A small layer model for painted glows: a layer's shadow values and the animations running on
// them, kept as values a test can read (the key paths, the cadence, the timing function) and a
// painter can evaluate at a moment.

// The named timing curves an animation may use.
namespace TimingFunctions {
inline const QString easeInEaseOut = QStringLiteral("easeInEaseOut");
inline const QString linear = QStringLiteral("linear");

// The curve's progress at `x` (0…1): ease-in-ease-out is the cubic Bézier (0.42, 0) (0.58, 1).
double evaluate(const QString& name, double x);
}  // namespace TimingFunctions

// One value moving from `fromValue` to `toValue`, named by the layer property it drives.
struct BasicAnimation {
    QString keyPath;
    double fromValue = 0;
    double toValue = 0;

    bool operator==(const BasicAnimation&) const = default;
};

// Animations that run together with one cadence.
struct AnimationGroup {
    double duration = 0;  // seconds of one pass
    bool autoreverses = false;
    double repeatCount = 0;  // passes (an autoreversing pass goes there and back); infinity: forever
    QString timingFunction = TimingFunctions::linear;
    QList<BasicAnimation> animations;
    double beginSeconds = 0;  // when it was added, on the clock the layer is evaluated with

    bool operator==(const AnimationGroup&) const = default;

    // The curve's progress (0…1) at `seconds` on that clock; the end when it has run out.
    double progressAt(double seconds) const;
};

inline constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

// A layer's drawable values: a solid background and a shadow around its shape.
struct GlowLayer {
    inline static const QString shadowOpacityKey = QStringLiteral("shadowOpacity");
    inline static const QString shadowRadiusKey = QStringLiteral("shadowRadius");

    QRectF frame;
    QColor backgroundColor = Qt::transparent;
    QColor shadowColor = Qt::transparent;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    QMap<QString, AnimationGroup> animations;

    const AnimationGroup* animation(const QString& key) const;
    void addAnimation(const QString& key, const AnimationGroup& group);
    void removeAllAnimations() { animations.clear(); }

    // The shadow's radius as shown at `seconds`: the stored value where no animation drives it.
    double presentedShadowRadius(double seconds) const {
        return presented(shadowRadiusKey, shadowRadius, seconds);
    }

private:
    double presented(const QString& keyPath, double stored, double seconds) const;
};
