#pragma once

#include "platform/linux/imobiledevice_library.h"
#include "platform/linux/imobiledevice_translation.h"
#include "platform/mobile_devices.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// iOS devices through libimobiledevice, which asks the usbmux daemon: devices attach only while it
// runs, and network devices only where it lists them. One backend per process, never freed: the
// library's event thread calls into it until the process ends.
class LinuxMobileDevices final : public MobileDevices {
public:
    // `library` none: a machine without the library.
    explicit LinuxMobileDevices(std::shared_ptr<const ImobiledeviceLibrary> library);

    bool subscribe(Sink sink) override;

    // One library event, as its callback thread delivers it (tests call it directly).
    void handleEvent(int eventType, const char* udid, int connectionType);

private:
    struct Attached {
        std::shared_ptr<MobileDeviceHandle> device;
        bool viaWiFi = false;
    };

    std::shared_ptr<const ImobiledeviceLibrary> library_;
    bool subscribed_ = false;
    bool accepted_ = false;
    // The library's event thread and the main thread's subscribers meet here.
    std::mutex mutex_;
    ImobiledeviceTranslation::Attachments attachments_;
    std::map<MobileDeviceKey, Attached> attached_;
    std::vector<Sink> sinks_;
};
