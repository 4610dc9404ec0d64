#pragma once

#include "devices/bluetooth_le_battery.h"
#include "devices/bt_device.h"
#include "platform/date.h"
#include "platform/scheduler.h"
#include "platform/serial_queue.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Clock;

// The Bluetooth accessories that report a battery (keyboards, mice, headphones …), from the system's
// report and the LE battery service. Idle until started; the refresh coordinator starts it while the
// Devices tab shows and stops it otherwise. The report is read on the "com.kestrin.bluetooth" queue.
class BluetoothScanner : public QObject {
    Q_OBJECT

public:
    static constexpr double kIntervalSeconds = 30;
    // The system's report, read on the worker queue; by default the platform's connected accessories.
    using Report = std::function<QList<BTDevice>()>;

    explicit BluetoothScanner(QObject* parent = nullptr);
    BluetoothScanner(Report report, Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~BluetoothScanner() override;

    // The merged list, sorted by name.
    const QList<BTDevice>& devices() const { return devices_; }
    // When the last scan finished; none before the first.
    std::optional<Date> lastScan() const { return lastScan_; }
    bool isScanning() const { return scanning_; }
    BluetoothLEBattery& le() { return le_; }
    // The 30 s timer; present exactly while started.
    Scheduler::Timer* timer() const { return timer_.get(); }

    // LE client on, a scan now and every 30 s; a second call only re-reads the LE peripherals.
    void start();
    // LE connections released; the timer off (with its energy-log line when one ran).
    void stop();
    // One scan of every source.
    void scan();
    // One scan when none is in flight, no timer runs and the last scan is at least `maxAgeSeconds`
    // old (the distant past when there was none).
    void refreshIfStale(Date now, double maxAgeSeconds);

    // The system's connected accessories as records, sorted by name.
    static QList<BTDevice> platformReport();
    // The accessories of the system's Bluetooth report (its JSON form, as the profiler writes it):
    // every connected device with at least one battery level, sorted by name. Nothing for no data,
    // data that is not such a report, or a report without connected devices.
    static QList<BTDevice> parseProfilerJSON(const std::optional<QByteArray>& data);

Q_SIGNALS:
    void devicesChanged();
    void lastScanChanged();

private:
    void finishScan(const QList<BTDevice>& report);
    void mergeSources();

    Report report_;
    Scheduler& scheduler_;
    const Clock& clock_;
    BluetoothLEBattery le_;
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<Scheduler::Timer> timer_;
    bool leSubscribed_ = false;
    QList<BTDevice> devices_;
    std::optional<Date> lastScan_;
    bool scanning_ = false;
    QList<BTDevice> lastReport_;
};
