#pragma once

#include "platform/date.h"
#include "widgetdata/widget_snapshot.h"

#include <QObject>
#include <QPointer>

class BatteryMonitor;

// Keeps the desktop widget's snapshot file current. One process-wide instance, never freed. The
// widget program and its snapshot file are not built yet, so the feed only remembers that it was
// started; nothing is written.
class WidgetFeed : public QObject {
    Q_OBJECT

public:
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

    static WidgetFeed& shared();
    using QObject::QObject;

    bool isStarted() const { return started_; }

    // Once per process follows the monitor's readings and the device levels; later calls do nothing.
    void start(BatteryMonitor* monitor);
    // After every successful battery reading: the configuration reads and reloads that are due.
    void tick(Date now);

private:
    QPointer<BatteryMonitor> monitor_;
    bool started_ = false;
};
