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

class BluetoothBatteryPeripherals;
class BluetoothReport;
class Clock;
class HidBatteries;

// The Bluetooth accessories that report a battery (keyboards, mice, headphones …), from three
// sources: the system's report, the input devices' batteries and the LE battery service. Idle until
// started; the refresh coordinator starts it while the Devices tab shows and stops it otherwise.
// The report and the input devices are read on the "com.kestrin.bluetooth" queue.
class BluetoothScanner : public QObject {
    Q_OBJECT

public:
    static constexpr double kIntervalSeconds = 30;
    static constexpr double kReportTimeLimitSeconds = 10;

    // Where the scanner reads; by default the platform's.
    struct Sources {
        BluetoothReport& report;      // worker queue
        HidBatteries& hid;            // worker queue
        BluetoothBatteryPeripherals& le;
    };

    explicit BluetoothScanner(QObject* parent = nullptr);
    BluetoothScanner(Sources sources, Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~BluetoothScanner() override;

    // The merged list, sorted by name.
    const QList<BTDevice>& devices() const { return devices_; }
    // When the last scan finished; none before the first.
    std::optional<Date> lastScan() const { return lastScan_; }
    bool isScanning() const { return scanning_; }
    BluetoothLEBattery& le() { return le_; }
    // The devices of the last report and of the last input-device read.
    const QList<BTDevice>& lastProfiler() const { return lastProfiler_; }
    const QList<BTDevice>& lastHID() const { return lastHID_; }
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
    // Publishes `devices` as given and the last scan as now (the render modes); the next merge
    // replaces them.
    void injectDevices(const QList<BTDevice>& devices);
    // The report's devices, then the LE ones, then the input devices', one per lower-cased name (the
    // earlier source wins); publishes only a changed list.
    void mergeSources();
    // That merge, of the report's, the LE and the input devices' lists.
    static QList<BTDevice> merged(const QList<BTDevice>& report, const QList<BTDevice>& le,
                                  const QList<BTDevice>& hid);
    // The accessories of the system's Bluetooth report (its JSON form, as the profiler writes it):
    // every connected device with at least one battery level, sorted by name. Nothing for no data,
    // data that is not such a report, or a report without connected devices.
    static QList<BTDevice> parseProfilerJSON(const std::optional<QByteArray>& data);

Q_SIGNALS:
    void devicesChanged();
    void lastScanChanged();

private:
    void finishScan(const QList<BTDevice>& report, const QList<BTDevice>& hid);

    BluetoothReport& report_;
    HidBatteries& hid_;
    Scheduler& scheduler_;
    const Clock& clock_;
    BluetoothLEBattery le_;
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<Scheduler::Timer> timer_;
    bool leSubscribed_ = false;
    QList<BTDevice> devices_;
    std::optional<Date> lastScan_;
    bool scanning_ = false;
    QList<BTDevice> lastProfiler_;
    QList<BTDevice> lastHID_;
};
