#pragma once

#include "devices/ios_device.h"
#include "platform/scheduler.h"

#include <QList>
#include <QObject>

#include <memory>

// The link to the user's iOS devices: follows their attaching and detaching, reads their batteries
// and publishes one list. One process-wide instance, built on first use and never freed. On Linux
// the link is libimobiledevice; until that backend is built the link is unavailable and the list
// stays empty.
class MobileDeviceBridge : public QObject {
    Q_OBJECT

public:
    static constexpr double kRefreshIntervalSeconds = 12;

    static MobileDeviceBridge& shared();
    explicit MobileDeviceBridge(Scheduler& scheduler, QObject* parent = nullptr);
    ~MobileDeviceBridge() override;

    const QList<IOSDevice>& devices() const { return devices_; }
    // Whether the link to the devices could be set up.
    bool available() const { return available_; }
    // The 12 s re-read; present exactly while the Devices tab shows.
    Scheduler::Timer* refreshTimer() const { return refreshTimer_.get(); }

    // Re-reads every attached device now and every 12 s; nothing while already running.
    void startPeriodic();
    // The re-read off (with its energy-log line when it ran).
    void stopPeriodic();
    // Queues one re-read of every attached device.
    void refresh();

Q_SIGNALS:
    void devicesChanged();

private:
    Scheduler& scheduler_;
    QList<IOSDevice> devices_;
    bool available_ = false;
    std::unique_ptr<Scheduler::Timer> refreshTimer_;
};
