#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "platform/defaults.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program's self-test: a fixed sequence of scenarios, each recording named pass or fail
// checks; the report goes to standard output and the exit status says whether all passed.
namespace SelfTest {

struct CheckResult {
    QString name;
    bool passed = false;
    QString detail;

    bool operator==(const CheckResult&) const = default;
};

// Records one check. Every check of every scenario goes through here.
void check(const QString& name, bool passed, const QString& detail = QString());
// The process-wide list of recorded checks, in recording order.
QList<CheckResult>& results();

// Checks left out because this machine has no such facility at all (the SMC on a laptop without
// the applesmc driver, say): they are not recorded, and the run names them on standard error.
struct Skipped {
    QString checks;
    QString reason;

    bool operator==(const Skipped&) const = default;
};
void skip(const QString& checks, const QString& reason);
QList<Skipped>& skipped();
// One line naming what was left out and why; empty when nothing was.
QString skippedLine(const QList<Skipped>& list);

// Prints a plain "[info] " line while the scenarios run (not a result).
void info(const QString& text);
// Prints one line of the runner's own output (the device soak's lines).
void print(const QString& line);
// Runs the main loop for `seconds` (queued work and timers run meanwhile), sleeping while idle.
void waitOnMainLoop(double seconds);

// Runs the self-test (or the device soak) as the command line asks and ends the process.
[[noreturn]] void run();

// --- The runner's rules, on given values ---

struct Scenario {
    const char* name;            // "testBatteryReader"
    std::function<void()> body;  // empty while the scenario is not built
};
// The scenarios in their fixed order; 54 slots.
const QList<Scenario>& scenarios();

constexpr double kDefaultSoakMinutes = 5.0;
// Nothing when "--devicesoak" is absent; else the minutes of the soak.
std::optional<double> deviceSoakMinutes(const QStringList& arguments);
QString resultLine(const CheckResult& result);
QString summaryLine(const QList<CheckResult>& results);
int exitStatus(const QList<CheckResult>& results);
// Runs the scenarios and writes the report lines (header, info lines, results, summary) to `out`;
// returns the exit status.
int runScenarios(const QList<Scenario>& list, const std::function<void(const QString& line)>& out);

// The device soak: keeps the shared bridge re-reading for `minutes` and prints a line every 12 s
// with the process's open sockets and each device's percent and age.
void runDeviceSoak(double minutes);

// --- Shared fixtures and isolation ---

// A fixed battery reading: 50 %, 8000/7800 mAh design/maximum, 12 V, -1 A, 25 °C, 100 cycles.
BatterySnapshot fixtureSnapshot();
// One daily sample per value, oldest first, the last one now (fixed 24-hour steps).
QList<HealthSample> makeHealthHistory(const QList<double>& healthValues,
                                      std::function<qint64(int index)> cycleCount = {});
// Removes a scenario's temporary file; failures are ignored.
void removeTemporaryFile(const QString& path);
// "bwl-selftest-<area>-<UUID><extension>" in the temporary directory.
QString temporaryFile(const QString& area, const QString& extension);
// A fixed-name suite, emptied before use (an interrupted run may have left values).
Defaults openFixedSuite(const QString& name);
// A suite named `prefix` followed by a fresh UUID.
Defaults openUniqueSuite(const QString& prefix);

}  // namespace SelfTest
