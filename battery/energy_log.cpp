/*
 * Writes trace lines about the program's periodic work when the switch is on. The named functions
 * test the switch before they build their text, then pass it to `write`, which makes it a single
 * line and sends it to the debug log and to standard error. A test override takes the place of the
 * switch and, when it brings a sink, of standard error.
 */
#include "battery/energy_log.h"

#include "platform/outside_text.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <optional>

Q_LOGGING_CATEGORY(energyCategory, "app.brightwell.energy")

namespace EnergyLog {

namespace {

struct Override {
    bool enabled = false;
    std::function<void(const QString&)> sink;
};

// Held in a function-local static, so it is constructed at first use; empty means that the command
// line decides.
std::optional<Override>& testOverride() {
    static std::optional<Override> value;
    return value;
}

bool switchFromArguments() {
    // The arguments are searched once and the answer kept, so the application object has to exist
    // before the first call.
    static const bool enabled = QCoreApplication::arguments().contains("--energylog");
    return enabled;
}

const char* onOff(bool on) {
    return on ? "ON" : "off";
}

// A fixed message: with the switch off nothing is built.
void event(const char* message) {
    if (isEnabled()) write(QString::fromUtf8(message));
}

}  // namespace

bool isEnabled() {
    // An override wins even when it says false, whatever the command line holds.
    if (testOverride()) return testOverride()->enabled;
    return switchFromArguments();
}

void write(const QString& text) {
    // Checked again here because callers outside this namespace can call `write` directly.
    if (!isEnabled()) return;
    // Lines may carry process and device names.
    const QString message = OutsideText::oneLine(text);
    qCDebug(energyCategory, "%s", qUtf8Printable(message));
    const QString line = "[energy] " + message + "\n";
    // The sink stands in for standard error only; the debug log has already had the message. An
    // override without a sink still prints.
    if (testOverride() && testOverride()->sink) {
        testOverride()->sink(line);
        return;
    }
    std::fputs(line.toUtf8().constData(), stderr);
}

void menuBarWatts(bool on) {
    if (isEnabled()) write(QString("menu-bar watts 2s ") + onOff(on));
}

void batteryCadence(bool fast) {
    if (isEnabled()) write(QString::fromUtf8("BatteryMonitor → ") + (fast ? "fast 3s" : "idle 30s"));
}

void livePower(bool on) {
    if (isEnabled()) write(QString("live power ") + (on ? "1s ON" : "off"));
}

void bluetoothScan() {
    event("BluetoothScanner.scan → spawning system_profiler");
}
void bluetoothStart() {
    event("BluetoothScanner.start (system_profiler every 30s while Devices tab visible)");
}
void bluetoothStop() {
    event("BluetoothScanner.stop (incl. BLE peripherals released)");
}
void usbStart() {
    event("DeviceScanner.start (IOKit USB scan every 6s while Devices tab visible)");
}
void usbStop() {
    event("DeviceScanner.stop");
}
void topSample() {
    event("SignificantEnergy.sample → spawning /usr/bin/top");
}
void topStart() {
    event("SignificantEnergy.start (top every 30s while Mac tab visible)");
}
void topStop() {
    event("SignificantEnergy.stop");
}
void mobileDeviceStart() {
    event("MobileDeviceBridge.startPeriodic (12s re-read while Devices tab visible)");
}
void mobileDeviceStop() {
    event("MobileDeviceBridge.stopPeriodic");
}

void popover(bool open, const QString& tabName) {
    if (isEnabled()) write(open ? "popover OPEN[" + tabName + "]" : QString("popover CLOSED"));
}

void tab(const QString& tabName) {
    if (isEnabled()) write(QString::fromUtf8("tab → ") + tabName);
}

void geometry(const QString& text) {
    if (isEnabled()) write("[geometry] " + text);
}

void overrideForTesting(bool enabled, std::function<void(const QString& line)> sink) {
    testOverride() = Override{enabled, std::move(sink)};
}

}  // namespace EnergyLog
