#pragma once

#include "devices/airpods_broadcast_listener.h"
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
#include <memory>

class AlertSettings;
class Clock;
class DisplaySleep;
class LowPowerMode;
class MobileDeviceBridge;

// Turns the batteries of the user's other devices into one published list of levels, and keeps
// each device's warn level and the AirPods listening switch. Its sources are the iOS devices of
// the bridge and the AirPods its own listener hears. It has no timer: it is ticked after every
// battery reading, and the refresh coordinator tells it when the panel opens and whether the
// Devices tab shows; from those it decides when AirPods are listened for and when iOS devices are
// re-read outside the Devices tab. One process-wide instance on the standard settings, never freed.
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
    // Where the AirPods listening switch is kept.
    static constexpr const char* kAirPodsNearbyKey = "devicesAirPodsNearby";

    // What the watch runs on; anything left out is the platform's (the system clock, a listener on
    // the platform's radio, its Low Power Mode and display state).
    struct Dependencies {
        const Clock* clock = nullptr;
        std::unique_ptr<AirPodsBroadcastListener> listener;
        LowPowerMode* lowPowerMode = nullptr;
        DisplaySleep* display = nullptr;
    };

    static DeviceWatch& shared();
    // Reads the warn levels and the listening switch from `defaults`; starts nothing.
    explicit DeviceWatch(Defaults defaults, QObject* parent = nullptr);
    DeviceWatch(Defaults defaults, Dependencies dependencies, QObject* parent = nullptr);
    ~DeviceWatch() override;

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
    AirPodsBroadcastListener& listener() const { return *listener_; }

    // Keeps both weakly and follows the bridge's devices and the listener's readings (each change,
    // and the current ones, rebuild the levels on a later turn of the main loop). Nothing while a
    // bridge is bound and alive.
    void bind(MobileDeviceBridge* bridge, AlertSettings* alerts);
    // After every successful battery reading: prunes the AirPods, rebuilds the levels, opens a
    // timed AirPods window or restarts the continuous scan when due, and re-reads the iOS devices
    // in the background when something needs them.
    void tick(Date now);
    // The panel opened on the Mac tab: catch-up reads of the iOS devices and the AirPods.
    void popoverOpened(Date now);
    // Whether the panel is open on the Devices tab: the continuous AirPods scan runs while it is
    // (and listening is on). Nothing when unchanged.
    void setDevicesTabVisible(bool visible);

    // The AirPods listening switch. Every assignment runs `airPodsNearbyDidChange` with the value
    // before it.
    bool airPodsNearby() const { return airPodsNearby_; }
    void setAirPodsNearby(bool on);
    // A change of the switch is saved and acted on (unless `persists` is off): on, the next
    // window opens at once (or the continuous scan starts); off, the AirPods levels go at once.
    void airPodsNearbyDidChange(bool old);
    // Off while the render modes put demonstration readings in: the switch is then neither saved
    // nor acted on.
    bool persists() const { return persists_; }
    void setPersists(bool persists) { persists_ = persists; }

    // Whether a medium widget is placed (set by the widget feed): it keeps iOS devices re-read.
    bool widgetNeedsDevices() const { return widgetNeedsDevices_; }
    void setWidgetNeedsDevices(bool needs) { widgetNeedsDevices_ = needs; }
    // Whether anything outside the panel uses iOS levels now.
    bool needsBackgroundReads() const;

    // Makes the levels from the current sources; published only when they changed.
    void rebuildLevels(Date now);
    // Demonstration levels for the render modes, published as they are.
    void setLevels(const QList<DeviceLevel>& levels);

    // A device's warn level: its own entry, else 20. 0 means never.
    qint64 threshold(const QString& id) const;
    // Keeps `percent` (any integer, unchanged) as the device's warn level, writes every warn level
    // under "deviceWarnAt", then calls `onThresholdChanged`.
    void setThreshold(qint64 percent, const QString& id);
    // Run after every `setThreshold`, so a new warn level applies at once; set by whoever warns.
    std::function<void()> onThresholdChanged;

Q_SIGNALS:
    void levelsChanged();
    void airPodsNearbyChanged();

private:
    bool hasIOSDevices() const;
    void openTimedWindow(Date now);
    void startContinuousScan();

    Defaults defaults_;
    const Clock& clock_;
    std::unique_ptr<AirPodsBroadcastListener> listener_;
    LowPowerMode& lowPowerMode_;
    DisplaySleep& display_;
    bool airPodsNearby_ = false;
    QHash<QString, qint64> thresholds_;
    QList<DeviceLevel> levels_;
    bool widgetNeedsDevices_ = false;
    bool persists_ = true;
    QPointer<MobileDeviceBridge> bridge_;
    QPointer<AlertSettings> alerts_;
    bool devicesTabVisible_ = false;
    // Missing: the distant past.
    std::optional<Date> lastWindow_;
    std::optional<Date> lastRefresh_;
    std::optional<Date> lastIOSRead_;
};
