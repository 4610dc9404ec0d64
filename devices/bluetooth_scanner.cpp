#include "devices/bluetooth_scanner.h"

#include "battery/energy_log.h"
#include "platform/clock.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kQueueLabel = QStringLiteral("com.kestrin.bluetooth");
// Where an accessory was never scanned, it counts as scanned at the start of time.
const Date kDistantPast{-63113904000.0};

void sortByName(QList<BTDevice>& devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const BTDevice& a, const BTDevice& b) { return a.name < b.name; });
}

}  // namespace

BluetoothScanner::BluetoothScanner(QObject* parent)
    : BluetoothScanner(&BluetoothScanner::platformReport, Scheduler::main(), Clock::system(), parent) {}

BluetoothScanner::BluetoothScanner(Report report, Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent), report_(std::move(report)), scheduler_(scheduler), clock_(clock) {}

BluetoothScanner::~BluetoothScanner() = default;

QList<BTDevice> BluetoothScanner::platformReport() {
    QList<BTDevice> devices;
    for (const BluetoothBatteryReport& row : Platform::bluetoothBatteries().connectedAccessories()) {
        devices.append(BTDevice{row.id, row.name, BTDevice::Kind::other, row.battery, row.left, row.right,
                                row.caseLevel});
    }
    sortByName(devices);
    return devices;
}

QList<BTDevice> BluetoothScanner::merge(const QList<BTDevice>& first, const QList<BTDevice>& second) {
    QList<BTDevice> merged = first;
    QSet<QString> names;
    for (const BTDevice& device : first) names.insert(device.name.toLower());
    for (const BTDevice& device : second) {
        if (!names.contains(device.name.toLower())) merged.append(device);
    }
    sortByName(merged);
    return merged;
}

void BluetoothScanner::start() {
    le_.start();
    if (!leSubscribed_) {
        leSubscribed_ = true;
        connect(&le_, &BluetoothLEBattery::levelsChanged, this, &BluetoothScanner::mergeSources,
                Qt::QueuedConnection);
    }
    if (timer_) return;
    scan();
    timer_ = scheduler_.repeating(kIntervalSeconds, 0, this, [this] { scan(); });
    EnergyLog::bluetoothStart();
}

void BluetoothScanner::stop() {
    le_.stop();
    if (!timer_) return;
    timer_.reset();
    EnergyLog::bluetoothStop();
}

void BluetoothScanner::scan() {
    scanning_ = true;
    EnergyLog::bluetoothScan();
    if (!queue_) queue_ = std::make_unique<SerialQueue>(kQueueLabel);
    queue_->run(
        this, [report = report_] { return report ? report() : QList<BTDevice>{}; },
        [this](QList<BTDevice> devices) { finishScan(devices); });
}

void BluetoothScanner::finishScan(const QList<BTDevice>& report) {
    lastReport_ = report;
    lastScan_ = clock_.now();
    scanning_ = false;
    Q_EMIT lastScanChanged();
    le_.reread();
    mergeSources();
}

void BluetoothScanner::refreshIfStale(Date now, double maxAgeSeconds) {
    if (scanning_ || timer_) return;
    if (now.secondsSince(lastScan_.value_or(kDistantPast)) < maxAgeSeconds) return;
    scan();
}

void BluetoothScanner::mergeSources() {
    const QList<BTDevice> merged = merge(lastReport_, le_.devices());
    if (merged == devices_) return;
    devices_ = merged;
    Q_EMIT devicesChanged();
}
