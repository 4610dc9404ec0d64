/*
 * Reads the battery levels of connected LE peripherals and keeps the last good one per identifier.
 * The first start follows the radio; a report of powered on asks for the peripherals, and their
 * answers fill the maps that `devices` joins. Answers come through callbacks, so `stop` raises a
 * counter that marks those still under way as outdated.
 */
#include "devices/bluetooth_le_battery.h"

#include "devices/text_order.h"
#include "platform/bluetooth_radio.h"
#include "platform/platform.h"

namespace {

constexpr qint64 kMaximumPercent = 100;

}  // namespace

BluetoothLEBattery::BluetoothLEBattery(QObject* parent)
    : BluetoothLEBattery(Platform::bluetoothBatteryPeripherals(), parent) {}

BluetoothLEBattery::BluetoothLEBattery(BluetoothBatteryPeripherals& radio, QObject* parent)
    : QObject(parent), radio_(radio) {}

BluetoothLEBattery::~BluetoothLEBattery() = default;

void BluetoothLEBattery::start() {
    if (hasCentral_) return reread();
    hasCentral_ = true;
    radio_.follow(this, [this] { stateDidChange(); });
}

void BluetoothLEBattery::stateDidChange() {
    const BluetoothRadioState state = radio_.state();
    if (state == BluetoothRadioState::unknown) return;
    const bool isOn = state == BluetoothRadioState::poweredOn;
    if (available_ != isOn) {
        available_ = isOn;
        Q_EMIT availableChanged();
    }
    if (isOn) reread();
}

void BluetoothLEBattery::reread() {
    if (!hasCentral_ || radio_.state() != BluetoothRadioState::poweredOn) return;
    // The counter is captured when asking: asked at 0, then stopped, it stands at 1 and the late
    // answer is dropped before it refills the tracked set.
    radio_.retrieveConnected(this, [this, generation = generation_](QList<BatteryPeripheral> peripherals) {
        if (generation == generation_) received(peripherals);
    });
}

void BluetoothLEBattery::stop() {
    if (!hasCentral_) return;
    ++generation_;
    tracked_.clear();
}

void BluetoothLEBattery::received(const QList<BatteryPeripheral>& peripherals) {
    // These copies allow one signal for the whole batch, and none when nothing changed.
    const QMap<QString, qint64> levels = levels_;
    const QMap<QString, QString> names = names_;
    for (const BatteryPeripheral& peripheral : peripherals) receive(peripheral);
    if (levels_ != levels || names_ != names) Q_EMIT levelsChanged();
}

void BluetoothLEBattery::receive(const BatteryPeripheral& peripheral) {
    tracked_.insert(peripheral.identifier);
    names_[peripheral.identifier] = peripheral.name.value_or(unnamedPeripheral);
    if (!peripheral.level || peripheral.level->isEmpty()) return;
    // The cast to an unsigned byte matters: 0xC8 reads as 200 and is refused, not as -56, which
    // would pass the check below.
    const qint64 percent = quint8(peripheral.level->at(0));
    if (percent > kMaximumPercent) return;
    levels_[peripheral.identifier] = percent;
}

QList<BTDevice> BluetoothLEBattery::devices() const {
    QList<BTDevice> devices;
    for (auto level = levels_.cbegin(); level != levels_.cend(); ++level) {
        const auto name = names_.constFind(level.key());
        if (name == names_.cend()) continue;
        devices.append(BTDevice{"ble-" + level.key(), *name, BTDevice::classify(std::nullopt, *name), *level,
                                std::nullopt, std::nullopt, std::nullopt});
    }
    TextOrder::sortByName(devices);
    return devices;
}
