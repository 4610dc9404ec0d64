#pragma once

#include "battery/battery_snapshot.h"
#include "devices/device_level.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/widget_center.h"
#include "widgetdata/widget_snapshot.h"

#include <QObject>
#include <QPointer>

#include <optional>

class BatteryMonitor;
class Clock;
class DeviceWatch;

// Keeps the desktop widget's snapshot file current and tells the widgets when to redraw. It
// rebuilds the snapshot whenever the battery reading or the device levels change, writes it when
// the change counts, and asks for a redraw at once for a change of what the widget lays out, at
// most every 300 s for a change of a level, and only while a widget is placed. It also learns
// which widgets are placed, which decides whether the device watch keeps reading iOS devices. No
// timer of its own: `tick` rides on the battery readings. One process-wide instance, never freed.
class WidgetFeed : public QObject {
    Q_OBJECT

public:
    // The kind the widget program declares its widget under.
    static constexpr const char* kWidgetKind = "app.brightwell.battery";
    // Level changes are redrawn at most this often.
    static constexpr double kReloadSpacingSeconds = 300;
    // The placed widgets are asked for again this often.
    static constexpr double kConfigurationCheckSeconds = 1800;
    // The build for which every widget was last redrawn.
    static constexpr const char* kLastBuildKey = "widgetLastBuild";
    // This program's build number, compiled in.
    static QString currentBuild();

    // How much a new snapshot differs from the last one written.
    enum class Change {
        none = 0,       // nothing that counts: not written
        level = 1,      // a level moved: written, the widget redrawn at most every 300 s
        structure = 2,  // what the widget lays out changed: written and redrawn at once
    };
    // A device's reading this much fresher at the same level counts as a level change.
    static constexpr double kSeenStepSeconds = 120;
    // Percents count in steps of this many (0–4, 5–9, …, 100).
    static constexpr qint64 kPercentStep = 5;

    // Structure: the first snapshot, the Mac appearing or going, its charging or plugged state, the
    // devices' ids in order or their charging states. Level: the Mac's percent step or health, a
    // device's percent step, or a device seen 120 s or more later. Never: the time written, the
    // minutes left and the devices' names, kinds and symbols.
    static Change classifyChange(const std::optional<WidgetSnapshot>& previous, const WidgetSnapshot& next);

    // The widget's view of a battery reading and of the device levels.
    static WidgetSnapshot::Mac macPart(const BatterySnapshot& reading);
    static QList<WidgetSnapshot::Device> devicesPart(const QList<DeviceLevel>& levels);
    // Writes the snapshot file; false without a container or on any failure.
    static bool writeSnapshot(const WidgetSnapshot& snapshot);

    // What the feed runs on; anything left out is the platform's (the system clock, the widget
    // host, the shared device watch, the standard settings, the compiled-in build).
    struct Dependencies {
        const Clock* clock = nullptr;
        WidgetCenter* center = nullptr;
        DeviceWatch* watch = nullptr;
        std::optional<Defaults> defaults;
        std::optional<QString> build;
    };

    static WidgetFeed& shared();
    explicit WidgetFeed(QObject* parent = nullptr);
    explicit WidgetFeed(Dependencies dependencies, QObject* parent = nullptr);

    bool isStarted() const;
    const std::optional<WidgetSnapshot>& last() const { return last_; }
    std::optional<Date> lastReload() const { return lastReload_; }
    bool pendingReload() const { return pendingReload_; }
    bool widgetPlaced() const { return widgetPlaced_; }

    // Follows the monitor's readings and the device levels (the first update runs on the next turn
    // of the main loop and writes the first file), redraws every widget once per new build and asks
    // which widgets are placed. Nothing while a monitor is followed and alive.
    void start(BatteryMonitor* monitor);
    // Rebuilds the snapshot, then writes and redraws as the change's class asks.
    void update(Date now);
    // After every successful battery reading: the configuration read and the pending redraw, when due.
    void tick(Date now);
    // The placed widgets: whether one of ours is, and whether a medium one is.
    void applyConfigurations(const QList<WidgetConfiguration>& configurations);

private:
    void requestConfigurations();
    void reloadNow(Date now);

    const Clock& clock_;
    WidgetCenter& center_;
    DeviceWatch& watch_;
    Defaults defaults_;
    QString build_;
    QPointer<BatteryMonitor> monitor_;
    std::optional<WidgetSnapshot> last_;
    std::optional<Date> lastReload_;
    bool pendingReload_ = false;
    std::optional<Date> lastConfigCheck_;
    bool widgetPlaced_ = false;
};
