#pragma once

#include "devices/usb_device.h"
#include "platform/scheduler.h"

#include <QList>
#include <QObject>

#include <memory>

class UsbDevices;

// The iPhones, iPads and iPods attached by USB, for the Devices tab. Idle until started; the
// refresh coordinator starts it while the Devices tab shows and stops it otherwise.
class DeviceScanner : public QObject {
    Q_OBJECT

public:
    static constexpr double kIntervalSeconds = 6;
    static constexpr qint64 kAppleVendorID = 1452;  // 0x05AC
    static inline const QStringList kDeviceClasses = {QStringLiteral("IOUSBHostDevice"),
                                                      QStringLiteral("IOUSBDevice")};

    explicit DeviceScanner(QObject* parent = nullptr);
    explicit DeviceScanner(Scheduler& scheduler, QObject* parent = nullptr);  // the platform's devices
    DeviceScanner(UsbDevices& source, Scheduler& scheduler, QObject* parent = nullptr);
    ~DeviceScanner() override;

    // Attached devices, sorted by name.
    const QList<USBDevice>& devices() const { return devices_; }
    qint64 appleVendorID() const { return appleVendorID_; }
    // The 6 s timer; present exactly while started.
    Scheduler::Timer* timer() const { return timer_.get(); }

    // A scan now and every 6 s; nothing while already started.
    void start();
    // The timer off (with its energy-log line when one ran).
    void stop();
    // One scan, publishing only a changed list.
    void scan();
    // The matching devices of one device class.
    QList<USBDevice> enumerate(const QString& deviceClass) const;

Q_SIGNALS:
    void devicesChanged();

private:
    UsbDevices& source_;
    Scheduler& scheduler_;
    QList<USBDevice> devices_;
    std::unique_ptr<Scheduler::Timer> timer_;
    qint64 appleVendorID_ = kAppleVendorID;
};
