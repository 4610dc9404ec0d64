/*
 * Checks the path from the system profiler's JSON to the battery health shown to the user. Built
 * documents go through parseMaximumCapacity, and plain texts go straight to percentFromDigits. A
 * fixed snapshot then shows which figure healthPercent prefers when Apple's is missing, plausible
 * or out of range. The live profiler read comes last, since it needs a battery and a platform that
 * offers the figure.
 */
#include "battery/apple_battery_health.h"
#include "battery/battery_snapshot.h"
#include "battery/formatting.h"
#include "battery/process_runner.h"
#include "platform/battery_registry.h"
#include "platform/platform.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SelfTest {

// The profiler's power document with one battery element, with or without its capacity text.
QByteArray profilerPowerJSON(const std::optional<QString>& capacityText);

namespace {

// Both bounds are inclusive: 100 has to be read, while 0 and 101 have to be refused.
constexpr qint64 kLowestFigure = 1;
constexpr qint64 kHighestFigure = 100;
constexpr qint64 kFixtureCycleCount = 208;

// 8006 of 8579 mAh smoothed (93 %), 7762 raw (90 %), and no figure of the system's own.
BatterySnapshot healthFixture() {
    // The two capacities round to different percentages, 8006 / 8579 = 93.3 and 7762 / 8579 = 90.5
    // rounded down from 90.48, so a result shows which one was used.
    BatterySnapshot snapshot;
    snapshot.timestamp = Date::now();
    snapshot.percent = 85;
    snapshot.designCapacitymAh = 8579;
    snapshot.currentMaxCapacitymAh = 7762;
    snapshot.nominalCapacitymAh = 8006;
    snapshot.currentChargemAh = 5000;
    snapshot.cycleCount = 100;
    return snapshot;
}

// Compares optionals, so an expected std::nullopt passes only when the reader finds no figure.
bool reads(const QString& text, std::optional<qint64> expected) {
    return percentFromDigits(text, kLowestFigure, kHighestFigure) == expected;
}

}  // namespace

QByteArray profilerPowerJSON(const std::optional<QString>& capacityText) {
    QJsonObject health{{"sppower_battery_cycle_count", kFixtureCycleCount}};
    // Without a text the key is left out entirely rather than set to null, while the cycle count
    // keeps the health object from being empty.
    if (capacityText) health.insert("sppower_battery_health_maximum_capacity", *capacityText);
    // The capacity sits three levels down: the array under SPPowerDataType, the battery element,
    // then its health object. The parser has to walk this same path.
    const QJsonObject battery{{"_name", "spbattery_information"}, {"sppower_battery_health_info", health}};
    return QJsonDocument(QJsonObject{{"SPPowerDataType", QJsonArray{battery}}}).toJson();
}

// Apple's maximum-capacity figure: the profiler parser, the digit reader, the health rules with and
// without the figure, and one live profiler read on a machine with a battery.
void testAppleHealthParse() {
    // The no-break space is put in by code point because in a literal it would look like an
    // ordinary one.
    const QString profilerForm = QString("98") + QChar(0x00A0) + "%";
    check("apple health: parses the real format (98, NBSP %)",
          AppleBatteryHealth::parseMaximumCapacity(profilerPowerJSON(profilerForm)) == 98);
    // The first two texts use Arabic-Indic and Persian digits with the Arabic percent sign, so a
    // reader that knows only ASCII digits fails. The third puts the sign in front, and the last
    // one touches the upper bound.
    check("apple health: any digit script and % placement", reads(QString::fromUtf8("٩٨٪"), 98) &&
                                                                reads(QString::fromUtf8("۹۸٪"), 98) &&
                                                                reads("% 98", 98) && reads("100 %", 100));
    check("apple health: missing field means nil (desktop, Intel, older macOS)",
          !AppleBatteryHealth::parseMaximumCapacity(profilerPowerJSON(std::nullopt)));
    // Covers input that is not JSON, a text without digits, the nearest values outside the range,
    // and 1000, which must not be cut down to 100.
    const bool rejects = !AppleBatteryHealth::parseMaximumCapacity(QByteArray("not json")) &&
                         reads("", std::nullopt) && reads("0 %", std::nullopt) &&
                         reads("101 %", std::nullopt) && reads("1000 %", std::nullopt);
    check("apple health: rejects garbage and out-of-range", rejects);

    BatterySnapshot snapshot = healthFixture();
    // The smoothed 8006 mAh must be the basis here: the raw 7762 would give 90.
    check("apple health: without Apple's figure the formula stands (93%)", snapshot.healthPercent() == 93,
          formatPercent(snapshot.healthPercent()));
    // 98 differs from both computed figures, 93 and 90, so a match can only come from this field.
    snapshot.appleMaximumCapacityPercent = 98;
    check(
        "apple health: Apple's figure wins the headline (98%), measured stays raw (90%)",
        snapshot.healthPercent() == 98,
        formatPercent(snapshot.healthPercent()) + " / " + QString::number(snapshot.measuredHealthPercent()));
    // Zero is below the accepted range and must count as no figure at all, which brings the result
    // back to 93.
    snapshot.appleMaximumCapacityPercent = 0;
    check("apple health: an implausible figure falls back to the formula", snapshot.healthPercent() == 93);

    // Only a machine with a battery has a figure to read.
    if (!Platform::batteryRegistry().batteryProperties()) return;
    // A battery without the system figure is reported as skipped, whereas a machine without a
    // battery ends above with no entry.
    if (!Platform::facilities().systemCapacityFigure) {
        skip("apple health: reads this Mac's Maximum Capacity", "no system capacity figure");
        return;
    }
    const auto output = runProcess("/usr/sbin/system_profiler", {"SPPowerDataType", "-json"},
                                   AppleBatteryHealth::kProfilerTimeLimitSeconds);
    // A run that gives no output and output without a figure both end as an empty value, so either
    // one fails the check below as "nil".
    const auto figure = output ? AppleBatteryHealth::parseMaximumCapacity(*output) : std::nullopt;
    check("apple health: reads this Mac's Maximum Capacity", figure.has_value(),
          figure ? QString("%1%").arg(*figure) : QString("nil"));
}

}  // namespace SelfTest
