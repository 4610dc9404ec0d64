/*
 * Drives the AirPods listener with a fake radio, a manual clock and a manual scheduler, so scan
 * windows and expiry are tested without waiting. A test powers the radio on, asks for a scan and
 * lets the radio hear packets; the listener parses them and keeps the readings by cleaned name.
 * The tests then check when the radio starts and stops, which packets are kept, how names are cut,
 * how many readings stay and for how long.
 */
#include "devices/airpods_broadcast_listener.h"
#include "devices/devices_test_support.h"
#include "fake_device_sources.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Only the name, time and case level vary, so differences in a merged or pruned result come from
// those.
AirPodsReading podsReading(const QString& name, Date seen, std::optional<qint64> caseLevel = std::nullopt) {
    AirPodsReading r;
    r.name = name;
    r.model = 0x2027;
    r.left = 50;
    r.right = 40;
    r.caseLevel = caseLevel;
    r.seen = seen;
    return r;
}

// Counts the emissions of a signal.
template <typename Sender, typename Signal>
std::shared_ptr<int> counter(Sender* sender, Signal signal) {
    // The count is shared with the lambda because the connection lasts as long as the sender and
    // may outlive the caller's copy.
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, [count] { ++*count; });
    return count;
}

class Listener : public ::testing::Test {
protected:
    // Lets the radio's queued state report arrive.
    static void settle() { QCoreApplication::processEvents(); }

    void powerOn() {
        radio.setState(BluetoothRadioState::poweredOn);
        settle();
    }

    // The order matters: the listener refers to the radio, scheduler and clock, so it is declared
    // last and destroyed first.
    ManualClock clock{kNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    FakeAdvertisements radio;
    AirPodsBroadcastListener listener{radio, scheduler, clock};
};

}  // namespace

TEST_F(Listener, AScanAskedForWhileOffStartsAtPowerOn) {
    radio.setState(BluetoothRadioState::poweredOff);
    // The request is remembered while the radio is off: it is opened to follow its state, but
    // scanning starts only once it reports power.
    listener.scan(std::nullopt, false);
    settle();
    EXPECT_EQ(radio.opened, 1);
    EXPECT_EQ(radio.starts, 0);
    powerOn();
    EXPECT_EQ(radio.starts, 1);
    listener.scan(std::nullopt, false);
    EXPECT_EQ(radio.starts, 1) << "already scanning";
    EXPECT_EQ(radio.opened, 1) << "the radio is followed once";
    listener.stop();
    EXPECT_FALSE(radio.scanning);
}

TEST_F(Listener, RefusedBluetoothClearsAuthorizedAndNeverScans) {
    const auto changes = counter(&listener, &AirPodsBroadcastListener::authorizedChanged);
    listener.scan(std::nullopt, false);
    radio.setState(BluetoothRadioState::unauthorized);
    EXPECT_FALSE(listener.authorized());
    EXPECT_EQ(radio.starts, 0);
    powerOn();
    EXPECT_TRUE(listener.authorized());
    // One change for the refusal and one for the return to authorized.
    EXPECT_EQ(*changes, 2);
}

TEST_F(Listener, ATimedWindowEndsAtItsDurationOrAtTheFirstReading) {
    powerOn();
    listener.scan(5, false);
    ASSERT_TRUE(radio.scanning);
    scheduler.advance(4.9);
    EXPECT_TRUE(radio.scanning);
    // The stop falls at 4.9 + 0.1 = 5 seconds, the end itself included, and leaves no timer
    // pending.
    scheduler.advance(0.1);
    EXPECT_FALSE(radio.scanning);
    EXPECT_FALSE(listener.hasPendingStop());

    listener.scan(5, true);
    radio.hear(kReal, QStringLiteral("Pods"));
    EXPECT_FALSE(radio.scanning) << "stopped at the first reading";
    ASSERT_TRUE(listener.readings().contains("Pods"));
    EXPECT_EQ(listener.readings()["Pods"].left, 87);
    EXPECT_EQ(listener.readings()["Pods"].seen, clock.now());

    // An unchanged reading is not stored again, yet still ends a stop-on-first window.
    const auto published = counter(&listener, &AirPodsBroadcastListener::readingsChanged);
    listener.scan(5, true);
    // The clock has not moved since the first packet, so even the seen time is equal and nothing
    // is published.
    radio.hear(kReal, QStringLiteral("Pods"));
    EXPECT_FALSE(radio.scanning);
    EXPECT_EQ(*published, 0);

    // A later scan without a duration cancels nothing of its own and runs on.
    listener.scan(5, false);
    listener.scan(std::nullopt, false);
    // Ten seconds goes well past the 5 second end of the replaced window.
    scheduler.advance(10);
    EXPECT_TRUE(radio.scanning) << "the earlier window's end was cancelled";
}

TEST_F(Listener, IgnoresWhatIsNoReadingAndWhatArrivesWhileNotWanted) {
    powerOn();
    listener.scan(std::nullopt, false);
    // Byte 0 carries part of the maker's id and byte 2 the message type. Each copy differs from
    // the valid packet in just one of them, so that byte alone causes the rejection.
    QByteArray otherMaker = kReal;
    otherMaker[0] = 0x06;
    QByteArray otherType = kReal;
    otherType[2] = 0x10;
    radio.hear(kReal.left(10), QStringLiteral("Short"));
    radio.hear(otherMaker, QStringLiteral("Maker"));
    radio.hear(otherType, QStringLiteral("Type"));
    radio.hear(kReal, std::nullopt);
    radio.hear(kReal, QStringLiteral("   "));
    EXPECT_TRUE(listener.readings().isEmpty());
    listener.stop();
    // The fake radio still delivers after stop(), so it is the listener that has to drop the
    // packet.
    radio.hear(kReal, QStringLiteral("Pods"));
    EXPECT_TRUE(listener.readings().isEmpty()) << "heard while another listener scans";
}

TEST_F(Listener, NamesLoseTheirControlCharactersAndAreCut) {
    const QString emoji = QString::fromUtf8("\U0001F3A7");
    // The limit is 64 UTF-16 units, and the emoji takes two. After 63 letters it would need 65, so
    // the whole pair goes; after 62 it ends exactly at 64. Of an escape sequence only the control
    // character is removed, and its printable rest stays.
    const struct {
        const char* name;
        QString given;
        QString kept;
    } cases[] = {
        {"plain", "Ana’s AirPods", "Ana’s AirPods"},
        {"controls", QString("Ana\x01\x1b[2J\n\t's\x7f") + QChar(0x85) + "Pods", "Ana[2J'sPods"},
        {"long", QString(10000, 'x'), QString(64, 'x')},
        {"a pair not cut in half", QString(63, 'x') + emoji, QString(63, 'x')},
        {"a pair that fits", QString(62, 'x') + emoji, QString(62, 'x') + emoji},
    };
    for (const auto& c : cases) EXPECT_EQ(AirPodsBroadcastListener::cleanedName(c.given), c.kept) << c.name;

    powerOn();
    listener.scan(std::nullopt, false);
    radio.hear(kReal, QString("\x1b[31m") + QString(5000, 'P'));
    ASSERT_EQ(listener.readings().size(), 1);
    // Control characters go before the cut: 4 units of "[31m" leave room for 60 letters. Cutting
    // first would leave only 59.
    EXPECT_EQ(listener.readings().firstKey(), "[31m" + QString(60, 'P'));
}

TEST_F(Listener, AThousandForgedNamesLeaveTheSixtyFourHeardLast) {
    powerOn();
    listener.scan(std::nullopt, false);
    for (int i = 0; i < 1000; ++i) {
        // A second between packets gives each reading its own age, so which one is oldest is never
        // in doubt. Of the names 0 to 999 the last 64 are 936 to 999.
        clock.advance(1);
        radio.hear(kReal, "Forged " + QString::number(i));
    }
    ASSERT_EQ(listener.readings().size(), AirPodsBroadcastListener::kMaximumReadings);
    EXPECT_TRUE(listener.readings().contains("Forged 999"));
    EXPECT_TRUE(listener.readings().contains("Forged 936"));
    EXPECT_FALSE(listener.readings().contains("Forged 935"));

    // A name already kept is updated in place, without pushing another out.
    clock.advance(1);
    radio.hear(kReal, QStringLiteral("Forged 936"));
    // With 936 refreshed, 937 is the oldest and would be the one to go if the update counted as a
    // new name.
    EXPECT_TRUE(listener.readings().contains("Forged 937"));
}

TEST_F(Listener, MergeCarriesTheCaseAndPruneDropsAtTwoHours) {
    // Injected readings keep their old time and are not pruned on entry. The case level is carried
    // over from a reading older than the two hour limit, because carrying has a longer limit of
    // its own.
    listener.injectReadings({podsReading("Pods", kNow.addingSeconds(-3 * 3600), 60)});
    listener.merge(podsReading("Pods", kNow));
    EXPECT_EQ(listener.readings()["Pods"].caseLevel, 60) << "heard three hours before";
    EXPECT_FALSE(listener.readings()["Pods"].caseCharging);

    listener.injectReadings({podsReading("Old", kNow.addingSeconds(-100))});
    const auto published = counter(&listener, &AirPodsBroadcastListener::readingsChanged);
    // The reading was seen at -100, so this call finds it 7199 seconds old and the next one 7200,
    // where it goes. Pods, seen at 0, is then only 7100 old.
    listener.prune(kNow.addingSeconds(7199 - 100));
    EXPECT_EQ(*published, 0) << "nothing pruned, nothing published";
    listener.prune(kNow.addingSeconds(7200 - 100));
    EXPECT_FALSE(listener.readings().contains("Old"));
    EXPECT_TRUE(listener.readings().contains("Pods"));
    EXPECT_EQ(*published, 1);
}
