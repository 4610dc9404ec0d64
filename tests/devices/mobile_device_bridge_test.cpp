/*
 * Checks the bridge's rules as static functions, without a link or a running bridge. Records built
 * by small helpers go through the rules for how long a reading is held, how live and held readings
 * merge into one sorted list, what a watch keeps from its previous reading and when failures drop
 * a device. Times are counted from the fixed kNow, so the limits can be hit to the second. The
 * last test is the exception: it runs real work on a queue and measures real time.
 */
#include "devices/mobile_device_bridge.h"

#include "devices/devices_test_support.h"
#include "qt_printers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// By default a record has a percent but no read time, so a test that depends on the age of a
// reading must pass one.
IOSDevice device(const QString& id, const QString& name, std::optional<qint64> percent = 50,
                 std::optional<Date> readAt = std::nullopt) {
    IOSDevice record{.id = id, .name = name};
    record.batteryPercent = percent;
    record.readAt = readAt;
    return record;
}

IOSDevice watchOf(const QString& id, const QString& phone, const QString& name = "Apple Watch") {
    IOSDevice watch = device(id, name);
    watch.model = "Watch7,1";
    // The link to the phone is its name, not its id; the ordering of the list groups watches by
    // it.
    watch.pairedPhoneName = phone;
    return watch;
}

QStringList deviceIds(const QList<IOSDevice>& devices) {
    QStringList ids;
    for (const IOSDevice& record : devices) ids << record.id;
    return ids;
}

TEST(MobileDeviceBridge, LingerUntilHoldsAReadingUntilItIsHalfAnHourOld) {
    struct Case {
        const char* name;
        IOSDevice record;
        double heldSeconds;
    } const cases[] = {
        {"read 300 s ago", device("a", "A", 50, kNow.addingSeconds(-300)), 1500},
        {"read just now", device("a", "A", 50, kNow), 1800},
        {"read 1755 s ago", device("a", "A", 50, kNow.addingSeconds(-1755)), 45},
        {"read 1800 s ago", device("a", "A", 50, kNow.addingSeconds(-1800)), 45},
        {"read 2400 s ago", device("a", "A", 50, kNow.addingSeconds(-2400)), 45},
        {"never gave a percent", device("a", "A", std::nullopt), 45},
        {"a percent without a time", device("a", "A", 80), 45},
    };
    // The hold ends at the later of read time + 1800 s and now + 45 s. A reading 300 s old gets
    // 1800 - 300 = 1500 s; at 1755 s both ends meet at 45 s, and older readings get that minimum.
    // Without a percent or a read time there is no age to count from, so 45 s applies as well.
    for (const Case& c : cases) {
        EXPECT_EQ(MobileDeviceBridge::lingerUntil(c.record, kNow), kNow.addingSeconds(c.heldSeconds))
            << c.name;
    }
}

// One diagnostic value is enough for the merge to treat the record as having diagnostics.
IOSDevice withDiagnostics(IOSDevice record, bool viaWiFi) {
    record.healthPercent = 90;
    record.viaWiFi = viaWiFi;
    return record;
}

IOSDevice over(IOSDevice record, bool viaWiFi) {
    record.viaWiFi = viaWiFi;
    return record;
}

TEST(MobileDeviceBridge, MergeKeepsOneRecordPerDevice) {
    // The percents 10 and 20 serve as labels that tell which of the two records survived the
    // merge.
    const IOSDevice usb = over(device("u", "Phone", 10), false);
    const IOSDevice wifi = over(device("u", "Phone", 20), true);
    struct Case {
        const char* name;
        QList<IOSDevice> live;
        qint64 keptPercent;
    } const cases[] = {
        {"the one with diagnostics", {usb, withDiagnostics(wifi, true)}, 20},
        {"the one with diagnostics, first", {withDiagnostics(usb, false), wifi}, 10},
        {"both with diagnostics: wired, first",
         {withDiagnostics(usb, false), withDiagnostics(wifi, true)},
         10},
        {"both with diagnostics: wired, later",
         {withDiagnostics(wifi, true), withDiagnostics(usb, false)},
         10},
        {"same transport: the later", {usb, over(device("u", "Phone", 30), false)}, 30},
        {"both over the network: the later", {wifi, over(device("u", "Phone", 40), true)}, 40},
    };
    // Diagnostics weigh more than the transport: the network record with health beats the plain
    // wired one, giving 20. When both have diagnostics the wired one wins in either order. On the
    // same transport the later record replaces the earlier.
    for (const Case& c : cases) {
        const QList<IOSDevice> merged = MobileDeviceBridge::mergeDevices(c.live, {}, kNow);
        ASSERT_EQ(merged.size(), 1) << c.name;
        EXPECT_EQ(merged[0].batteryPercent, c.keptPercent) << c.name;
    }
}

TEST(MobileDeviceBridge, MergeListsHeldReadingsOnlyInTheirWindowAndWithoutALiveCopy) {
    using Lingering = MobileDeviceBridge::Lingering;
    const IOSDevice live = device("p", "Phone", 55);
    // p has a live copy, the window of old ends exactly now and that of gone ended a second ago,
    // so none of these three is listed as held. Of the two copies of t the first stays, although
    // the second has the longer window.
    const QList<Lingering> held = {{device("p", "Phone", 40), kNow.addingSeconds(30)},
                                   {device("t", "Tablet", 70), kNow.addingSeconds(30)},
                                   {device("old", "Old", 20), kNow},
                                   {device("gone", "Gone", 20), kNow.addingSeconds(-1)},
                                   {device("t", "Tablet", 10), kNow.addingSeconds(60)}};
    const QList<IOSDevice> merged = MobileDeviceBridge::mergeDevices({live}, held, kNow);
    EXPECT_EQ(deviceIds(merged), (QStringList{"p", "t"})) << "a window ending now is over";
    EXPECT_EQ(merged[0].batteryPercent, 55) << "a live reading wins over its held copy";
    EXPECT_EQ(merged[1].batteryPercent, 70) << "the first held copy of an id";
}

TEST(MobileDeviceBridge, OrderListsEachPhoneWithItsWatchesThenByName) {
    // A watch sorts under its phone's name and after the phone itself. By their own names Alpha
    // Watch would come first of all and Apple Watch before Zoe’s iPhone; grouped, they follow z,
    // and between themselves Alpha comes before Apple.
    const QList<IOSDevice> live = {watchOf("w1", "Zoe’s iPhone"), device("pad", "An iPad"),
                                   device("z", "Zoe’s iPhone"), device("ab", "Apple Watch Fan"),
                                   watchOf("w0", "Zoe’s iPhone", "Alpha Watch")};
    EXPECT_EQ(deviceIds(MobileDeviceBridge::mergeDevices(live, {}, kNow)),
              (QStringList{"pad", "ab", "z", "w0", "w1"}))
        << "a phone whose name sorts after \"Apple Watch\" still leads its watches";
}

TEST(MobileDeviceBridge, OrderComparesNamesByScalarValuesAndBreaksTiesOnId) {
    // Both called "iPhone": the id decides, whatever order they arrive in.
    const IOSDevice b = device("B", "iPhone");
    const IOSDevice a = device("A", "iPhone");
    EXPECT_EQ(deviceIds(MobileDeviceBridge::mergeDevices({b, a}, {}, kNow)), (QStringList{"A", "B"}));
    EXPECT_EQ(deviceIds(MobileDeviceBridge::mergeDevices({a, b}, {}, kNow)), (QStringList{"A", "B"}));
    // "é" composed and decomposed are one name; the id decides.
    const IOSDevice composed = device("2", "Andr\u00E9");
    const IOSDevice decomposed = device("1", "Andre\u0301");
    EXPECT_EQ(deviceIds(MobileDeviceBridge::mergeDevices({composed, decomposed}, {}, kNow)),
              (QStringList{"1", "2"}));
    // U+FF21 sorts before U+1D400 by scalar value, though its UTF-16 unit is larger.
    const IOSDevice fullwidth = device("x", "\uFF21");
    // In UTF-16 this character starts with the surrogate D835, which is below FF21, so comparing
    // code units would put y first.
    const IOSDevice mathematical = device("y", "\U0001D400");
    EXPECT_EQ(deviceIds(MobileDeviceBridge::mergeDevices({mathematical, fullwidth}, {}, kNow)),
              (QStringList{"x", "y"}));
    // A record must not sort before itself: standard sorting requires a strict order, and breaking
    // that is undefined behaviour.
    EXPECT_FALSE(MobileDeviceBridge::deviceOrder(a, a));
}

TEST(MobileDeviceBridge, AWatchKeepsItsLastLevelOnlyFromItself) {
    IOSDevice earlier = watchOf("watch:W1", "P");
    earlier.batteryPercent = 68;
    earlier.isCharging = true;
    // 1801 s is just past the half hour for which readings are held, yet the level is still
    // carried: this rule sets no such age limit.
    earlier.readAt = kNow.addingSeconds(-1801);
    IOSDevice empty = watchOf("watch:W1", "P");
    // watchOf() fills in 50 %, which would count as a fresh level and block the carrying.
    empty.batteryPercent.reset();
    IOSDevice other = earlier;
    other.id = "watch:W2";
    IOSDevice fresh = watchOf("watch:W1", "P");
    fresh.batteryPercent = 40;
    fresh.readAt = kNow;

    const IOSDevice kept = MobileDeviceBridge::carryWatchLevel(empty, earlier);
    EXPECT_EQ(kept.batteryPercent, 68);
    EXPECT_EQ(kept.isCharging, true);
    EXPECT_EQ(kept.readAt, earlier.readAt) << "the read time stays the old one";
    EXPECT_EQ(MobileDeviceBridge::carryWatchLevel(empty, other), empty) << "never from another watch";
    EXPECT_EQ(MobileDeviceBridge::carryWatchLevel(empty, std::nullopt), empty);
    EXPECT_EQ(MobileDeviceBridge::carryWatchLevel(fresh, earlier), fresh) << "a fresh percent always wins";

    // The previous list is in another order and starts with W2, so matching by position would
    // fail. W3 has no earlier reading and keeps its own 50 %.
    const QList<IOSDevice> stored =
        MobileDeviceBridge::carryWatchLevels({empty, watchOf("watch:W3", "P")}, {other, earlier});
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].batteryPercent, 68) << "each watch against the previous one of its id";
    EXPECT_EQ(stored[1].batteryPercent, 50);
}

TEST(MobileDeviceBridge, ADeviceLeavesTheListAtTheThirdCountedFailure) {
    using FailedRead = MobileDeviceBridge::FailedRead;
    // The first argument is the count so far, the second whether this failure counts. A counted
    // one adds 1 and drops the device from 3 upwards, so 2 becomes 3 and drops it, while an
    // uncounted one leaves 2 as it is.
    EXPECT_EQ(MobileDeviceBridge::noteFailure(0, true), (FailedRead{1, false}));
    EXPECT_EQ(MobileDeviceBridge::noteFailure(1, true), (FailedRead{2, false}));
    EXPECT_EQ(MobileDeviceBridge::noteFailure(2, true), (FailedRead{3, true}));
    EXPECT_EQ(MobileDeviceBridge::noteFailure(3, true), (FailedRead{4, true})) << "and at every later one";
    EXPECT_EQ(MobileDeviceBridge::noteFailure(2, false), (FailedRead{2, false}))
        << "an attach read does not count";
}

TEST(MobileDeviceBridge, RunWithDeadlineGivesUpOnTimeAndNeverQueuesBehindAHungRead) {
    ConcurrentQueue queue("test.deadline");
    // A single hung read must not delay a second call, however few cores the machine has.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Captures the shared pointer by value, because this work goes on after its caller has given
    // up and must not depend on the test's locals.
    const auto hung = [release]() -> std::optional<qint64> {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(MobileDeviceBridge::runWithDeadline(queue, 0.2, hung), std::nullopt);
    const qint64 waitedMs = clock.elapsed();
    // The lower bound leaves 10 ms below the 200 ms deadline for timer tolerance. The work cannot
    // end before release is set, so returning at all shows that the deadline cut the wait short.
    EXPECT_GE(waitedMs, 190);
    EXPECT_LT(waitedMs, 1500) << "returns at the deadline, not when the work ends";

    // The hung read is still looping here. If the queue ran one piece of work at a time, this call
    // would wait out its 5 s and give nothing instead of 7.
    EXPECT_EQ(MobileDeviceBridge::runWithDeadline(queue, 5.0, [] { return std::optional<qint64>(7); }), 7)
        << "a quick read beside the hung one";
    EXPECT_EQ(MobileDeviceBridge::runWithDeadline(queue, 5.0, [] { return std::optional<QString>(); }),
              std::nullopt)
        << "no value in time is no value";
    *release = true;  // the abandoned work ends and writes into a box nobody reads
}

}  // namespace
