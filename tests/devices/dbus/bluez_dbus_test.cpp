/*
 * Runs the Linux Bluetooth backends, and the listener and battery client above them, over real
 * D-Bus messages against a fake BlueZ. A test fills the fake's objects, publishes it and opens a
 * reader; the reader's calls are counted by the fake, and later changes reach the reader as
 * signals. Replies and signals arrive through the event loop, so results are awaited with waitFor,
 * and the absence of a result is checked only after the loop has run for a while. Direct access to
 * the fake's data holds its mutex.
 */
#include "device_printers.h"
#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_le_battery.h"
#include "devices/bluetooth_scanner.h"
#include "devices/dbus/fake_bluez.h"
#include "event_wait.h"
#include "platform/clock.h"
#include "platform/linux/linux_bluetooth_radio.h"
#include "platform/manual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

// The Bluetooth readers against a stand-in BlueZ. These tests run only through CTest: once on a
// private bus that stands in for the system bus (run_on_private_bus.sh), and once with the system
// bus pointed at a socket that does not exist. They never reach this machine's own buses.
namespace {

const Date kNow{780000000.0};
const QString kPods = QStringLiteral("/org/bluez/hci0/dev_AC_90_85_00_00_01");
const QString kKeys = QStringLiteral("/org/bluez/hci0/dev_F4_12_FA_00_00_04");
// The Battery Service number 180F in its full 128-bit form, as devices list it in their UUIDs
// property.
const QString kBatteryService = QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb");
// The AirPods broadcast as BlueZ gives it: without the company identifier 4C 00.
const QByteArray kBroadcast =
    QByteArray::fromHex("07 19 01 27 20 21 88 8F 11 00 04 44 57 57 FF 7D 9A 84 00 00 00 01 1F 15 CF BB F6");

FakeInterfaces adapter(bool powered) {
    return {{"org.bluez.Adapter1", {{"Powered", powered}, {"Address", "00:1A:7D:DA:71:13"}}}};
}

// uchar makes this a D-Bus byte. A plain int would travel as a 32-bit integer, which the "Wrong
// Type" device below uses to be refused.
QVariant percentage(int percent) {
    return QVariant::fromValue(uchar(percent));
}

class FakeBlueZTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The check comes before the fake is created, so without the variable no bus is touched.
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1") GTEST_SKIP() << "runs only on the private bus CTest starts";
        fake_ = std::make_unique<FakeBlueZBus>(QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")));
    }

    void TearDown() override {
        // A skip in SetUp bypasses the test body but not TearDown, so there may be no fake to ask.
        if (!fake_) return;
        // Whatever a test did, the user's devices were never connected or disconnected.
        EXPECT_EQ(bluez().count("Connect"), 0);
        EXPECT_EQ(bluez().count("Disconnect"), 0);
    }

    FakeBlueZ& bluez() { return fake_->bluez; }
    FakeBlueZBus& fake() { return *fake_; }

    // Replaces the whole object tree under the lock and sends no signal. The tests call it before
    // publish, so that readers find the objects with their first query.
    void setObjects(const FakeObjects& objects) {
        QMutexLocker lock(&bluez().mutex);
        bluez().objects = objects;
    }

    // The AirPods listener on the BlueZ backend, scanning on and on.
    struct Listening {
        // The order matters: the scheduler is built on both clocks, and the listener on the radio,
        // scheduler and clock above it. Time here moves only when a test advances it, so a timed
        // scan does not run out by itself.
        ManualClock clock{kNow};
        ManualUptime uptime{100};
        ManualScheduler scheduler{clock, uptime};
        LinuxBluetoothAdvertisements radio{QDBusConnection::systemBus()};
        AirPodsBroadcastListener listener{radio, scheduler, clock};
    };

    // Publishes BlueZ with a powered adapter and AirPods whose data is cached on their object.
    void publishWithPods() {
        setObjects({{QDBusObjectPath(FakeBlueZ::kAdapterPath), adapter(true)},
                    {QDBusObjectPath(kPods),
                     {{"org.bluez.Device1",
                       {{"Name", QString::fromUtf8("Halvard’s AirPods Pro")},
                        {"Alias", "Halvard’s AirPods Pro"},
                        {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}}}}});
        ASSERT_TRUE(fake().publish());
    }

    void startScanning(Listening& on, std::optional<double> duration = std::nullopt, bool stopOnFirst = false) {
        on.listener.scan(duration, stopOnFirst);
        // Discovery has to be running before a test sends advertisements. The 200 ms after it give
        // the remaining replies time to arrive, so that a reading wrongly made from cached data
        // would show.
        ASSERT_TRUE(waitFor([&] { return bluez().count("StartDiscovery") == 1; }));
        runEventLoopFor(200);
    }

private:
    std::unique_ptr<FakeBlueZBus> fake_;
};

TEST_F(FakeBlueZTest, AnAdvertisementBecomesAReadingAndATimedWindowEndsAtTheFirst) {
    publishWithPods();
    Listening on;
    startScanning(on, 5, true);
    {
        // The braces limit the lock to reading the filter; it is released before the test sends
        // signals and waits again.
        QMutexLocker lock(&bluez().mutex);
        ASSERT_EQ(bluez().filters.size(), 1);
        const QVariantList filter = bluez().filters.first();
        ASSERT_EQ(filter.size(), 1);
        // Qt hands over a dictionary argument still packed as a QDBusArgument, so it has to be
        // cast to a map before its keys can be looked up.
        const auto argument = filter.first().value<QDBusArgument>();
        const QVariantMap asked = qdbus_cast<QVariantMap>(argument);
        EXPECT_EQ(asked.value("Transport").toString(), "le");
        EXPECT_EQ(asked.value("DuplicateData").toBool(), true);
    }
    EXPECT_TRUE(on.listener.readings().isEmpty()) << "data cached on the device object is no advertisement";

    // These are the same bytes that were cached on the object. Arriving as a change is what makes
    // them count.
    ASSERT_TRUE(fake().emitDeviceChange(kPods, {{"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}));
    ASSERT_TRUE(waitFor([&] { return !on.listener.readings().isEmpty(); }));
    const AirPodsReading reading = on.listener.readings().first();
    EXPECT_EQ(reading.name, QString::fromUtf8("Halvard’s AirPods Pro"));
    EXPECT_EQ(reading.left, 87);
    EXPECT_EQ(reading.right, 87);
    EXPECT_EQ(reading.model, 0x2027);
    // The manual clock has not moved, so the window of 5 cannot have run out; only the first
    // reading can have stopped the discovery.
    EXPECT_TRUE(waitFor([&] { return bluez().count("StopDiscovery") == 1; })) << "the window ended at the first";
    EXPECT_FALSE(on.radio.isScanning());
}

TEST_F(FakeBlueZTest, ScanAskedForWhileOffStartsAtPowerOn) {
    setObjects({{QDBusObjectPath(FakeBlueZ::kAdapterPath), adapter(false)}});
    ASSERT_TRUE(fake().publish());
    Listening on;
    on.listener.scan(std::nullopt, false);
    ASSERT_TRUE(waitFor([&] { return on.radio.state() == BluetoothRadioState::poweredOff; }));
    // A count of 0 means little straight after the state change, so a wrongly sent call gets 200
    // ms to arrive.
    runEventLoopFor(200);
    EXPECT_EQ(bluez().count("StartDiscovery"), 0);

    // Only the signal says that the adapter is on; the fake's stored object still has Powered as
    // false. The waiting scan has to start from the signal's own content.
    ASSERT_TRUE(fake().emitSignal(FakeBlueZ::kAdapterPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  {"org.bluez.Adapter1", QVariantMap{{"Powered", true}}, QStringList{}}));
    EXPECT_TRUE(waitFor([&] { return bluez().count("StartDiscovery") == 1; }));
    on.listener.stop();
    EXPECT_TRUE(waitFor([&] { return bluez().count("StopDiscovery") == 1; })) << "ours alone";
}

TEST_F(FakeBlueZTest, ARefusalClearsAuthorizedAndAnAbsentBlueZIsUnsupportedAtOnce) {
    {
        QMutexLocker lock(&bluez().mutex);
        // The fake answers this method with the given error, so the service is there but refuses
        // the first query.
        bluez().errors["GetManagedObjects"] = "org.freedesktop.DBus.Error.AccessDenied";
    }
    ASSERT_TRUE(fake().publish());
    Listening on;
    on.listener.scan(std::nullopt, false);
    ASSERT_TRUE(waitFor([&] { return !on.listener.authorized(); }));
    // The battery reader meets the same refusal: available has to become false and not stay
    // unknown.
    LinuxBluetoothBatteryPeripherals peripherals(QDBusConnection::systemBus());
    BluetoothLEBattery le(peripherals);
    le.start();
    EXPECT_TRUE(waitFor([&] { return le.available() == false; }));
    EXPECT_EQ(bluez().count("StartDiscovery"), 0);

    fake().unpublish();
    // A fresh reader is used because the first one has already been refused; this one finds no
    // service under the name at all.
    LinuxBluetoothAdvertisements absent(QDBusConnection::systemBus());
    QElapsedTimer elapsed;
    elapsed.start();
    absent.open();
    ASSERT_TRUE(waitFor([&] { return absent.state() == BluetoothRadioState::unsupported; }));
    EXPECT_LT(elapsed.elapsed(), 1000) << "no service is an error reply straight away";
}

TEST_F(FakeBlueZTest, BatteryReachesTheReportAndTheLEList) {
    // The address is the first two letters of the name, so "Travel Keys" gets "Tr". This is where
    // the ids "Travel KeysTr" and "ble-Tr" below come from.
    const auto device = [](const char* name, bool connected, const char* icon) {
        return QVariantMap{{"Name", name}, {"Address", QString(name).left(2)}, {"Connected", connected},
                           {"Icon", icon}, {"UUIDs", QStringList{kBatteryService}}};
    };
    // Each device after the keyboard departs from it in one telling way: the mouse is not
    // connected, the headset's percentage is an int instead of a byte, and the last one has an
    // Alias but no Name and lists no UUIDs.
    setObjects({
        {QDBusObjectPath(FakeBlueZ::kAdapterPath), adapter(true)},
        {QDBusObjectPath(kKeys), {{"org.bluez.Device1", device("Travel Keys", true, "input-keyboard")},
                                  {"org.bluez.Battery1", {{"Percentage", percentage(64)}}}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_1"),
         {{"org.bluez.Device1", device("Away Mouse", false, "input-mouse")},
          {"org.bluez.Battery1", {{"Percentage", percentage(50)}}}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_2"),
         {{"org.bluez.Device1", device("Wrong Type", true, "audio-headset")},
          {"org.bluez.Battery1", {{"Percentage", 50}}}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_3"),
         {{"org.bluez.Device1", {{"Alias", "Headset"}, {"Address", "HS"}, {"Connected", true}, {"Icon", "audio-headset"}}},
          {"org.bluez.Battery1", {{"Percentage", percentage(30)}}}}},
    });
    ASSERT_TRUE(fake().publish());

    LinuxBluetoothReport report;
    // The Linux backend writes its document in the shape of the macOS system report, so the same
    // parser reads both.
    const QList<BTDevice> reported = BluetoothScanner::parseProfilerJSON(report.document(10));
    EXPECT_EQ(reported, (QList<BTDevice>{{"HeadsetHS", "Headset", BTDevice::Kind::headphones, 30, {}, {}, {}},
                                         {"Travel KeysTr", "Travel Keys", BTDevice::Kind::keyboard, 64, {}, {}, {}}}))
        << "connected devices with a battery only; the name falls back to the alias";

    LinuxBluetoothBatteryPeripherals peripherals(QDBusConnection::systemBus());
    BluetoothLEBattery le(peripherals);
    le.start();
    ASSERT_TRUE(waitFor([&] { return !le.devices().isEmpty(); }));
    // The list is compared as a whole, so devices that were wrongly accepted get time to appear
    // first.
    runEventLoopFor(200);
    // "Headset" is in the report but not here, because it does not list the battery service among
    // its UUIDs.
    EXPECT_EQ(le.devices(), (QList<BTDevice>{{"ble-Tr", "Travel Keys", BTDevice::Kind::keyboard, 64, {}, {}, {}}}));
    EXPECT_EQ(le.names().value("Wr"), "Wrong Type") << "tracked, though its level is of another type";
    le.stop();
    EXPECT_TRUE(le.tracked().isEmpty());
}

TEST_F(FakeBlueZTest, MalformedPropertiesGiveNoReadingOrACleanedName) {
    publishWithPods();
    Listening on;
    startScanning(on);
    // An escape sequence, 10000 control characters and 10000 letters: the name has to be both
    // cleaned and shortened before it can serve as a key.
    const QString longName = QString("\x1b[2J") + QString(10000, QChar(0x07)) + QString(10000, 'A');
    // Only the last case may give a reading. The first four have unusable data; the fifth has good
    // data, but its name is a number and there is no alias.
    const struct {
        const char* name;
        QVariantMap device;
    } cases[] = {
        {"data as text", {{"Name", "T1"}, {"ManufacturerData", "4c0007"}}},
        {"data of a text", {{"Name", "T2"}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, "x")}}},
        {"another maker", {{"Name", "T3"}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x0006, kBroadcast)}}},
        {"three bytes", {{"Name", "T4"}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, QByteArray::fromHex("071901"))}}},
        {"name of a number", {{"Name", 7}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}},
        {"long name with controls", {{"Name", longName}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}},
    };
    int index = 0;
    for (const auto& c : cases) ASSERT_TRUE(fake().emitDeviceAdded("/org/bluez/hci0/dev_" + QString::number(index++), c.device)) << c.name;
    // A forged advertisement from a connection that does not own BlueZ's name counts for nothing.
    QDBusConnection impostor = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), "impostor");
    QDBusMessage forged = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded");
    forged.setArguments({QVariant::fromValue(QDBusObjectPath("/org/bluez/hci0/dev_x")),
                         QVariant::fromValue(FakeInterfaces{{"org.bluez.Device1", {{"Name", "Forged"}, {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}}})});
    ASSERT_TRUE(impostor.send(forged));

    ASSERT_TRUE(waitFor([&] { return !on.listener.readings().isEmpty(); }));
    // The forged signal travels on another connection and may come after the real ones, so it gets
    // time to do harm before the keys are compared.
    runEventLoopFor(500);
    // The escape and the control characters are gone, and the rest is cut to 64 characters: the
    // three of "[2J" and 61 letters.
    EXPECT_EQ(on.listener.readings().keys(), QStringList{"[2J" + QString(61, 'A')});
    // Qt keeps a named connection until it is closed by name, so it would otherwise outlast this
    // test.
    QDBusConnection::disconnectFromBus("impostor");
}

TEST_F(FakeBlueZTest, AThousandForgedNamesLeaveSixtyFourReadings) {
    publishWithPods();
    Listening on;
    startScanning(on);
    for (int i = 0; i < 1000; ++i) {
        // One step per name gives every reading its own time, so there is a newest one.
        on.clock.advance(1);
        ASSERT_TRUE(fake().emitDeviceAdded("/org/bluez/hci0/dev_" + QString::number(i),
                                           {{"Name", "Forged " + QString::number(i)},
                                            {"ManufacturerData", FakeBlueZ::manufacturerData(0x004C, kBroadcast)}}));
    }
    // Signals from one sender arrive in order, so once the last name is there the other 999 have
    // been handled. It also shows that a full list still takes new readings and drops others to
    // make room.
    ASSERT_TRUE(waitFor([&] { return on.listener.readings().contains("Forged 999"); }, 10000));
    EXPECT_EQ(on.listener.readings().size(), AirPodsBroadcastListener::kMaximumReadings);
}

// The system bus points at a socket that does not exist.
TEST(NoSystemBus, BluetoothIsUnsupportedAtOnce) {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // "unix:path=" has 10 characters, so mid(10) is the socket's path. If something exists there
    // the test skips, so it does not talk to a bus that is really running.
    if (!address.startsWith("unix:path=") || QFileInfo::exists(address.mid(10)))
        GTEST_SKIP() << "runs only with the system bus pointed nowhere";
    LinuxBluetoothAdvertisements radio(QDBusConnection::systemBus());
    LinuxBluetoothBatteryPeripherals peripherals(QDBusConnection::systemBus());
    radio.open();
    peripherals.open();
    // Both readers have to report within 500 ms, so a missing bus is noticed from the failed
    // connection and not from a long timeout.
    EXPECT_TRUE(waitFor([&] {
        return radio.state() == BluetoothRadioState::unsupported &&
               peripherals.state() == BluetoothRadioState::unsupported;
    }, 500));
    // Without a bus there is no document at all, which is different from a report that lists no
    // devices.
    EXPECT_EQ(LinuxBluetoothReport().document(10), std::nullopt);
}

}  // namespace
