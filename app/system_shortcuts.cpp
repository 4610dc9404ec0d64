/*
 * Answers four questions about the battery, each as a number paired with a localized sentence. The
 * functions taking a reading hold the rules, including what to say when the reading or one of its
 * figures is absent. The get functions at the end take one fresh reading each and pass it on, so
 * the rules can be tried on made-up readings.
 */
#include "app/system_shortcuts.h"

#include "battery/battery_reader.h"
#include "battery/formatting.h"
#include "platform/localization.h"

namespace SystemShortcuts {

namespace {

// Floating-point operands matter here: the integer division 9 / 5 would give 1.
constexpr double kFahrenheitPerCelsius = 9.0 / 5.0;
constexpr double kFahrenheitAtFreezing = 32.0;

}  // namespace

Answer<qint64> batteryPercentage(const std::optional<BatterySnapshot>& reading) {
    const qint64 percent = reading ? reading->percent : 0;
    return {percent, localized("Your battery is at %lld%%.", {percent})};
}

Answer<qint64> batteryHealth(const std::optional<BatterySnapshot>& reading) {
    // Empty in two cases, no reading at all or a reading without a health figure; both get the
    // same answer.
    const std::optional<qint64> health = reading ? reading->healthPercent() : std::nullopt;
    // The answer's value stays a number for the programs that ask; its sentence claims no figure.
    if (!health) return {0, localized("Your battery health is unknown.")};
    return {*health, localized("Your battery health is %lld%%.", {*health})};
}

Answer<qint64> cycleCount(const std::optional<BatterySnapshot>& reading) {
    const std::optional<qint64> cycles = reading ? reading->cycleCount : std::nullopt;
    if (!cycles) return {0, localized("Your battery's cycle count is unknown.")};
    return {*cycles, localized("Your battery has %lld cycles.", {*cycles})};
}

Answer<double> batteryTemperature(const std::optional<BatterySnapshot>& reading, bool fahrenheit) {
    const std::optional<double> celsius = reading ? reading->temperatureC : std::nullopt;
    double degrees = 0;
    // 29.5 °C becomes 29.5 * 1.8 + 32 = 85.1 °F. A missing temperature skips the conversion, so
    // the value is 0 in Fahrenheit as well, not 32.
    if (celsius) degrees = fahrenheit ? *celsius * kFahrenheitPerCelsius + kFahrenheitAtFreezing : *celsius;
    // Takes the Celsius figure, not degrees, which may already be converted; the optional is
    // passed whole so that absence reaches the text.
    return {degrees, localized("Your battery is at %@.", {formatTemperature(celsius, fahrenheit)})};
}

QList<Shortcut> shortcuts() {
    return {
        {"GetBatteryPercentage", localized("Get Battery Percentage"), localized("Battery Percentage"),
         "battery.100"},
        {"GetBatteryHealth", localized("Get Battery Health"), localized("Battery Health"), "heart.fill"},
        {"GetCycleCount", localized("Get Battery Cycle Count"), localized("Cycle Count"),
         "arrow.triangle.2.circlepath"},
        {"GetBatteryTemperature", localized("Get Battery Temperature"), localized("Battery Temperature"),
         "thermometer.medium"},
    };
}

Answer<qint64> getBatteryPercentage() {
    return batteryPercentage(BatteryReader::read());
}

Answer<qint64> getBatteryHealth() {
    return batteryHealth(BatteryReader::read());
}

Answer<qint64> getCycleCount() {
    return cycleCount(BatteryReader::read());
}

Answer<double> getBatteryTemperature() {
    return batteryTemperature(BatteryReader::read(), usesFahrenheit());
}

}  // namespace SystemShortcuts
