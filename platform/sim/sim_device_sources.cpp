/*
 * Simulates the sources of accessory batteries: a system report, HID entries, USB devices and a
 * Bluetooth radio, all fed from a fixture folder. The first three answer directly on each call.
 * The radio works through signals: open() starts watching its file, each change leads to
 * readState(), and a scan can start only once that has stored poweredOn. Its LE side is a separate
 * object that the radio owns and that shares the radio's state and file.
 */
#include "platform/sim/sim_device_sources.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_fixture_watcher.h"
#include "platform/sim/sim_property_json.h"
#include "platform/sim/sim_system_commands.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

constexpr double kMillisecondsPerSecond = 1000;
constexpr qint64 kLargestByte = 255;

// The objects listed under `key` of a fixture file.
QList<QJsonObject> objectsUnder(const QString& folder, const QString& file, const QString& key) {
    const auto object = SimFixture::readObject(folder, file);
    QList<QJsonObject> objects;
    // A missing file, a missing key and an empty array give the same empty list, so callers cannot
    // tell them apart.
    if (!object) return objects;
    for (const QJsonValue& value : object->value(key).toArray()) {
        if (value.isObject()) objects.append(value.toObject());
    }
    return objects;
}

// An empty string is returned as text; only an absent or non-text value gives nothing.
std::optional<QString> textOf(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

class SimBluetoothReport final : public BluetoothReport {
public:
    explicit SimBluetoothReport(QString folder) : commands_(std::move(folder)) {}

    std::optional<QByteArray> document(double timeLimitSeconds) override {
        return commands_.run(QStringLiteral("/usr/sbin/system_profiler"),
                             {QStringLiteral("SPBluetoothDataType"), QStringLiteral("-json")}, timeLimitSeconds);
    }

private:
    // Built from the folder and owned here, so this report depends on no command runner from
    // outside.
    SimSystemCommands commands_;
};

class SimHidBatteries final : public HidBatteries {
public:
    explicit SimHidBatteries(QString folder) : folder_(std::move(folder)) {}

    std::vector<PropertyDictionary> entries(const QString& registryClass) override {
        std::vector<PropertyDictionary> entries;
        for (const QJsonObject& entry : objectsUnder(folder_, "hid.json", registryClass))
            entries.push_back(SimPropertyJson::toDictionary(entry));
        return entries;
    }

private:
    QString folder_;
};

class SimUsbDevices final : public UsbDevices {
public:
    explicit SimUsbDevices(QString folder) : folder_(std::move(folder)) {}

    QList<UsbDeviceEntry> attached(const QString& deviceClass) override {
        QList<UsbDeviceEntry> devices;
        for (const QJsonObject& object : objectsUnder(folder_, "usb.json", deviceClass)) {
            // Converted first so that the fields are read through the same property lookups as the
            // dictionary's own types. An absent key leaves its field empty, and the device is
            // still listed.
            const PropertyDictionary entry = SimPropertyJson::toDictionary(object);
            devices.append(UsbDeviceEntry{integer(entry, "idVendor"), text(entry, "USB Product Name"),
                                          text(entry, "USB Serial Number"), integer(entry, "idProduct")});
        }
        return devices;
    }

private:
    static std::optional<qint64> integer(const PropertyDictionary& entry, const QString& key) {
        const PropertyValue* value = findProperty(entry, key);
        return value ? value->asSignedInteger() : std::nullopt;
    }
    static std::optional<QString> text(const PropertyDictionary& entry, const QString& key) {
        const PropertyValue* value = findProperty(entry, key);
        return value ? value->asText() : std::nullopt;
    }

    QString folder_;
};

}  // namespace

namespace SimDeviceSources {

std::unique_ptr<BluetoothReport> bluetoothReport(const QString& folder) {
    return std::make_unique<SimBluetoothReport>(folder);
}
std::unique_ptr<HidBatteries> hidBatteries(const QString& folder) {
    return std::make_unique<SimHidBatteries>(folder);
}
std::unique_ptr<UsbDevices> usbDevices(const QString& folder) {
    return std::make_unique<SimUsbDevices>(folder);
}

}  // namespace SimDeviceSources

// The LE side of the simulated radio: "peripherals": [ { "identifier", "name", "level" } ], the
// level a number from 0 to 255 (the value's one byte) or absent.
class SimBluetoothRadio::Peripherals final : public BluetoothBatteryPeripherals {
public:
    // Runs while the radio is still being constructed, so it may only store the reference and
    // connect, not ask the radio for its state. The connection passes the radio's state changes on
    // as this object's own signal.
    explicit Peripherals(SimBluetoothRadio& radio) : radio_(radio) {
        connect(&radio, &BluetoothRadio::stateChanged, this, &BluetoothRadio::stateChanged);
    }

    BluetoothRadioState state() const override { return radio_.state(); }
    void open() override { radio_.open(); }

    // The list is read now and delivered later, so an edit in between is not seen. An empty list
    // is delivered too, which means that a caller waiting for the answer is not left hanging while
    // its context lives.
    void retrieveConnected(QObject* context, std::function<void(QList<BatteryPeripheral>)> done) override {
        QList<BatteryPeripheral> peripherals;
        for (const QJsonObject& object : objectsUnder(radio_.folder_, kFile, QStringLiteral("peripherals"))) {
            const auto identifier = textOf(object, "identifier");
            // The identifier is the one required field; name and level may be missing.
            if (!identifier) continue;
            BatteryPeripheral peripheral{*identifier, textOf(object, "name"), std::nullopt};
            const auto level = SimFixture::integer(object.value("level"));
            // A level of 87 becomes the single byte 0x57 and 255 becomes 0xFF, while 256 or -1
            // leaves the level empty and keeps the peripheral.
            if (level && *level >= 0 && *level <= kLargestByte) peripheral.level = QByteArray(1, char(*level));
            peripherals.append(peripheral);
        }
        // Answered on a later turn, as a real radio does.
        QMetaObject::invokeMethod(
            this,
            [context = QPointer<QObject>(context), done = std::move(done), peripherals] {
                // The context may have been destroyed since the request, and its callback must
                // then not run.
                if (context) done(peripherals);
            },
            Qt::QueuedConnection);
    }

private:
    SimBluetoothRadio& radio_;
};

SimBluetoothRadio::SimBluetoothRadio(QString folder, QObject* parent)
    : BluetoothAdvertisements(parent), folder_(std::move(folder)), peripherals_(std::make_unique<Peripherals>(*this)) {}

// Defined here, where Peripherals and SimFixtureWatcher are complete types, as destroying a
// unique_ptr to them requires.
SimBluetoothRadio::~SimBluetoothRadio() = default;

// The order decides: no file means unsupported, and a refused permission hides the power state.
// Absent keys count as true, so {} gives poweredOn, and with both keys false the result is
// unauthorized.
BluetoothRadioState SimBluetoothRadio::stateOf(const QString& folder) {
    const auto file = SimFixture::readObject(folder, kFile);
    if (!file) return BluetoothRadioState::unsupported;
    if (!file->value("authorised").toBool(true)) return BluetoothRadioState::unauthorized;
    return file->value("powered").toBool(true) ? BluetoothRadioState::poweredOn : BluetoothRadioState::poweredOff;
}

void SimBluetoothRadio::open() {
    // The watcher doubles as the mark that the radio is open, which makes further calls harmless.
    if (watcher_) return;
    watcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kFile});
    connect(watcher_.get(), &SimFixtureWatcher::fileChanged, this, &SimBluetoothRadio::readState);
    // Queued so that a listener connecting right after open() still hears the first change; until
    // then state() keeps its earlier value.
    QMetaObject::invokeMethod(this, &SimBluetoothRadio::readState, Qt::QueuedConnection);
}

void SimBluetoothRadio::readState() {
    const BluetoothRadioState state = stateOf(folder_);
    // Ends the scan before the signal goes out, so that listeners find it already stopped. Power
    // coming back does not resume it; startScan() has to be called again.
    if (state != BluetoothRadioState::poweredOn) scan_.reset();
    // The watched file also holds peripherals and advertisements, and an edit to those alone must
    // not announce a state change.
    if (state == state_) return;
    state_ = state;
    Q_EMIT stateChanged();
}

void SimBluetoothRadio::startScan() {
    // Relies on the state last stored by readState(), not on a fresh look at the file. A call
    // during a scan is ignored, even after the last advertisement has gone out, until stopScan()
    // or a loss of power clears it.
    if (scan_ || state_ != BluetoothRadioState::poweredOn) return;
    // A bare object that serves as the context of the scan's timers: destroying it cancels all
    // that are still pending.
    scan_ = std::make_unique<QObject>();
    // "advertisements": [ { "afterSeconds": <seconds into the scan>, "data": "<hex>", "name": … } ]
    for (const QJsonObject& object : objectsUnder(folder_, kFile, QStringLiteral("advertisements"))) {
        // fromHex skips characters that are not hex digits, so "4c 00" gives two bytes. Missing
        // data gives an empty array, which is still advertised.
        const QByteArray data = QByteArray::fromHex(object.value("data").toString().toLatin1());
        const std::optional<QString> name = textOf(object, "name");
        // Counted from the start of the scan, not from the previous entry: 1.5 fires after 1500
        // ms. A negative or missing value becomes 0 and fires on a coming turn of the loop.
        const double after = std::max(0.0, object.value("afterSeconds").toDouble());
        QTimer::singleShot(int(std::lround(after * kMillisecondsPerSecond)), scan_.get(),
                           [this, data, name] { Q_EMIT advertised(data, name); });
    }
}

void SimBluetoothRadio::stopScan() {
    // Does nothing without a scan. The next startScan() reads the file again and plays the list
    // from its beginning.
    scan_.reset();
}

BluetoothBatteryPeripherals& SimBluetoothRadio::peripherals() {
    // The radio keeps ownership, so the reference is valid only as long as the radio lives.
    return *peripherals_;
}
