#pragma once

#include "platform/bluetooth_radio.h"
#include "platform/device_sources.h"

#include <QMap>
#include <QPointer>

#include <atomic>

// Stand-ins for the platform's device sources, set by a test between calls. The report and the
// input devices are read on a worker queue, so they count their calls atomically.

class FakeBluetoothReport final : public BluetoothReport {
public:
    std::optional<QByteArray> document(double) override {
        ++calls;
        return answer;
    }

    std::optional<QByteArray> answer;
    std::atomic<int> calls = 0;
};

class FakeHidBatteries final : public HidBatteries {
public:
    std::vector<PropertyDictionary> entries(const QString& registryClass) override {
        return byClass.value(registryClass);
    }

    QMap<QString, std::vector<PropertyDictionary>> byClass;
};

class FakeUsbDevices final : public UsbDevices {
public:
    QList<UsbDeviceEntry> attached(const QString& deviceClass) override { return byClass.value(deviceClass); }

    QMap<QString, QList<UsbDeviceEntry>> byClass;
};

// A radio whose state the test sets; it answers on a later turn, as a real one does.
template <typename Radio>
class FakeRadio : public Radio {
public:
    BluetoothRadioState state() const override { return state_; }
    void open() override { ++opened; }

    void setState(BluetoothRadioState state) {
        state_ = state;
        Q_EMIT this->stateChanged();
    }

    int opened = 0;

protected:
    BluetoothRadioState state_ = BluetoothRadioState::unknown;
};

class FakeBatteryPeripherals final : public FakeRadio<BluetoothBatteryPeripherals> {
public:
    void retrieveConnected(QObject* context, std::function<void(QList<BatteryPeripheral>)> done) override {
        ++retrieved;
        QMetaObject::invokeMethod(
            this, [context = QPointer<QObject>(context), done, answer = connected] { if (context) done(answer); },
            Qt::QueuedConnection);
    }

    QList<BatteryPeripheral> connected;
    int retrieved = 0;
};

class FakeAdvertisements final : public FakeRadio<BluetoothAdvertisements> {
public:
    bool isScanning() const override { return scanning; }
    void startScan() override {
        ++starts;
        scanning = true;
    }
    void stopScan() override {
        ++stops;
        scanning = false;
    }
    void hear(const QByteArray& data, const std::optional<QString>& name) { Q_EMIT advertised(data, name); }

    bool scanning = false;
    int starts = 0;
    int stops = 0;
};
