/*
 * Builds made-up data for a worn battery: a daily health history and a single reading, both dated
 * from the `now` passed in. The history joins a computed decline to a fixed tail, then turns the
 * values into dated samples. Both functions use kCyclesToday, so the newest sample and the reading
 * agree on 673 cycles.
 */
#include "tabs/insights_demo.h"

#include "battery/rounding.h"

#include <cmath>

namespace InsightsDemo {

namespace {

constexpr int kDeclineDays = 103;
constexpr double kDeclineStart = 87.5;
constexpr double kDeclineSpan = -4.0;
constexpr double kWave = 1.0;
constexpr double kSecondsPerDay = 86400;
constexpr qint64 kCyclesToday = 673;
constexpr double kCyclesPerDay = 2.4;
constexpr double kMilliampHoursPerPercent = 53;
const QList<double> kHeldTail = {79.0, 79.0, 79.2, 78.8, 79.0, 79.1, 78.9};
const QList<double> kDropTail = {79.0};

}  // namespace

std::optional<QList<HealthSample>> wornHistory(const std::optional<QString>& variant, Date now) {
    if (!variant || !variant->startsWith(QLatin1String("worn"))) return std::nullopt;
    QList<double> values;
    for (int i = 0; i < kDeclineDays; ++i) {
        // Dividing by kDeclineDays - 1 makes the line reach both ends: day 0 gives 87.5 and day
        // 102 gives 83.5. The wave then adds 1, 0, -1, 0 in turn, so those days become 88.5 and
        // 82.5.
        double value = i * kDeclineSpan / (kDeclineDays - 1) + kDeclineStart;
        if (i % 4 == 0) value += kWave;
        if (i % 4 == 2) value -= kWave;
        values.append(value);
    }
    values.append(*variant == QLatin1String("wornheld") ? kHeldTail : kDropTail);

    const qsizetype n = values.size();
    QList<HealthSample> samples;
    for (qsizetype index = 0; index < n; ++index) {
        const double value = values[index];
        HealthSample sample;
        sample.date = now.addingSeconds(static_cast<double>(n - 1) * -kSecondsPerDay + static_cast<double>(index) * kSecondsPerDay);
        sample.healthPercent = roundHalfAwayFromZero(value);
        // Counts back from the newest sample: with 104 samples the oldest lies 103 × 2.4 = 247.2
        // cycles back, cut to 247, which leaves 426.
        sample.cycleCount = kCyclesToday - static_cast<qint64>(std::trunc(static_cast<double>(n - 1 - index) * kCyclesPerDay));
        sample.maxCapacitymAh = roundHalfAwayFromZero(value * kMilliampHoursPerPercent);
        samples.append(sample);
    }
    return samples;
}

BatterySnapshot wornSnapshot(Date now) {
    BatterySnapshot s;
    s.timestamp = now;
    s.percent = 64;
    s.timeToEmptyMinutes = 212;
    s.designCapacitymAh = 5300;
    // 4187 of 5300 is 79 %, the value the "worn" history ends on, and 4717 of 5300 is the reported
    // 89 %; change these figures together.
    s.currentMaxCapacitymAh = 4187;
    s.nominalCapacitymAh = 4717;
    s.appleMaximumCapacityPercent = 89;
    s.currentChargemAh = 2680;
    s.cycleCount = kCyclesToday;
    s.serial = QStringLiteral("QA");
    s.gaugeName = QStringLiteral("qa");
    s.temperatureC = 29;
    s.voltageV = 11.6;
    s.amperageA = -0.9;
    s.dailyMaxSoc = 100;
    s.dailyMinSoc = 2;
    s.designCycleCount = 1000;
    return s;
}

}  // namespace InsightsDemo
