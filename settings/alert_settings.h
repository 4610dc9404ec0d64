#pragma once

#include "platform/defaults.h"
#include "settings/charge_animation_style.h"

#include <QObject>

// Every setting of the smart alerts and of the charge animation. Each value is loaded from its
// settings key when the object is built and written back to that key the moment it is set; the
// key is the setting, there is no other copy and no save step.
class AlertSettings : public QObject {
    Q_OBJECT

public:
    // The number of comet palettes; the palette indices are clamped to it.
    static constexpr qint64 kCometPaletteCount = 6;

    explicit AlertSettings(Defaults defaults, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    bool chargeProtect() const { return chargeProtect_; }
    qint64 chargeTarget() const { return chargeTarget_; }
    bool lowPredictive() const { return lowPredictive_; }
    qint64 lowThreshold() const { return lowThreshold_; }
    bool stickyLow() const { return stickyLow_; }
    bool lowNotificationCenter() const { return lowNotificationCenter_; }
    bool heat() const { return heat_; }
    qint64 heatThresholdC() const { return heatThresholdC_; }
    bool fullyCharged() const { return fullyCharged_; }
    bool deviceLow() const { return deviceLow_; }
    bool deviceSticky() const { return deviceSticky_; }
    bool sleepDrain() const { return sleepDrain_; }
    qint64 sleepDrainThreshold() const { return sleepDrainThreshold_; }
    bool capacityWarning() const { return capacityWarning_; }
    qint64 capacityWarningLimit() const { return capacityWarningLimit_; }
    bool chargeGlow() const { return chargeGlow_; }
    qint64 chargeGlowLaps() const { return chargeGlowLaps_; }
    qint64 chargeGlowSpeed() const { return chargeGlowSpeed_; }
    qint64 chargeGlowColor() const { return chargeGlowColor_; }
    bool chargeGlowBackdrop() const { return chargeGlowBackdrop_; }
    ChargeAnimationStyle chargeAnimationStyle() const { return chargeAnimationStyle_; }
    qint64 singularityColor() const { return singularityColor_; }
    const Defaults& defaults() const { return d_; }

    // Setters store the value as given (no clamping) and write it at once.
    void setEnabled(bool value);
    void setChargeProtect(bool value);
    void setChargeTarget(qint64 value);
    void setLowPredictive(bool value);
    void setLowThreshold(qint64 value);
    void setStickyLow(bool value);
    void setLowNotificationCenter(bool value);
    void setHeat(bool value);
    void setHeatThresholdC(qint64 value);
    void setFullyCharged(bool value);
    void setDeviceLow(bool value);
    void setDeviceSticky(bool value);
    void setSleepDrain(bool value);
    void setSleepDrainThreshold(qint64 value);
    void setCapacityWarning(bool value);
    void setCapacityWarningLimit(qint64 value);
    void setChargeGlow(bool value);
    void setChargeGlowLaps(qint64 value);
    void setChargeGlowSpeed(qint64 value);
    void setChargeGlowColor(qint64 value);
    void setChargeGlowBackdrop(bool value);
    void setChargeAnimationStyle(ChargeAnimationStyle value);
    void setSingularityColor(qint64 value);

    // Readers of single keys, without an instance. They accept only a stored integer where they
    // want a number: text or a real counts as absent.
    static ChargeAnimationStyle readAnimationStyle(const Defaults& defaults);
    static qint64 readGlowColor(const Defaults& defaults);
    static qint64 readPaletteIndex(ChargeAnimationStyle style, const Defaults& defaults);
    static qint64 readGlowLaps(const Defaults& defaults);
    static double readSpeedScale(const Defaults& defaults);
    static bool readGlowBackdrop(const Defaults& defaults);
    // The heat threshold of the standard settings, in °C.
    static double readHeatThresholdC();
    static double readHeatThresholdC(const Defaults& defaults);

Q_SIGNALS:
    // Before any setting changes (the old value is still in place).
    void willChange();
    // After a setting changed and was written.
    void changed();

private:
    template <typename T>
    void update(T& field, T value, const char* key);
    void write(const char* key, bool value);
    void write(const char* key, qint64 value);

    Defaults d_;
    bool enabled_ = true;
    bool chargeProtect_ = true;
    qint64 chargeTarget_ = 80;
    bool lowPredictive_ = true;
    qint64 lowThreshold_ = 20;
    bool stickyLow_ = true;
    bool lowNotificationCenter_ = false;
    bool heat_ = true;
    qint64 heatThresholdC_ = 45;
    bool fullyCharged_ = false;
    bool deviceLow_ = true;
    bool deviceSticky_ = true;
    bool sleepDrain_ = true;
    qint64 sleepDrainThreshold_ = 15;
    bool capacityWarning_ = false;
    qint64 capacityWarningLimit_ = 80;
    bool chargeGlow_ = true;
    qint64 chargeGlowLaps_ = 2;
    qint64 chargeGlowSpeed_ = 1;
    qint64 chargeGlowColor_ = 0;
    bool chargeGlowBackdrop_ = true;
    ChargeAnimationStyle chargeAnimationStyle_ = ChargeAnimationStyle::singularity;
    qint64 singularityColor_ = 3;
};

// How the settings store's values read as a Boolean or an integer whatever their kind, the way
// the alert settings load them: a number is true when not zero, a text reads by its leading
// number (or yes/true), anything else is false or 0. Nothing when the key is absent.
namespace StoredValue {
std::optional<bool> boolean(const Defaults& defaults, const QString& key);
std::optional<qint64> integer(const Defaults& defaults, const QString& key);
}  // namespace StoredValue
