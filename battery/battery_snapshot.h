#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// Details of the connected power adapter.
struct PowerAdapterInfo {
    std::optional<qint64> watts;  // rated power as the battery controller reports it (may be 0 or negative)
    std::optional<QString> name;
    std::optional<QString> description;

    // "96W · USB-C Power Adapter"; the localized "Connected" when nothing is known.
    QString summary() const;

    bool operator==(const PowerAdapterInfo&) const = default;
};

// The gas gauge's statistics over the battery's life.
struct LifetimeStats {
    std::optional<double> minTempC;
    std::optional<double> maxTempC;
    std::optional<double> avgTempC;
    std::optional<double> minVoltageV;
    std::optional<double> maxVoltageV;
    std::optional<double> maxChargeCurrentA;
    std::optional<double> maxDischargeCurrentA;  // a magnitude, never negative
    std::optional<qint64> operatingHours;

    // "17 h", "2 d 5 h"; nothing under one hour or when unknown.
    std::optional<QString> operatingTimeText() const;

    bool operator==(const LifetimeStats&) const = default;
};

// One reading of the machine's internal battery. A plain value, compared field by field
// (the timestamp included), never stored whole.
struct BatterySnapshot {
    Date timestamp;
    qint64 percent = 0;  // normally 0-100; not clamped
    bool isCharging = false;
    bool isPluggedIn = false;
    bool isFullyCharged = false;
    std::optional<qint64> timeToEmptyMinutes;
    std::optional<qint64> timeToFullMinutes;
    qint64 designCapacitymAh = 0;
    qint64 currentMaxCapacitymAh = 0;                   // raw, as the gauge measures it
    qint64 nominalCapacitymAh = 0;                      // as the system smooths it
    std::optional<qint64> appleMaximumCapacityPercent;  // the system's own figure, 1-100
    qint64 currentChargemAh = 0;
    std::optional<qint64> cycleCount;  // absent when not reported or unreadable
    std::optional<QString> serial;
    std::optional<QString> gaugeName;
    std::optional<double> temperatureC;
    std::optional<double> voltageV;
    std::optional<double> amperageA;  // positive into the battery
    std::optional<double> livePowerW;
    std::optional<double> liveVoltageV;
    std::optional<LifetimeStats> lifetime;
    bool isLowPowerMode = false;
    std::optional<PowerAdapterInfo> adapter;
    std::optional<qint64> dailyMaxSoc;
    std::optional<qint64> dailyMinSoc;
    std::optional<qint64> designCycleCount;

    // The live power when present, else voltage × current (negative while discharging).
    std::optional<double> powerW() const;
    // The system's figure when 1-100, else nominal (or raw) over design capacity, capped at 100;
    // absent when neither the figure nor both capacities are known.
    std::optional<qint64> healthPercent() const;
    // Raw maximum over design capacity, not capped; 0 when either is unknown.
    qint64 measuredHealthPercent() const;
    // "Normal", "Service Recommended" or "Unknown", localized.
    QString condition() const;
    // The system pauses charging below full while on the adapter.
    bool isHeldAtLimit() const;
    // Held, and the charger has been in for at least the grace period.
    bool isSettledAtLimit(std::optional<double> secondsSincePlugIn) const;
    // One line about the flow of power, localized.
    QString statusText() const;

    bool operator==(const BatterySnapshot&) const = default;
};

// The condition word for a health figure: "Normal" from 80, "Unknown" below 1 or when absent.
QString conditionForHealth(std::optional<qint64> healthPercent);
