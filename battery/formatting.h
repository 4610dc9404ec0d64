#pragma once

#include <QString>

#include <optional>

class Defaults;

// Writes `value` as printf's "%.<decimals>f" does, in the current locale: its decimal separator,
// no grouping (12.345 with 1 decimal gives 12.3, or 12,3 under a decimal comma).
QString formatNumber(double value, int decimals);

// What stands where a value could not be read: "—".
QString unknownValueText();
// "87%", or "—" for a percent that could not be read.
QString formatPercent(std::optional<qint64> percent);
// The whole number ("312"), or "—" for one that could not be read.
QString formatCount(std::optional<qint64> count);

// "Calculating…" for nothing or under a minute; "45m"; "2h"; "2h 15m".
QString formatDuration(std::optional<qint64> minutes);

// True exactly when the settings hold the text "fahrenheit" under "tempUnit".
bool usesFahrenheit();
bool usesFahrenheit(const Defaults& defaults);

// "—" for nothing; else one decimal and " °C" or " °F" by the user's unit.
QString formatTemperature(std::optional<double> celsius);
QString formatTemperature(std::optional<double> celsius, bool fahrenheit);
// `celsius` in the unit (°F is °C × 9/5 + 32) with `decimals` places and the unit after a no-break
// space, so that a line never breaks between number and unit: "45.0 °C", "113 °F".
QString formatTemperature(double celsius, int decimals, bool fahrenheit);
