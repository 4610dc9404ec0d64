/*
 * Keeps one device list merged from the system report, the LE batteries and the input-device
 * registry. A scan reads the report and the registry on a serial queue, and `finishScan` stores
 * both results, asks for a fresh LE read and merges. LE changes also trigger a merge by
 * themselves, using the lists stored by the last scan. Scans come from the timer between `start`
 * and `stop`, or from `refreshIfStale` while no timer runs.
 */
#include "devices/bluetooth_scanner.h"

#include "battery/apple_battery_health.h"
#include "battery/energy_log.h"
#include "devices/bluetooth_hid_battery.h"
#include "devices/text_order.h"
#include "platform/clock.h"
#include "platform/bluetooth_radio.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString kQueueLabel = QStringLiteral("com.kestrin.bluetooth");
// Where an accessory was never scanned, it counts as scanned at the start of time.
const Date kDistantPast{-63113904000.0};

constexpr qint64 kMaximumPercent = 100;

// The elements of `value` when it is an array of objects only; none otherwise.
std::optional<QList<QJsonObject>> arrayOfObjects(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

// A level value: a whole JSON number from 0 to 100 (checked finite and whole before it becomes an
// integer), or a text whose digits, in any script, read as one.
std::optional<qint64> reportedPercent(const QJsonValue& value) {
    if (value.isString()) return percentFromDigits(value.toString(), 0, kMaximumPercent);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < 0 || number > kMaximumPercent) {
        return std::nullopt;
    }
    return qint64(number);
}

std::optional<QString> textValue(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// One connected device; none when it reports no level at all.
std::optional<BTDevice> reportedDevice(const QString& name, const QJsonObject& properties) {
    BTDevice device;
    device.name = name;
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        // Keys are matched by the words they contain, in lower case: "device_batteryLevelLeft"
        // holds "battery", "level" and "left", so its value goes to `left`. A key that names no
        // side and no case sets `battery`.
        const QString key = property.key().toLower();
        if (!key.contains(QLatin1String("battery"))) continue;
        if (!key.contains(QLatin1String("level")) && !key.contains(QLatin1String("percent"))) continue;
        const std::optional<qint64> percent = reportedPercent(property.value());
        // An unreadable value skips only its own key; the device's other levels still count.
        if (!percent) continue;
        if (key.contains(QLatin1String("left"))) {
            device.left = percent;
        } else if (key.contains(QLatin1String("right"))) {
            device.right = percent;
        } else if (key.contains(QLatin1String("case"))) {
            device.caseLevel = percent;
        } else {
            device.battery = percent;
        }
    }
    // The test is for presence, not for a value above zero, so a device that reports 0 is kept.
    if (!device.battery && !device.left && !device.right && !device.caseLevel) return std::nullopt;
    // The address keeps the ids of two devices with the same name apart; without one, the id is
    // just the name.
    device.id = name + textValue(properties, QStringLiteral("device_address")).value_or(QString());
    device.kind = BTDevice::classify(textValue(properties, QStringLiteral("device_minorType")), name);
    return device;
}

}  // namespace

BluetoothScanner::BluetoothScanner(QObject* parent)
    : BluetoothScanner(Sources{Platform::bluetoothReport(), Platform::hidBatteries(),
                               Platform::bluetoothBatteryPeripherals()},
                       Scheduler::main(), Clock::system(), parent) {}

BluetoothScanner::BluetoothScanner(Sources sources, Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent),
      report_(sources.report),
      hid_(sources.hid),
      scheduler_(scheduler),
      clock_(clock),
      le_(sources.le) {}

BluetoothScanner::~BluetoothScanner() = default;

QList<BTDevice> BluetoothScanner::parseProfilerJSON(const std::optional<QByteArray>& data) {
    // Each failure on the way, such as no data, broken JSON or a missing controller array, ends in
    // an empty list and not an error, so the other sources can still fill the merge.
    if (!data) return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) return {};
    const auto controllers = arrayOfObjects(document.object().value(QStringLiteral("SPBluetoothDataType")));
    if (!controllers) return {};
    QList<BTDevice> devices;
    for (const QJsonObject& controller : *controllers) {
        // Only connected devices are read; a controller whose list has another shape adds nothing.
        const auto connected = arrayOfObjects(controller.value(QStringLiteral("device_connected")));
        if (!connected) continue;
        for (const QJsonObject& entry : *connected) {
            // The device's name is the key and its properties are the value, as in {"Desk Mouse":
            // {...}}, so the name is passed on separately.
            for (auto pair = entry.begin(); pair != entry.end(); ++pair) {
                if (!pair.value().isObject()) continue;
                if (auto device = reportedDevice(pair.key(), pair.value().toObject()))
                    devices.append(*device);
            }
        }
    }
    TextOrder::sortByName(devices);
    return devices;
}

void BluetoothScanner::start() {
    // This runs on every call, ahead of the timer check, so a repeated start still re-reads the LE
    // levels without starting a second timer.
    le_.start();
    if (!leSubscribed_) {
        // The connection is never undone, not even by `stop`. Without this flag each restart would
        // add another one, and every LE change would merge several times.
        leSubscribed_ = true;
        connect(&le_, &BluetoothLEBattery::levelsChanged, this, &BluetoothScanner::mergeSources,
                Qt::QueuedConnection);
    }
    // The timer doubles as the sign that periodic scanning is on; `stop` and `refreshIfStale` test
    // it too.
    if (timer_) return;
    scan();
    timer_ = scheduler_.repeating(kIntervalSeconds, 0, this, [this] { scan(); });
    EnergyLog::bluetoothStart();
}

void BluetoothScanner::stop() {
    // It stands before the timer check because `start` also reaches `le_` before its own check. A
    // scan already queued is not cancelled: its result is still stored and merged.
    le_.stop();
    if (!timer_) return;
    timer_.reset();
    EnergyLog::bluetoothStop();
}

void BluetoothScanner::scan() {
    // Set before the job is queued and cleared in `finishScan`, this makes `refreshIfStale` do
    // nothing while a scan is under way.
    scanning_ = true;
    EnergyLog::bluetoothScan();
    if (!queue_) queue_ = std::make_unique<SerialQueue>(kQueueLabel);
    // The sources outlive the scanner, and its queue finishes its jobs before the scanner is gone.
    queue_->run(
        this,
        [&report = report_, &hid = hid_] {
            // The job uses only the two sources and static or free functions, never the scanner's
            // members. Those change in `finishScan`, which receives both lists together.
            return std::pair(parseProfilerJSON(report.document(kReportTimeLimitSeconds)),
                             BluetoothHIDBattery::devices(BluetoothHIDBattery::scan(hid)));
        },
        [this](std::pair<QList<BTDevice>, QList<BTDevice>> lists) { finishScan(lists.first, lists.second); });
}

void BluetoothScanner::finishScan(const QList<BTDevice>& report, const QList<BTDevice>& hid) {
    lastProfiler_ = report;
    lastHID_ = hid;
    lastScan_ = clock_.now();
    // Cleared before the signal, so a slot that calls `refreshIfStale` finds the scan finished and
    // its new time in place.
    scanning_ = false;
    Q_EMIT lastScanChanged();
    // LE answers may come after this call, so the merge below uses the levels held now. Later
    // changes bring their own merge through `levelsChanged`.
    le_.reread();
    mergeSources();
}

void BluetoothScanner::refreshIfStale(Date now, double maxAgeSeconds) {
    if (scanning_ || timer_) return;
    // An age equal to the limit already counts as stale: with a limit of 60, 59 s returns here and
    // 60 s scans.
    if (now.secondsSince(lastScan_.value_or(kDistantPast)) < maxAgeSeconds) return;
    scan();
}

void BluetoothScanner::injectDevices(const QList<BTDevice>& devices) {
    // The stored source lists are left alone, so these devices last only until the next merge that
    // gives a different list.
    devices_ = devices;
    lastScan_ = clock_.now();
    Q_EMIT devicesChanged();
    Q_EMIT lastScanChanged();
}

QList<BTDevice> BluetoothScanner::merged(const QList<BTDevice>& report, const QList<BTDevice>& le,
                                         const QList<BTDevice>& hid) {
    // The inner merge ranks the report above LE, the outer one ranks that result above the
    // registry. A mouse known to both report and registry keeps the report's record.
    return BluetoothHIDBattery::merge(BluetoothHIDBattery::merge(report, le), hid);
}

void BluetoothScanner::mergeSources() {
    const QList<BTDevice> merged = BluetoothScanner::merged(lastProfiler_, le_.devices(), lastHID_);
    // An unchanged result is dropped here, so periodic scans do not make listeners redo their work
    // for nothing.
    if (merged == devices_) return;
    devices_ = merged;
    Q_EMIT devicesChanged();
}
