#include "platform/linux/linux_lid.h"
#include "platform/linux/linux_power_events.h"
#include "platform/linux/uevent_socket.h"
#include "platform/sim/sim_fixture_watcher.h"
#include "platform/sim/sim_lid.h"
#include "platform/sim/sim_power_events.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray uevent(std::initializer_list<const char*> fields) {
    QByteArray message;
    for (const char* field : fields) message.append(field).append('\0');
    return message;
}

TEST(UeventSocket, TakesOnlyKernelMessagesOfItsSubsystem) {
    const struct {
        const char* name;
        QByteArray message;
        bool concerned;
    } cases[] = {
        {"battery change",
         uevent({"change@/devices/LNXSYSTM:00/PNP0C0A:00/power_supply/BAT0", "ACTION=change",
                 "SUBSYSTEM=power_supply", "POWER_SUPPLY_NAME=BAT0"}),
         true},
        {"another subsystem", uevent({"add@/devices/usb1", "ACTION=add", "SUBSYSTEM=usb"}), false},
        {"a longer subsystem name", uevent({"change@/x", "SUBSYSTEM=power_supply_extra"}), false},
        {"udev's own format", uevent({"libudev", "SUBSYSTEM=power_supply"}), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UeventSocket::concernsSubsystem(c.message, "power_supply"), c.concerned) << c.name;
    }
}

TEST(LinuxPowerEvents, OnlyPowerSourcePropertiesCount) {
    const struct {
        const char* name;
        const char* interface;
        QVariantMap changed;
        QStringList invalidated;
        bool concerned;
    } cases[] = {
        {"plugged in", "org.freedesktop.UPower", {{"OnBattery", false}}, {}, true},
        {"the lid", "org.freedesktop.UPower", {{"LidIsClosed", true}}, {}, false},
        {"percent", "org.freedesktop.UPower.Device", {{"Percentage", 41.0}, {"Energy", 20.1}}, {}, true},
        {"charge state, invalidated", "org.freedesktop.UPower.Device", {}, {"State"}, true},
        {"line power", "org.freedesktop.UPower.Device", {{"Online", true}}, {}, true},
        {"only the estimate", "org.freedesktop.UPower.Device", {{"TimeToEmpty", qlonglong(3600)}}, {}, false},
        {"another interface", "org.freedesktop.UPower.KbdBacklight", {{"Percentage", 1.0}}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinuxPowerEvents::concernsPowerSource(c.interface, c.changed, c.invalidated), c.concerned)
            << c.name;
    }
}

TEST(LinuxLid, UPowerSaysClosedOnlyWithALid) {
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", true}}), true);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", false}}), false);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", false}, {"LidIsClosed", true}}), std::nullopt);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", 1}}), std::nullopt);
}

class SimEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void write(const QString& file, const QByteArray& content) {
        QSaveFile out(QDir(folder.path()).filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        ASSERT_TRUE(out.commit());
    }

    // Runs the loop until `done` or a generous deadline.
    template <typename Condition>
    bool waitFor(Condition done, int milliseconds = 5000) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    // Lets any stray notices settle.
    void settle() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    QTemporaryDir folder;
};

TEST_F(SimEvents, EditingAFixtureFileIsOneChange) {
    write("powersources.json", R"({"sources": []})");
    SimFixtureWatcher watcher(folder.path(), {"powersources.json", "lid.json"});
    ASSERT_TRUE(watcher.isWatching());
    QStringList changes;
    QObject::connect(&watcher, &SimFixtureWatcher::fileChanged,
                     [&](const QString& file) { changes << file; });

    write("powersources.json", R"({"sources": [{"Type": "InternalBattery"}]})");
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    settle();
    EXPECT_EQ(changes, QStringList{"powersources.json"});

    // Rewriting the same content, or touching another file, is no change.
    write("powersources.json", R"({"sources": [{"Type": "InternalBattery"}]})");
    write("registry.json", "{}");
    settle();
    EXPECT_EQ(changes.size(), 1);

    // In place, twice: once again seen (the rename above dropped the file from the watch).
    QFile inPlace(QDir(folder.path()).filePath("powersources.json"));
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write("{}");
    inPlace.close();
    ASSERT_TRUE(waitFor([&] { return changes.size() == 2; }));

    write("lid.json", R"({"AppleClamshellState": true})");
    ASSERT_TRUE(waitFor([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes.last(), "lid.json");
    EXPECT_FALSE(SimFixtureWatcher(folder.path() + "/missing", {"x.json"}).isWatching());
}

TEST_F(SimEvents, PowerSourcesRegistryAndLid) {
    SimPowerEvents events(folder.path());
    EXPECT_TRUE(events.startPowerSource());
    EXPECT_EQ(events.startNotifications(), QStringList{"registry.json"});
    int sourceChanges = 0;
    QStringList notifications;
    QObject::connect(&events, &PowerEvents::powerSourceChanged, [&] { ++sourceChanges; });
    QObject::connect(&events, &PowerEvents::notified, [&](const QString& name) { notifications << name; });
    write("powersources.json", R"({"sources": []})");
    ASSERT_TRUE(waitFor([&] { return sourceChanges == 1; }));
    write("registry.json", R"({"AppleSmartBattery": {}})");
    ASSERT_TRUE(waitFor([&] { return !notifications.isEmpty(); }));
    EXPECT_EQ(notifications, QStringList{"registry.json"});

    SimLid lid(folder.path());
    EXPECT_FALSE(lid.clamshellState());
    EXPECT_TRUE(lid.watch());
    int lidChanges = 0;
    QObject::connect(&lid, &Lid::changed, [&] { ++lidChanges; });
    write("lid.json", R"({"AppleClamshellState": 1})");
    ASSERT_TRUE(waitFor([&] { return lidChanges == 1; }));
    EXPECT_EQ(lid.clamshellState(), PropertyValue::signedInteger(1));
    write("lid.json", R"({"AppleClamshellState": false})");
    ASSERT_TRUE(waitFor([&] { return lidChanges == 2; }));
    EXPECT_EQ(lid.clamshellState(), PropertyValue::boolean(false));

    EXPECT_FALSE(SimPowerEvents(folder.path() + "/missing").startPowerSource());
}

TEST_F(SimEvents, SleepAndWakeAreWrittenIntoTheirFile) {
    SimPowerEvents events(folder.path());
    QStringList seen;
    QObject::connect(&events, &PowerEvents::willSleep, [&] { seen << "sleep"; });
    QObject::connect(&events, &PowerEvents::woke, [&](PowerEvents::Wake wake) {
        seen << (wake == PowerEvents::Wake::systemResumed ? "wake" : "other");
    });
    EXPECT_EQ(events.startWakeSignals(), QList<PowerEvents::Wake>{PowerEvents::Wake::systemResumed});
    write("sleepwake.txt", "sleep\n");
    settle();
    EXPECT_TRUE(seen.isEmpty()) << "the announcement is not followed yet";
    write("sleepwake.txt", "wake\n");
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));

    EXPECT_TRUE(events.startSleepSignal());
    write("sleepwake.txt", "sleep");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    write("sleepwake.txt", "nonsense");
    settle();
    write("sleepwake.txt", " wake ");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QStringList{"wake", "sleep", "wake"}));

    SimPowerEvents elsewhere(folder.path() + "/missing");
    EXPECT_TRUE(elsewhere.startWakeSignals().isEmpty());
    EXPECT_FALSE(elsewhere.startSleepSignal());
}

}  // namespace
