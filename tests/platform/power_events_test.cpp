/*
 * Checks which outside notices count as a change of the power source, the lid or sleep, and which
 * are left alone. On Linux, hand-built uevent messages go through the subsystem check and the
 * kernel-side socket filter, while UPower property maps go through the static functions that judge
 * them. The simulated platform is driven by files in a temporary folder: a test starts the watcher
 * first, then writes a file, then runs the event loop until the signal arrives. Tests that expect
 * silence run the loop for a fixed 300 ms, since notices are delivered only while it turns.
 */
#include "event_wait.h"
#include "platform/linux/linux_lid.h"
#include "platform/linux/linux_power_events.h"
#include "platform/linux/uevent_socket.h"
#include "platform/sim/sim_fixture_watcher.h"
#include "platform/sim/sim_lid.h"
#include "platform/sim/sim_power_events.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lays fields out as the kernel does, with a zero byte after each one, the last included. A field
// ends at its first zero byte, so a message with binary data in it cannot be built this way.
QByteArray uevent(std::initializer_list<const char*> fields) {
    QByteArray message;
    for (const char* field : fields) message.append(field).append('\0');
    return message;
}

// The subsystem has to match as a whole field: "power_supply_extra" begins with the wanted name
// and is still refused. A message headed "libudev" is refused even though its SUBSYSTEM field
// matches, because the header decides before the fields do.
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

// The socket filter runs in the kernel: attached to one end of a datagram socket pair, it decides
// which of the messages sent from the other end arrive, as it does for the kernel's uevents.
TEST(UeventSocket, TheSocketFilterPassesOnlyItsSubsystem) {
    // The path alone is longer than the part of the header the filter examines, so the filter
    // cannot reach the SUBSYSTEM field behind it. Such a message has to pass even though it says
    // usb: dropping it unseen could lose a real battery event, while passing it costs one needless
    // wake.
    const QByteArray longPath = "/devices/" + QByteArray(UeventSocket::kFilteredHeaderBytes, 'p');
    const struct {
        const char* name;
        QByteArray message;
        bool passes;
    } cases[] = {
        {"battery change, as the kernel sends it",
         uevent({"change@/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0", "ACTION=change",
                 "DEVPATH=/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0", "SUBSYSTEM=power_supply",
                 "POWER_SUPPLY_NAME=BAT0", "POWER_SUPPLY_TYPE=Battery", "SEQNUM=2411"}),
         true},
        {"adapter added under the virtual devices",
         uevent({"add@/devices/virtual/power_supply/ucsi-source-psy-USBC000:001", "ACTION=add",
                 "DEVPATH=/devices/virtual/power_supply/ucsi-source-psy-USBC000:001", "SUBSYSTEM=power_supply",
                 "SEQNUM=7"}),
         true},
        {"a synthetic change of a memory device",
         uevent({"change@/devices/virtual/mem/null", "ACTION=change", "DEVPATH=/devices/virtual/mem/null",
                 "SUBSYSTEM=mem", "SYNTH_UUID=0", "MAJOR=1", "MINOR=3", "DEVNAME=null", "SEQNUM=884"}),
         false},
        {"a backlight step",
         uevent({"change@/devices/pci0000:00/0000:00:02.0/drm/card1/card1-eDP-1/intel_backlight", "ACTION=change",
                 "DEVPATH=/devices/pci0000:00/0000:00:02.0/drm/card1/card1-eDP-1/intel_backlight",
                 "SUBSYSTEM=backlight", "SEQNUM=5120"}),
         false},
        {"a block device's name mentioning the subsystem",
         uevent({"add@/devices/virtual/block/power_supply", "ACTION=add", "DEVPATH=/devices/virtual/block/power_supply",
                 "SUBSYSTEM=block", "DEVNAME=power_supply"}),
         false},
        {"a longer subsystem name",
         uevent({"add@/x", "ACTION=add", "DEVPATH=/x", "SUBSYSTEM=power_supply_extra"}), false},
        {"cut short inside the subsystem field", uevent({"add@/x", "ACTION=add", "DEVPATH=/x"}) + "SUBSYSTEM=pow",
         false},
        {"udev's own format", QByteArray("libudev\0\xfe\xed\xca\xfe", 12) + QByteArray(40, '\0'), false},
        {"a header longer than the filter looks, left to the program",
         QByteArrayList{"change@" + longPath, "ACTION=change", "DEVPATH=" + longPath, "SUBSYSTEM=usb", ""}.join('\0'),
         true},
    };
    // The kernel refuses to attach a program of more than BPF_MAXINSNS instructions. The limit
    // also keeps the narrowing of the size to unsigned short below from losing anything.
    const std::vector<sock_filter> program = UeventSocket::filterProgram("power_supply");
    ASSERT_LE(program.size(), size_t{BPF_MAXINSNS});
    // sock_fprog only points at the instructions, so the vector must outlive every setsockopt call
    // in the loop. Its pointer is not const although attaching merely copies the program into the
    // kernel, hence the cast.
    const sock_fprog filter{static_cast<unsigned short>(program.size()),
                            const_cast<sock_filter*>(program.data())};
    for (const auto& c : cases) {
        // A new pair for each case keeps a message that one case left unread from being received
        // by the next.
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends), 0);
        // The filter judges a message as it is queued at the receiving end, so it must be attached
        // before the send.
        ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter), 0) << c.name;
        // A message that the filter drops still counts as sent in full, so this holds for the
        // refused cases too and shows nothing about the filter's verdict.
        ASSERT_EQ(::send(ends[0], c.message.constData(), static_cast<size_t>(c.message.size()), 0),
                  c.message.size())
            << c.name;
        char buffer[8192];
        // The send has already queued or dropped the message, so there is nothing to wait for.
        // Without MSG_DONTWAIT a dropped message would block the test forever; with it recv
        // returns -1. The buffer must hold the longest case, which carries longPath twice, as recv
        // cuts off what does not fit.
        const ssize_t received = ::recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
        EXPECT_EQ(received > 0, c.passes) << c.name;
        if (received > 0) {
            // A filter's result is the number of bytes to keep, so a program that returned too
            // small a number would pass the message but shorten it.
            EXPECT_EQ(QByteArray(buffer, received), c.message) << c.name << ": passed whole";
        }
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

// The kernel's own events of another subsystem do not wake the program: the socket never turns
// readable for them, while a plain socket on the same group sees them.
TEST(UeventSocket, AnotherSubsystemsEventsWakeNothing) {
    // Writing an action to a device's uevent file makes the kernel send a synthetic event for it,
    // here one of the subsystem mem. That usually takes root, so the test is skipped elsewhere.
    const char* trigger = "/sys/devices/virtual/mem/null/uevent";
    if (::access(trigger, W_OK) != 0) GTEST_SKIP() << "no device event can be sent from here";
    const int plain = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl group{};
    group.nl_family = AF_NETLINK;
    // A bit mask of multicast groups: the first bit is the group on which the kernel itself sends
    // uevents, not the one udev uses for its processed copies.
    group.nl_groups = 1;
    if (plain < 0 || ::bind(plain, reinterpret_cast<sockaddr*>(&group), sizeof group) != 0)
        GTEST_SKIP() << "no uevent socket in this namespace";
    // Opened before the first event is sent, since a netlink socket receives only what is
    // broadcast after it has joined the group.
    UeventSocket uevents("power_supply");
    ASSERT_TRUE(uevents.open());
    EXPECT_TRUE(uevents.isFiltered());
    // The notifier is reached as a child object of the socket's wrapper. Counting its activations
    // shows whether the descriptor turned readable at all, which a signal sent after the message
    // was examined could not show.
    auto* notifier = uevents.findChild<QSocketNotifier*>();
    ASSERT_NE(notifier, nullptr);
    int wakes = 0;
    QObject::connect(notifier, &QSocketNotifier::activated, [&] { ++wakes; });

    constexpr int kEvents = 3;
    for (int i = 0; i < kEvents; ++i) {
        // The write is buffered and reaches the kernel when the file closes at the end of each
        // pass, so every pass sends its own event.
        QFile file(trigger);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("change");
    }
    // The unfiltered socket is the control: only once it has turned readable does silence on the
    // filtered one mean anything. Where events do not arrive within two seconds the test is
    // skipped instead of passing for the wrong reason.
    pollfd ready{plain, POLLIN, 0};
    if (::poll(&ready, 1, 2000) != 1) {
        ::close(plain);
        GTEST_SKIP() << "the kernel's events do not reach this namespace";
    }
    ::close(plain);
    // The poll above did not run Qt's event loop, so a waiting activation would be delivered only
    // now.
    runEventLoopFor(300);
    EXPECT_EQ(wakes, 0);
}

// Both the interface and the property decide. Percentage counts on a UPower device but not on the
// keyboard backlight, and a property that is only listed as invalidated, without a new value,
// counts like a changed one.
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

// Three outcomes are kept apart: closed, open and no answer. LidIsClosed is ignored where no lid
// is present, and a value of the wrong type, the integer 1 in place of a boolean, gives no answer
// instead of being converted.
TEST(LinuxLid, UPowerSaysClosedOnlyWithALid) {
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", true}}), true);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", false}}), false);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", false}, {"LidIsClosed", true}}), std::nullopt);
    EXPECT_EQ(LinuxLid::closedFromUPower({{"LidIsPresent", true}, {"LidIsClosed", 1}}), std::nullopt);
}

// Gives each test an empty folder of its own to play the simulated platform's fixture folder,
// removed again with the test.
class SimEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // QSaveFile writes a temporary file and renames it over the target on commit, so a watcher
    // never reads half a file but does lose the one it was watching. A failed assertion here ends
    // only this function, not the test that called it.
    void write(const QString& file, const QByteArray& content) {
        QSaveFile out(QDir(folder.path()).filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        ASSERT_TRUE(out.commit());
    }

    QTemporaryDir folder;
};

TEST_F(SimEvents, EditingAFixtureFileIsOneChange) {
    write("powersources.json", R"({"sources": []})");
    // Neither name has to exist yet: lid.json is created only near the end of the test and must
    // still be reported.
    SimFixtureWatcher watcher(folder.path(), {"powersources.json", "lid.json"});
    ASSERT_TRUE(watcher.isWatching());
    QStringList changes;
    QObject::connect(&watcher, &SimFixtureWatcher::fileChanged,
                     [&](const QString& file) { changes << file; });

    write("powersources.json", R"({"sources": [{"Type": "InternalBattery"}]})");
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    runEventLoopFor(300);  // stray notices arrive
    EXPECT_EQ(changes, QStringList{"powersources.json"});

    // Rewriting the same content, or touching another file, is no change.
    write("powersources.json", R"({"sources": [{"Type": "InternalBattery"}]})");
    // This file lies in the watched folder but is not among the watcher's names.
    write("registry.json", "{}");
    runEventLoopFor(300);
    EXPECT_EQ(changes.size(), 1);

    // In place, twice: once again seen (the rename above dropped the file from the watch).
    QFile inPlace(QDir(folder.path()).filePath("powersources.json"));
    // Truncating keeps the same file, so no rename shows in the folder. The change is seen only if
    // the watcher has taken up the new file after the earlier replacement.
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write("{}");
    inPlace.close();
    ASSERT_TRUE(waitFor([&] { return changes.size() == 2; }));

    write("lid.json", R"({"AppleClamshellState": true})");
    ASSERT_TRUE(waitFor([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes.last(), "lid.json");
    EXPECT_FALSE(SimFixtureWatcher(folder.path() + "/missing", {"x.json"}).isWatching());
}

// Each file raises its own signal. The notification list is compared whole, so it would also show
// a powersources.json that was wrongly passed on as a notification.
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
    // Without a lid.json there is no state at all, which differs from the lid being reported open
    // further down.
    EXPECT_FALSE(lid.clamshellState());
    EXPECT_TRUE(lid.watch());
    int lidChanges = 0;
    QObject::connect(&lid, &Lid::changed, [&] { ++lidChanges; });
    write("lid.json", R"({"AppleClamshellState": 1})");
    ASSERT_TRUE(waitFor([&] { return lidChanges == 1; }));
    // The JSON type survives: the number 1 arrives as an integer and not as true, and false below
    // is a value of its own, not a missing one.
    EXPECT_EQ(lid.clamshellState(), PropertyValue::signedInteger(1));
    write("lid.json", R"({"AppleClamshellState": false})");
    ASSERT_TRUE(waitFor([&] { return lidChanges == 2; }));
    EXPECT_EQ(lid.clamshellState(), PropertyValue::boolean(false));

    EXPECT_FALSE(SimPowerEvents(folder.path() + "/missing").startPowerSource());
}

// Sleep and wake share one file but are started separately, and a word is passed on only once its
// own signal has been started.
TEST_F(SimEvents, SleepAndWakeAreWrittenIntoTheirFile) {
    SimPowerEvents events(folder.path());
    QStringList seen;
    QObject::connect(&events, &PowerEvents::willSleep, [&] { seen << "sleep"; });
    QObject::connect(&events, &PowerEvents::woke, [&](PowerEvents::Wake wake) {
        seen << (wake == PowerEvents::Wake::systemResumed ? "wake" : "other");
    });
    EXPECT_EQ(events.startWakeSignals(), QList<PowerEvents::Wake>{PowerEvents::Wake::systemResumed});
    write("sleepwake.txt", "sleep\n");
    // Gives the watcher time to take in this word by itself; followed at once by the next write,
    // it might never be read and the check would prove nothing.
    runEventLoopFor(300);
    EXPECT_TRUE(seen.isEmpty()) << "the announcement is not followed yet";
    write("sleepwake.txt", "wake\n");
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));

    EXPECT_TRUE(events.startSleepSignal());
    write("sleepwake.txt", "sleep");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    write("sleepwake.txt", "nonsense");
    // The unknown word gets a look of its own too, before the next write replaces it. The final
    // list shows that it added nothing and that blanks and line ends around a word do not matter.
    runEventLoopFor(300);
    write("sleepwake.txt", " wake ");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QStringList{"wake", "sleep", "wake"}));

    SimPowerEvents elsewhere(folder.path() + "/missing");
    EXPECT_TRUE(elsewhere.startWakeSignals().isEmpty());
    EXPECT_FALSE(elsewhere.startSleepSignal());
}

}  // namespace
