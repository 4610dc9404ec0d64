/*
 * Holds the alert and charge animation preferences in memory, filled once from the settings store
 * at construction. Each setter changes the member and writes the store at once, between the
 * `willChange` and `changed` signals, so the two stay in step. The `StoredValue` functions accept
 * a value saved as another kind, such as text or a real, and report nothing only when the key is
 * absent, which is when a default applies. The static readers take a store directly and need no
 * instance; they apply their own defaults and limits.
 */
#include "settings/alert_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These names are how saved values are found again. Renaming one leaves the old value unread, and
// the setting falls back to its default.
constexpr const char* kEnabled = "alertEnabled";
constexpr const char* kChargeProtect = "alertChargeProtect";
constexpr const char* kChargeTarget = "alertChargeTarget";
constexpr const char* kLowPredictive = "alertLowPredictive";
constexpr const char* kLowThreshold = "alertLowThreshold";
constexpr const char* kStickyLow = "alertStickyLow";
constexpr const char* kLowNotificationCenter = "alertLowNotificationCenter";
constexpr const char* kHeat = "alertHeat";
constexpr const char* kHeatThresholdC = "alertHeatThresholdC";
constexpr const char* kFullyCharged = "alertFullyCharged";
constexpr const char* kDeviceLow = "alertDeviceLow";
constexpr const char* kDeviceSticky = "alertDeviceSticky";
constexpr const char* kSleepDrain = "alertSleepDrain";
constexpr const char* kSleepDrainThreshold = "alertSleepDrainThreshold";
constexpr const char* kCapacityWarning = "alertCapacityWarning";
constexpr const char* kCapacityWarningLimit = "alertCapacityWarningLimit";
constexpr const char* kChargeGlow = "alertChargeGlow";
constexpr const char* kChargeGlowLaps = "alertChargeGlowLaps";
constexpr const char* kChargeGlowSpeed = "alertChargeGlowSpeed";
constexpr const char* kChargeGlowColor = "alertChargeGlowColor";
constexpr const char* kChargeGlowBackdrop = "alertChargeGlowBackdrop";
constexpr const char* kChargeAnimationStyle = "chargeAnimationStyle";
constexpr const char* kSingularityColor = "chargeSingularityColor";

constexpr qint64 kLowestCapacityWarningLimit = 60;
constexpr qint64 kHighestCapacityWarningLimit = 90;
constexpr qint64 kFewestGlowLaps = 1;
constexpr qint64 kMostGlowLaps = 3;
constexpr qint64 kDefaultGlowLaps = 2;
// The three speeds must stay consecutive with slow lowest and fast highest, since the constructor
// uses those two as the ends of its clamp.
constexpr qint64 kSlowGlowSpeed = 0;
constexpr qint64 kNormalGlowSpeed = 1;
constexpr qint64 kFastGlowSpeed = 2;
constexpr double kSlowSpeedScale = 1.55;  // the comet's travel time is multiplied by these
constexpr double kFastSpeedScale = 0.72;
constexpr double kNormalSpeedScale = 1.0;
constexpr qint64 kDefaultSingularityColor = 3;
constexpr double kDefaultHeatThresholdC = 45.0;

// Keeps a stored index inside the palette: -1 becomes 0, and anything past the end becomes the
// last entry.
qint64 clampPaletteIndex(qint64 index) {
    return std::clamp<qint64>(index, 0, AlertSettings::kCometPaletteCount - 1);
}

// A text's leading number, as a settings store of the Mac reads one: white space, an optional
// sign and digits; anything else reads as 0.
qint64 leadingInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    // Takes one sign at most and steps past it. In "--5" the second sign is not a digit, so the
    // result is 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    qint64 value = 0;
    // The largest value that can still take one more digit: ten times this plus 9 stays below the
    // maximum of `qint64`, so the multiplication below cannot overflow.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 9;
    // `isDigit` also accepts digits of other scripts, so the code point test limits it to ASCII.
    // Reading stops at the first other character: " -42abc" gives -42 and "12.7" gives 12.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        // A number too long to fit keeps the digits read so far instead of wrapping round.
        if (value > kLimit) break;
        value = value * 10 + text[i].digitValue();
    }
    return negative ? -value : value;
}

// Yes, true and any non-zero leading digit read as true.
bool leadingBoolean(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    while (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == '0')) ++i;
    // Signs and zeros have been skipped, so "", "0" and "-00" end here as false, while "007" goes
    // on to its 7 and reads as true.
    if (i >= text.size()) return false;
    const QChar first = text[i];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
}

// Drops the fraction towards zero, so 79.9 gives 79. NaN and both infinities give 0; they have to
// be caught first, because a clamp lets NaN through.
qint64 realToInteger(double value) {
    if (!std::isfinite(value)) return 0;
    // Just under the `qint64` maximum of about 9.22e18. Converting a double outside the integer's
    // range is undefined behaviour, so the clamp must come before the cast.
    constexpr double kLimit = 9.2e18;
    return static_cast<qint64>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

namespace StoredValue {

// Nothing means the key is absent, and the caller then supplies its default. A present value
// always yields an answer, so the default is not used for it.
std::optional<bool> boolean(const Defaults& defaults, const QString& key) {
    const auto kind = defaults.kindOf(key);
    if (!kind) return std::nullopt;
    switch (*kind) {
        case Defaults::Kind::Boolean:
            return defaults.boolean(key).value_or(false);
        case Defaults::Kind::Integer:
            return defaults.integer(key).value_or(0) != 0;
        case Defaults::Kind::Real:
            return defaults.real(key).value_or(0) != 0;
        case Defaults::Kind::Text:
            return leadingBoolean(defaults.text(key).value_or(QString()));
        // A kind with no sensible truth value, yet present: it reads as false, not as missing.
        default:
            return false;
    }
}

// Follows the same rule as `boolean`: nothing only for an absent key, and 0 for a kind that cannot
// be read as a number. A stored true gives 1, a real 20.6 gives 20 and the text "80%" gives 80.
std::optional<qint64> integer(const Defaults& defaults, const QString& key) {
    const auto kind = defaults.kindOf(key);
    if (!kind) return std::nullopt;
    switch (*kind) {
        case Defaults::Kind::Boolean:
            return defaults.boolean(key).value_or(false) ? 1 : 0;
        case Defaults::Kind::Integer:
            return defaults.integer(key).value_or(0);
        case Defaults::Kind::Real:
            return realToInteger(defaults.real(key).value_or(0));
        case Defaults::Kind::Text:
            return leadingInteger(defaults.text(key).value_or(QString()));
        default:
            return 0;
    }
}

}  // namespace StoredValue

// The store is moved into `d_` before the body runs, so the reads below must go through `d_`; the
// parameter has been moved from. Nothing is written here, so defaults stay out of the store until
// a setter is called.
AlertSettings::AlertSettings(Defaults defaults, QObject* parent) : QObject(parent), d_(std::move(defaults)) {
    auto boolean = [this](const char* key, bool fallback) {
        return StoredValue::boolean(d_, key).value_or(fallback);
    };
    auto integer = [this](const char* key, qint64 fallback) {
        return StoredValue::integer(d_, key).value_or(fallback);
    };
    enabled_ = boolean(kEnabled, true);
    chargeProtect_ = boolean(kChargeProtect, true);
    chargeTarget_ = integer(kChargeTarget, 80);
    lowPredictive_ = boolean(kLowPredictive, true);
    lowThreshold_ = integer(kLowThreshold, 20);
    stickyLow_ = boolean(kStickyLow, true);
    lowNotificationCenter_ = boolean(kLowNotificationCenter, false);
    heat_ = boolean(kHeat, true);
    heatThresholdC_ = integer(kHeatThresholdC, 45);
    fullyCharged_ = boolean(kFullyCharged, false);
    deviceLow_ = boolean(kDeviceLow, true);
    deviceSticky_ = boolean(kDeviceSticky, true);
    sleepDrain_ = boolean(kSleepDrain, true);
    sleepDrainThreshold_ = integer(kSleepDrainThreshold, 15);
    capacityWarning_ = boolean(kCapacityWarning, false);
    // The store can hold any number, so values with a fixed range are limited on loading: a stored
    // 100 becomes 90 and a stored 10 becomes 60.
    capacityWarningLimit_ = std::clamp(integer(kCapacityWarningLimit, 80), kLowestCapacityWarningLimit,
                                       kHighestCapacityWarningLimit);
    chargeGlow_ = boolean(kChargeGlow, true);
    chargeGlowLaps_ = std::clamp(integer(kChargeGlowLaps, kDefaultGlowLaps), kFewestGlowLaps, kMostGlowLaps);
    chargeGlowSpeed_ =
        std::clamp(integer(kChargeGlowSpeed, kNormalGlowSpeed), kSlowGlowSpeed, kFastGlowSpeed);
    chargeGlowColor_ = clampPaletteIndex(integer(kChargeGlowColor, 0));
    chargeGlowBackdrop_ = boolean(kChargeGlowBackdrop, true);
    // Uses the static reader, so that the instance and callers without one settle on the same
    // style.
    chargeAnimationStyle_ = readAnimationStyle(d_);
    singularityColor_ = readPaletteIndex(ChargeAnimationStyle::singularity, d_);
}

void AlertSettings::write(const char* key, bool value) {
    d_.setBoolean(key, value);
}

void AlertSettings::write(const char* key, qint64 value) {
    d_.setInteger(key, value);
}

// `T` is deduced from both the field and the value, so their types must match exactly; it then
// selects the `write` overload for a flag or a number.
template <typename T>
void AlertSettings::update(T& field, T value, const char* key) {
    // The signals are sent even when the value is unchanged. A directly connected slot still finds
    // the old value during `willChange`; by `changed` both the member and the store hold the new
    // one, so the static readers agree with the getters.
    Q_EMIT willChange();
    field = value;
    write(key, value);
    Q_EMIT changed();
}

void AlertSettings::setEnabled(bool value) {
    update(enabled_, value, kEnabled);
}
void AlertSettings::setChargeProtect(bool value) {
    update(chargeProtect_, value, kChargeProtect);
}
void AlertSettings::setChargeTarget(qint64 value) {
    update(chargeTarget_, value, kChargeTarget);
}
void AlertSettings::setLowPredictive(bool value) {
    update(lowPredictive_, value, kLowPredictive);
}
void AlertSettings::setLowThreshold(qint64 value) {
    update(lowThreshold_, value, kLowThreshold);
}
void AlertSettings::setStickyLow(bool value) {
    update(stickyLow_, value, kStickyLow);
}
void AlertSettings::setLowNotificationCenter(bool value) {
    update(lowNotificationCenter_, value, kLowNotificationCenter);
}
void AlertSettings::setHeat(bool value) {
    update(heat_, value, kHeat);
}
void AlertSettings::setHeatThresholdC(qint64 value) {
    update(heatThresholdC_, value, kHeatThresholdC);
}
void AlertSettings::setFullyCharged(bool value) {
    update(fullyCharged_, value, kFullyCharged);
}
void AlertSettings::setDeviceLow(bool value) {
    update(deviceLow_, value, kDeviceLow);
}
void AlertSettings::setDeviceSticky(bool value) {
    update(deviceSticky_, value, kDeviceSticky);
}
void AlertSettings::setSleepDrain(bool value) {
    update(sleepDrain_, value, kSleepDrain);
}
void AlertSettings::setSleepDrainThreshold(qint64 value) {
    update(sleepDrainThreshold_, value, kSleepDrainThreshold);
}
void AlertSettings::setCapacityWarning(bool value) {
    update(capacityWarning_, value, kCapacityWarning);
}
void AlertSettings::setCapacityWarningLimit(qint64 value) {
    update(capacityWarningLimit_, value, kCapacityWarningLimit);
}
void AlertSettings::setChargeGlow(bool value) {
    update(chargeGlow_, value, kChargeGlow);
}
void AlertSettings::setChargeGlowLaps(qint64 value) {
    update(chargeGlowLaps_, value, kChargeGlowLaps);
}
void AlertSettings::setChargeGlowSpeed(qint64 value) {
    update(chargeGlowSpeed_, value, kChargeGlowSpeed);
}
void AlertSettings::setChargeGlowColor(qint64 value) {
    update(chargeGlowColor_, value, kChargeGlowColor);
}
void AlertSettings::setChargeGlowBackdrop(bool value) {
    update(chargeGlowBackdrop_, value, kChargeGlowBackdrop);
}
void AlertSettings::setSingularityColor(qint64 value) {
    update(singularityColor_, value, kSingularityColor);
}

// Does the steps of `update` by hand, because `write` has no overload for the enum. The raw number
// is stored, and `readAnimationStyle` turns it back into a style.
void AlertSettings::setChargeAnimationStyle(ChargeAnimationStyle value) {
    Q_EMIT willChange();
    chargeAnimationStyle_ = value;
    d_.setInteger(kChargeAnimationStyle, ChargeAnimationStyles::rawValue(value));
    Q_EMIT changed();
}

ChargeAnimationStyle AlertSettings::readAnimationStyle(const Defaults& defaults) {
    if (const auto raw = defaults.integer(kChargeAnimationStyle)) {
        // A number that matches no known style is treated like a missing one and falls through to
        // the checks below.
        if (const auto style = ChargeAnimationStyles::fromRawValue(*raw)) return *style;
    }
    // Settings from before the singularity existed keep the comet they were set up for.
    for (const char* key : {kChargeGlowLaps, kChargeGlowSpeed, kChargeGlowColor, kChargeGlowBackdrop}) {
        // Presence alone counts, whatever the value. The style found this way is not saved, so it
        // is worked out again on each read until one is stored.
        if (defaults.contains(key)) return ChargeAnimationStyle::comet;
    }
    return ChargeAnimationStyle::singularity;
}

qint64 AlertSettings::readGlowColor(const Defaults& defaults) {
    return clampPaletteIndex(defaults.integer(kChargeGlowColor).value_or(0));
}

// The two styles keep their colours under separate keys, so switching style does not lose the
// other's choice. With nothing stored, the comet gets index 0 and the singularity index 3.
qint64 AlertSettings::readPaletteIndex(ChargeAnimationStyle style, const Defaults& defaults) {
    if (style == ChargeAnimationStyle::comet) return readGlowColor(defaults);
    return clampPaletteIndex(defaults.integer(kSingularityColor).value_or(kDefaultSingularityColor));
}

qint64 AlertSettings::readGlowLaps(const Defaults& defaults) {
    const auto laps = defaults.integer(kChargeGlowLaps);
    if (!laps) return kDefaultGlowLaps;
    // A stored 0 gives 1 lap and a stored 9 gives 3.
    return std::clamp(*laps, kFewestGlowLaps, kMostGlowLaps);
}

double AlertSettings::readSpeedScale(const Defaults& defaults) {
    const qint64 speed = defaults.integer(kChargeGlowSpeed).value_or(kNormalGlowSpeed);
    if (speed == kSlowGlowSpeed) return kSlowSpeedScale;
    if (speed == kFastGlowSpeed) return kFastSpeedScale;
    return kNormalSpeedScale;
}

bool AlertSettings::readGlowBackdrop(const Defaults& defaults) {
    // Goes through `StoredValue`, so a backdrop saved as the text "NO" reads as off; only an
    // absent key gives true.
    return StoredValue::boolean(defaults, kChargeGlowBackdrop).value_or(true);
}

double AlertSettings::readHeatThresholdC(const Defaults& defaults) {
    const auto stored = defaults.integer(kHeatThresholdC);
    // The default here must equal the 45 the constructor falls back to, or the instance and this
    // reader would disagree on an untouched store.
    return stored ? static_cast<double>(*stored) : kDefaultHeatThresholdC;
}

// Reads the standard store, so it does not see values held by an instance that was built on a
// different one.
double AlertSettings::readHeatThresholdC() {
    return readHeatThresholdC(Defaults::standard());
}
