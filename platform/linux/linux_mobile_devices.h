#pragma once

#include "platform/linux/imobiledevice_library.h"
#include "platform/linux/imobiledevice_translation.h"
#include "platform/mobile_devices.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QFileSystemWatcher;

// iOS devices through libimobiledevice, which asks the usbmux daemon: devices attach only while it
// runs, and network devices only where it lists them. The library's event thread retries the
// daemon's socket every second while it is missing, and on most laptops the daemon runs only while
// a device is plugged in; so the library is subscribed to only while the daemon's socket exists (its
// folder is watched) and let go when it goes. One backend per process, never freed: the library's
// event thread calls into it until the process ends.
class LinuxMobileDevices final : public MobileDevices {
public:
    // `library` none: a machine without the library. `daemonSocket`: the daemon's socket, whose
    // presence decides the subscription; empty to subscribe at once, for good.
    explicit LinuxMobileDevices(std::shared_ptr<const ImobiledeviceLibrary> library, QString daemonSocket = {});
    ~LinuxMobileDevices() override;

    // Events reach `sink` whenever the daemon runs; false only without the library, or when the
    // library refused a subscription it was asked for at once.
    bool subscribe(Sink sink) override;

    // One library event, as its callback thread delivers it (tests call it directly).
    void handleEvent(int eventType, const char* udid, int connectionType);

    // Subscribes to the library while the daemon's socket exists and lets go when it is gone (every
    // attachment is then detached). The folder watcher calls it; tests too. Main thread.
    void followDaemon();

    // The socket the usbmux client library uses: its standard place, or empty when the environment
    // names another address (then the library is subscribed to at once).
    static QString standardDaemonSocket();

private:
    void detachAll();

    struct Attached {
        std::shared_ptr<MobileDeviceHandle> device;
        bool viaWiFi = false;
    };

    std::shared_ptr<const ImobiledeviceLibrary> library_;
    QString daemonSocket_;
    std::unique_ptr<QFileSystemWatcher> daemonFolder_;
    bool started_ = false;
    bool libraryOn_ = false;
    bool refused_ = false;
    // The library's event thread and the main thread's subscribers meet here.
    std::mutex mutex_;
    ImobiledeviceTranslation::Attachments attachments_;
    std::map<MobileDeviceKey, Attached> attached_;
    std::vector<Sink> sinks_;
};
