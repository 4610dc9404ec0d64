#pragma once

#include "platform/device_sources.h"

#include <QString>

// The USB devices under /sys/bus/usb/devices, listed as "IOUSBHostDevice": "idVendor" and
// "idProduct" in hex, "product" and "serial" as text. Interface folders ("1-2:1.0") are not
// devices; an unreadable or malformed value counts as absent. "IOUSBDevice" lists nothing. The
// folder is read afresh at each call, so no device events are needed.
class SysfsUsbDevices final : public UsbDevices {
public:
    static inline const QString kDeviceClass = QStringLiteral("IOUSBHostDevice");

    explicit SysfsUsbDevices(QString sysfsRoot);

    QList<UsbDeviceEntry> attached(const QString& deviceClass) override;

private:
    QString root_;
};
