#pragma once

#include "platform/date.h"

#include <QObject>
#include <QPointer>

class BatteryMonitor;

// Keeps the desktop widget's snapshot file current. One process-wide instance, never freed. The
// widget program and its snapshot file are not built yet, so the feed only remembers that it was
// started; nothing is written.
class WidgetFeed : public QObject {
    Q_OBJECT

public:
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
