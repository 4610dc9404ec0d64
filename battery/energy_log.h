#pragma once

#include <QString>

#include <functional>

// A developer trace of everything that changes how often the program wakes the machine. Silent
// unless the program was started with "--energylog"; then each event goes to the debug log
// (category "app.brightwell.energy") and to standard error as "[energy] <message>".
namespace EnergyLog {

bool isEnabled();

void menuBarWatts(bool on);
void batteryCadence(bool fast);
void livePower(bool on);
void bluetoothScan();
void bluetoothStart();
void bluetoothStop();
void usbStart();
void usbStop();
void topSample();
void topStart();
void topStop();
void mobileDeviceStart();
void mobileDeviceStop();
// `tabName` is the refresh tab's case name: mac, apps, devices, history, insights, power, other.
void popover(bool open, const QString& tabName);
void tab(const QString& tabName);
void geometry(const QString& text);
// Writes any message through the same switch and outputs (used by the charge timeline too).
void write(const QString& message);

// Tests replace the switch and the standard-error output.
void overrideForTesting(bool enabled, std::function<void(const QString& line)> sink);

}  // namespace EnergyLog
