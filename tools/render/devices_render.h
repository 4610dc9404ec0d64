#pragma once

#include "devices/airpods_reading.h"
#include "devices/ios_device.h"
#include "platform/date.h"

#include <QList>
#include <QString>
#include <QStringList>

// "--renderdevices out [--nearby] [--iphones [--watch]] [--waitdevices] [--light]": the Devices tab
// in the tab frame, with demonstration AirPods and iOS devices when asked, written to a PNG. The
// user's settings are left alone: the device watch does not persist the listening switch and the
// bridge saves no readings.
namespace DevicesRender {

// How long "--waitdevices" waits for a watch's level at most, looking again every second.
constexpr double kWaitSeconds = 60;

// Two pairs: "Halvard’s AirPods Pro" heard now (its case two hours ago) and "AirPods" 14 minutes ago.
QList<AirPodsReading> demoAirPods(Date now);
// An iPhone read now and an iPad read 42 minutes ago, both over the network; with `watch` also an
// Apple Watch read now through the iPhone, charging.
QList<IOSDevice> demoDevices(Date now, bool watch);
// Whether the wait for a watch ends: a device whose model begins "Watch" has a level.
bool hasWatchLevel(const QList<IOSDevice>& devices);

[[noreturn]] void renderDevicesTab(const QString& path, const QStringList& commandLine);

}  // namespace DevicesRender
