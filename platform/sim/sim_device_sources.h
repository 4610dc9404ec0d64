#pragma once

#include "platform/bluetooth_radio.h"
#include "platform/device_sources.h"

#include <QString>

#include <memory>

class SimFixtureWatcher;

// The simulated machine's accessories. Every call re-reads its file; the formats are in the
// fixture folder's README.
//   Bluetooth report:  the output of "/usr/sbin/system_profiler SPBluetoothDataType -json" in
//                      "commands.json"
//   HID batteries:     "hid.json"  { "<registry class>": [ { <property values> }, … ] }
//   USB devices:       "usb.json"  { "<device class>": [ { "idVendor", "USB Product Name",
//                                    "USB Serial Number", "idProduct" }, … ] }
//   the radio:         "bluetooth.json" { "powered", "authorised", "peripherals": [ … ],
//                                         "advertisements": [ … ] }
namespace SimDeviceSources {

std::unique_ptr<BluetoothReport> bluetoothReport(const QString& folder);
std::unique_ptr<HidBatteries> hidBatteries(const QString& folder);
std::unique_ptr<UsbDevices> usbDevices(const QString& folder);

}  // namespace SimDeviceSources

// The simulated radio, from "bluetooth.json": no file is a machine without Bluetooth,
// "authorised": false one where this user may not use it, "powered": false one where it is off.
// Editing the file is the state's change signal. A scan replays "advertisements" from its start,
// each `afterSeconds` into it; the peripherals are the connected ones with a battery service.
class SimBluetoothRadio final : public BluetoothAdvertisements {
    Q_OBJECT

public:
    static constexpr const char* kFile = "bluetooth.json";

    explicit SimBluetoothRadio(QString folder, QObject* parent = nullptr);
    ~SimBluetoothRadio() override;

    BluetoothRadioState state() const override { return state_; }
    void open() override;
    bool isScanning() const override { return scan_ != nullptr; }
    void startScan() override;
    void stopScan() override;

    // The radio's LE side, which shares its state.
    BluetoothBatteryPeripherals& peripherals();

    // The state a file's flags give.
    static BluetoothRadioState stateOf(const QString& folder);

private:
    class Peripherals;
    void readState();

    QString folder_;
    BluetoothRadioState state_ = BluetoothRadioState::unknown;
    std::unique_ptr<SimFixtureWatcher> watcher_;
    std::unique_ptr<QObject> scan_;  // the replay of the running scan; gone when stopped
    std::unique_ptr<Peripherals> peripherals_;
};
