#pragma once

#include "battery/battery_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// Four battery questions that other programs can ask without opening the panel: the percentage,
// the health, the cycle count and the temperature. Each answers with a value a script can use
// and a sentence it can show or speak. They are offered on the session bus (service
// "app.brightwell", object "/app/brightwell/Shortcuts", interface "app.brightwell.Shortcuts"):
//
//   gdbus call --session --dest app.brightwell --object-path /app/brightwell/Shortcuts
//              --method app.brightwell.Shortcuts.GetBatteryPercentage    (one command line)
//
// Every answer reads the battery afresh, on a worker thread; an unreadable battery answers 0 (and
// "—" as the temperature's text), which a script can test for.
namespace SystemShortcuts {

constexpr const char* kServiceName = "app.brightwell";
constexpr const char* kObjectPath = "/app/brightwell/Shortcuts";
constexpr const char* kInterface = "app.brightwell.Shortcuts";

template <typename Value>
struct Answer {
    Value value{};
    QString dialog;

    bool operator==(const Answer&) const = default;
};

// --- The answers, on a given reading ---

// "Your Mac is at 62%."
Answer<qint64> batteryPercentage(const std::optional<BatterySnapshot>& reading);
// The reading's health ("Your battery health is 87%."). A fresh reading carries no figure of the
// system's own, so this is the measured capacity over the design capacity. Unknown: 0, and a
// sentence that says so.
Answer<qint64> batteryHealth(const std::optional<BatterySnapshot>& reading);
// "Your battery has 187 cycles."; unknown: 0, and a sentence that says so.
Answer<qint64> cycleCount(const std::optional<BatterySnapshot>& reading);
// Degrees in the user's unit ("Your battery is at 29.5 °C."); 0 and "—" without a temperature.
Answer<double> batteryTemperature(const std::optional<BatterySnapshot>& reading, bool fahrenheit);

// --- The four questions as offered to other programs ---

struct Shortcut {
    QString method;      // the bus method: "GetBatteryPercentage"
    QString title;       // "Get Battery Percentage"
    QString shortTitle;  // "Battery Percentage"
    QString symbol;      // the symbol name shown beside it
};
// In their fixed order, titles in the current language.
QList<Shortcut> shortcuts();

// Each reads the battery once, now, with the process-wide reader. Safe on any thread.
Answer<qint64> getBatteryPercentage();
Answer<qint64> getBatteryHealth();
Answer<qint64> getCycleCount();
Answer<double> getBatteryTemperature();

// Offers the four questions on the session bus under "app.brightwell" for the rest of the run.
// Call once, on the main thread, after the application object exists. False (and nothing else
// happens) when there is no session bus or the name is taken; the program runs on without them.
bool registerOnSessionBus();

}  // namespace SystemShortcuts
