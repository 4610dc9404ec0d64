#pragma once

#include "battery/battery_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// The charger card: how fast the connected charger is.
struct ChargingSpeed {
    bool connected = false;  // a charger is plugged in and its details are known
    QString title;
    QString detail;

    bool operator==(const ChargingSpeed&) const = default;
};

// One piece of charging advice. Its identity is its title.
struct CoachTip {
    enum class Severity { good, suggestion, warning };

    Severity severity = Severity::good;
    QString title;
    QString detail;

    bool operator==(const CoachTip&) const = default;
};

// This battery's health against the typical wear for its cycle count.
struct CohortBenchmark {
    qint64 expectedHealth = 0;  // percent
    qint64 actualHealth = 0;    // percent: the snapshot's health, preferring the system's figure
    qint64 measuredHealth = 0;  // percent: raw maximum over design capacity
    QString verdict;
    QString headline;

    bool operator==(const CohortBenchmark&) const = default;
};

ChargingSpeed chargingSpeed(const std::optional<BatterySnapshot>& snapshot);
// Empty without a reading; otherwise never empty. A health the battery does not report is never
// called good.
QList<CoachTip> coachTips(const std::optional<BatterySnapshot>& snapshot);
// Nothing without a reading, a design capacity, a known health or a known cycle count.
std::optional<CohortBenchmark> cohortBenchmark(const std::optional<BatterySnapshot>& snapshot);
