#pragma once

#include "power/significant_energy.h"

#include <QImage>
#include <QList>
#include <QString>

class BatteryMonitor;
class OpenAppsModel;
class SignificantEnergy;

// "--renderapps out" and "--renderpower out": the Apps and Power tabs in the tab frame, light with
// "--light", else dark, at scale 2. Both read the user's settings and records and write nothing
// but the picture.
namespace TabRenders {

// The energy card's demonstration users: Final Cut Pro 38.2, Safari 14.6, Xcode 9.1.
QList<EnergyUser> demoEnergyUsers();

// The Apps tab on `model` (listed once, then frozen) with `energy` stopped on the demonstration
// users.
QImage renderAppsImage(BatteryMonitor& monitor, SignificantEnergy& energy, std::unique_ptr<OpenAppsModel> model);

// The Power tab on the standard alert settings (read, never written).
QImage renderPowerImage(BatteryMonitor& monitor);

// The commands: "rendered apps (400.0, H) -> out" or "apps render failed", and the same with
// "power".
[[noreturn]] void renderAppsTab(const QString& path);
[[noreturn]] void renderPowerTab(const QString& path);

}  // namespace TabRenders
