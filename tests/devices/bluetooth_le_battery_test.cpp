/*
 * Drives BluetoothLEBattery over a fake radio and checks which levels, names and peripherals it
 * keeps. The radio's connected list is what the next read answers with, and answers arrive through
 * the event loop, so a test changes the list, calls start or reread, and settles before it looks
 * at the result.
 */
#include "devices/bluetooth_le_battery.h"
#include "device_printers.h"
#include "fake_device_sources.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

BatteryPeripheral peripheral(const char* identifier, std::optional<QString> name, std::optional<QByteArray> level) {
    return BatteryPeripheral{identifier, std::move(name), std::move(level)};
}

class LEBattery : public ::testing::Test {
protected:
    // Handles what is already queued and does not wait for time to pass. Several rounds are needed
    // because handling one event can queue the next.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // radio comes first because le is built on it and has to be destroyed before it.
    FakeBatteryPeripherals radio;
    BluetoothLEBattery le{radio};
};

}  // namespace

TEST_F(LEBattery, AvailableIsUnknownUntilTheRadioReportsThenReadsWhenOn) {
    le.start();
    settle();
    EXPECT_TRUE(le.hasCentral());
    EXPECT_EQ(le.available(), std::nullopt);
    EXPECT_EQ(radio.retrieved, 0);

    radio.connected = {peripheral("AA", "Travel Keys", QByteArray(1, 77))};
    radio.setState(BluetoothRadioState::poweredOn);
    settle();
    EXPECT_EQ(le.available(), true);
    EXPECT_EQ(le.levels().value("AA"), 77);
    ASSERT_EQ(le.devices().size(), 1);
    EXPECT_EQ(le.devices()[0], (BTDevice{"ble-AA", "Travel Keys", BTDevice::Kind::keyboard, 77, {}, {}, {}}));

    radio.setState(BluetoothRadioState::unauthorized);
    // No settle is needed here: a change of state shows at once, while levels need the event loop.
    EXPECT_EQ(le.available(), false);
    EXPECT_EQ(le.levels().value("AA"), 77) << "a level stays for the run";
}

TEST_F(LEBattery, AValueSetsTheLevelOnlyWhenItsFirstByteIsAPercent) {
    const struct {
        const char* name;
        std::optional<QByteArray> value;
        qint64 level;
    } cases[] = {
        {"101", QByteArray(1, 0x65), 40},
        {"empty", QByteArray(), 40},
        {"unread", std::nullopt, 40},
        {"zero", QByteArray(1, 0x00), 0},
        {"100 and more bytes", QByteArray::fromHex("6401"), 100},
    };
    for (const auto& c : cases) {
        BluetoothLEBattery client(radio);
        // The first value, 40, makes a rejected second one visible as an unchanged level. The byte
        // 0x65 is 101 and is refused; in 0x64 0x01 the first byte is 100 and the rest is ignored.
        client.receive(peripheral("AA", std::nullopt, QByteArray(1, 40)));
        client.receive(peripheral("AA", std::nullopt, c.value));
        EXPECT_EQ(client.levels().value("AA"), c.level) << c.name;
        EXPECT_EQ(client.names().value("AA"), "Bluetooth device") << c.name;
    }
}

TEST_F(LEBattery, StoppingForgetsThePeripheralsAndTheAnswersAskedForBefore) {
    radio.setState(BluetoothRadioState::poweredOn);
    radio.connected = {peripheral("AA", "Pen", QByteArray(1, 20))};
    int changes = 0;
    QObject::connect(&le, &BluetoothLEBattery::levelsChanged, [&changes] { ++changes; });
    le.start();
    settle();
    EXPECT_EQ(le.tracked(), QSet<QString>{"AA"});
    EXPECT_EQ(changes, 1);

    // The list now answers 10, so a late answer that was wrongly accepted would replace the 20
    // checked below.
    radio.connected = {peripheral("AA", "Pen", QByteArray(1, 10))};
    le.start();  // a second start re-reads
    le.stop();
    settle();
    EXPECT_TRUE(le.tracked().isEmpty());
    EXPECT_EQ(le.levels().value("AA"), 20) << "the answer to a read asked for before the stop is late";
    // The second start reads again without opening the radio a second time.
    EXPECT_EQ(radio.opened, 1);

    le.reread();
    settle();
    EXPECT_EQ(le.levels().value("AA"), 10);
    le.reread();
    settle();
    // The first read published 20 and the first reread 10, which makes two changes; the last
    // reread found 10 again.
    EXPECT_EQ(changes, 2) << "an unchanged answer publishes nothing";
}
