#pragma once

#include "devices/airpods_reading.h"
#include "devices/device_level.h"
#include "devices/ios_device.h"
#include "platform/date.h"
#include "platform/defaults.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AlertSettings;
class MobileDeviceBridge;

// Turns the batteries of the user's other devices into one published list of levels, and keeps
// each device's warn level. It has no timer: it is ticked after every battery reading, and the
// refresh coordinator tells it when the panel opens and whether the Devices tab shows. One
// process-wide instance on the standard settings, never freed. Its sources (the iOS devices of the
// bridge, the AirPods listener) publish nothing yet on Linux, so the list stays empty.
class DeviceWatch : public QObject {
    Q_OBJECT

public:
    // A reading becomes a level while it is younger than this.
    static constexpr double kLevelMaxAgeSeconds = 1800;
    // Outside the Devices tab, AirPods are listened for in windows this long …
    static constexpr double kWindowSeconds = 5;
    // … at most this often.
    static constexpr double kWindowSpacingSeconds = 120;
    // While the Devices tab shows, the continuous AirPods scan restarts at most this often.
    static constexpr double kScanRestartSpacingSeconds = 10;
    // iOS devices are re-read in the background at most this often …
    static constexpr double kBackgroundReadSpacingSeconds = 300;
    // … and when the panel opens on the Mac tab at most this often.
    static constexpr double kPanelOpenReadSpacingSeconds = 60;
    // The warn percent of a device without a threshold of its own.
    static constexpr qint64 kDefaultWarnPercent = 20;

    // Where the warn levels are kept: device id → percent.
    static constexpr const char* kWarnAtKey = "deviceWarnAt";

    static DeviceWatch& shared();
    // Reads the warn levels from `defaults`; starts nothing.
    explicit DeviceWatch(Defaults defaults, QObject* parent = nullptr);

    // --- The rules of the watch, on given values; a missing date counts as the distant past ---

    // The levels: the iOS devices that trust this computer, have a percent and were read under
    // 1800 s ago (a device without a read time counts as read now), in the given order; then the
    // AirPods heard under 1800 s ago that have a level, by name.
    static QList<DeviceLevel> makeLevels(const QList<IOSDevice>& devices,
                                         const QList<AirPodsReading>& readings, Date now);
    // Whether a timed AirPods window opens: 120 s after the last one, never in Low Power Mode or
    // with the main display asleep (when the panel opens, the display is awake by definition).
    static bool timedWindowDue(Date now, std::optional<Date> lastWindow, bool lowPowerMode,
                               bool displayAsleep);
    // Whether the continuous scan of the Devices tab restarts: 10 s after its last start.
    static bool scanRestartDue(Date now, std::optional<Date> lastRefresh);
    // Whether anything outside the panel uses iOS levels: the device-low alert (master switch and
    // its own switch on, while the alert settings are bound), else a placed medium widget.
    static bool needsBackgroundReads(bool alertsBound, bool alertsEnabled, bool deviceLowEnabled,
                                     bool widgetNeedsDevices);
    // Whether a tick re-reads the iOS devices: when something needs them, the bridge lists one, the
    // Devices tab (which re-reads them itself) is hidden and the last re-read is 300 s old.
    static bool backgroundReadDue(Date now, std::optional<Date> lastIOSRead, bool needsReads, bool hasDevices,
                                  bool devicesTabVisible);
    // Whether opening the panel on the Mac tab re-reads them: the bridge lists one and the last
    // re-read is 60 s old, whatever the alerts and widgets need.
    static bool panelOpenReadDue(Date now, std::optional<Date> lastIOSRead, bool hasDevices);

    // The warn levels as stored under "deviceWarnAt": a dictionary of whole numbers. Anything else
    // there (another kind, a value that is no whole number) leaves every device at the default.
    static QHash<QString, qint64> readThresholds(const Defaults& defaults);

    const QList<DeviceLevel>& levels() const { return levels_; }
    const QHash<QString, qint64>& thresholds() const { return thresholds_; }
    bool isDevicesTabVisible() const { return devicesTabVisible_; }
    bool isBound() const { return bound_; }

    // Once per process keeps both weakly; later calls do nothing.
    void bind(MobileDeviceBridge* bridge, AlertSettings* alerts);
    // After every successful battery reading.
    void tick(Date now);
    // The panel opened on the Mac tab.
    void popoverOpened(Date now);
    // Whether the panel is open on the Devices tab; nothing when unchanged.
    void setDevicesTabVisible(bool visible);

    // A device's warn level: its own entry, else 20. 0 means never.
    qint64 threshold(const QString& id) const;
    // Keeps `percent` (any integer, unchanged) as the device's warn level, writes every warn level
    // under "deviceWarnAt", then calls `onThresholdChanged`.
    void setThreshold(qint64 percent, const QString& id);
    // Run after every `setThreshold`, so a new warn level applies at once; set by whoever warns.
    std::function<void()> onThresholdChanged;

Q_SIGNALS:
    void levelsChanged();

private:
    Defaults defaults_;
    QHash<QString, qint64> thresholds_;
    QList<DeviceLevel> levels_;
    QPointer<MobileDeviceBridge> bridge_;
    QPointer<AlertSettings> alerts_;
    bool bound_ = false;
    bool devicesTabVisible_ = false;
};
