#pragma once

#include "platform/mobile_devices.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class SimFixtureWatcher;

// The simulated machine's iOS devices, scripted in "ios.json" (its format is in the fixture
// folder's README). A folder without the file is a machine without the library. The devices in
// the file are attached; a change of the file attaches the new ones and detaches those that went.
// Each read takes the next behaviour of the device's "reads" list.
class SimMobileDevices final : public QObject, public MobileDevices {
    Q_OBJECT

public:
    static constexpr const char* kDevicesFile = "ios.json";

    // What was asked of one device (by its "udid"), over all its attachments; any thread.
    struct Counters {
        std::atomic<int> sessions{0};
        std::atomic<int> pairingRequests{0};
        std::atomic<int> diagnosticsRequests{0};
        std::atomic<int> companionRequests{0};
    };

    explicit SimMobileDevices(QString folder, QObject* parent = nullptr);
    ~SimMobileDevices() override;

    bool subscribe(Sink sink) override;

    // Reads the file again and announces what changed (the file watcher calls it; a test may too).
    void reload();
    // The counters of a device; all zero for one never attached.
    const Counters& counters(const QString& udid);

private:
    void deliver(const MobileDeviceEvent& event);

    QString folder_;
    bool subscribed_ = false;
    std::unique_ptr<SimFixtureWatcher> watcher_;
    std::vector<Sink> sinks_;
    // (udid, via Wi-Fi) → the attachment's key and handle
    std::map<std::pair<QString, bool>, std::pair<MobileDeviceKey, std::shared_ptr<MobileDeviceHandle>>> attached_;
    std::map<QString, std::shared_ptr<Counters>> counters_;
    MobileDeviceKey nextKey_ = 1;
};
