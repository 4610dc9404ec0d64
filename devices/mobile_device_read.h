#pragma once

#include "devices/ios_device.h"
#include "platform/clock.h"
#include "platform/mobile_devices.h"
#include "platform/property_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The read of one attached iOS device: which values are asked for in which order, how they become
// an `IOSDevice`, and how the batteries of the watches paired with a phone are read through it.
// It blocks on the device, so the bridge runs it on its io queue under a deadline.
namespace MobileDeviceRead {

// A watch's model identifier and system version, once read.
struct WatchMeta {
    std::optional<QString> model;
    std::optional<QString> version;

    bool operator==(const WatchMeta&) const = default;
};
using WatchMetaTable = std::map<QString, WatchMeta>;  // by watch identifier

// What a read is asked to do.
struct Request {
    MobileDeviceKey key = 0;
    bool viaWiFi = false;
    bool readWatches = false;                    // the phone's watches are due
    std::optional<QStringList> knownWatchIDs;    // the paired-watch list, when not too old to reuse
    WatchMetaTable watchMeta;                    // the watches' models and versions read so far
};

// The outcome of one read.
struct Fetch {
    enum class Outcome { read, connectFailed, untrusted, sessionFailed };
    Outcome outcome = Outcome::connectFailed;
    IOSDevice device;                          // `read` only
    std::optional<QList<IOSDevice>> watches;   // present when the watches were read this time
    std::optional<QStringList> watchIDs;       // present when the paired-watch list was fetched this time
    WatchMetaTable watchMeta;                  // the watches whose model and version were fetched this time
};

Fetch fetch(MobileDeviceHandle& device, const Request& request, const Clock& clock);

// --- The rules of the read, on given values ---

// A charge the device reports: an integer (a whole real counts) within 0–100; anything else counts
// as no charge, so a device's 150 never shows as "150%".
std::optional<qint64> percent(const std::optional<PropertyValue>& value);
// A watch's charge through the companion proxy: any number (a real truncated when finite), within
// 0–100.
std::optional<qint64> watchPercent(const std::optional<PropertyValue>& value);
// A watch's charging flag through the companion proxy: a Boolean, or a number (non-zero: charging).
std::optional<bool> watchCharging(const std::optional<PropertyValue>& value);
// `device` with the diagnostics the battery's registry entry gives: design, full-charge and current
// capacity (each only above 0), health as full charge over design in % (rounded half away from
// zero, not capped), the cycle count, the temperature (hundredths of °C) and the power from
// "Voltage" (mV) and "InstantAmperage", else "Amperage" (mA, a signed value that may come as its
// unsigned 64-bit pattern), kept only within ±60 W.
IOSDevice withDiagnostics(IOSDevice device, const PropertyDictionary& registry);
// The power in W of a current (mA) at a voltage (mV); none beyond ±60 W.
std::optional<double> batteryPowerW(qint64 amperagemA, qint64 voltagemV);
// The watch identifiers of a paired-device list: its texts when it is a list of texts, else none.
QStringList watchIdentifiers(const PropertyValue& pairedDevices);

}  // namespace MobileDeviceRead
