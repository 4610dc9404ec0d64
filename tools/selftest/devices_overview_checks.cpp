/*
 * Checks how readings from phones, tablets, a Watch, AirPods and accessories become merged rows,
 * battery levels, hold times and symbols. testDevicesOverview makes one now and one set of
 * devices, and the groups copy a device and change a few fields to get the case they need. Ages
 * are offsets from that now, so limits of half an hour or six hours are tested without waiting.
 * Two parts depend on the machine: the deadline check measures real time on a queue, and the glyph
 * check asks the system which symbols it has.
 */
#include "alerts/smart_alert_engine.h"
#include "app/app_services.h"
#include "devices/airpods_reading.h"
#include "devices/device_ring.h"
#include "devices/device_watch.h"
#include "devices/devices_overview_card.h"
#include "devices/mobile_device_bridge.h"
#include "panel/refresh_tab.h"
#include "platform/concurrent_queue.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"
#include "ui/symbols.h"

#include <QElapsedTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace SelfTest {

namespace {

// A read that hangs past its deadline, and one that answers at once.
constexpr auto kHungReadTime = std::chrono::milliseconds(2000);
// The caller has to give up after 0.3 seconds, while the read itself takes 2.
constexpr double kHungReadDeadlineSeconds = 0.3;
constexpr double kQuickReadDeadlineSeconds = 1.0;
// Lies between the 0.3 second deadline and the 2 second read, so a slow machine has room but
// waiting for the read to finish still fails.
constexpr double kAbandonedWithinSeconds = 1.0;

// Touches nothing belonging to its caller, because it is still sleeping after the caller has moved
// on. It returns a value so that a wait that did last to the end can be told from an abandoned
// one.
std::optional<qint64> hungRead() {
    std::this_thread::sleep_for(kHungReadTime);
    return 1;
}

std::optional<qint64> quickRead() {
    return 7;
}

struct Phones {
    IOSDevice iPhone;
    IOSDevice watch;
    IOSDevice iPad;
};

// The Watch's pairedPhoneName repeats the iPhone's name exactly, and that is what ties the two
// together in this fixture. The iPad has a charge but no read time.
Phones phones(Date now) {
    IOSDevice iPhone{.id = "UDID-P", .name = "Halvard’s iPhone", .model = "iPhone19,7"};
    iPhone.batteryPercent = 67;
    iPhone.readAt = now;
    IOSDevice watch{.id = "watch:W1", .name = "Halvard’s Apple Watch", .model = "Watch8,1"};
    watch.batteryPercent = 68;
    watch.isCharging = false;
    watch.readAt = now;
    watch.pairedPhoneName = "Halvard’s iPhone";
    IOSDevice iPad{.id = "UDID-A", .name = "An iPad", .model = "iPad14,1"};
    iPad.batteryPercent = 50;
    return {iPhone, watch, iPad};
}

QStringList idsOf(const QList<IOSDevice>& devices) {
    QStringList ids;
    for (const IOSDevice& device : devices) ids << device.id;
    return ids;
}

QStringList idsOf(const QList<DevicesOverviewCard::Item>& items) {
    QStringList ids;
    for (const auto& item : items) ids << item.id;
    return ids;
}

// The order of the two reads matters: the quick one is sent to the same queue while the hung one
// is still asleep.
void readDeadlineChecks() {
    ConcurrentQueue queue("selftest.deadline");
    QElapsedTimer start;
    start.start();
    const std::optional<qint64> hung =
        MobileDeviceBridge::runWithDeadline(queue, kHungReadDeadlineSeconds, &hungRead);
    // A value coming back means the deadline did not cut the read off, so no abandon time is
    // recorded and the check fails whatever the clock says.
    const std::optional<double> abandonedAfter =
        hung ? std::nullopt : std::optional<double>(start.nsecsElapsed() / 1e9);
    const QString detail = SelfTestText::cFormat("%.2f s", start.nsecsElapsed() / 1e9);
    check("deadline: a hung read is abandoned on time",
          abandonedAfter && *abandonedAfter < kAbandonedWithinSeconds, detail);
    // Starts about 0.3 seconds in and gives up by about 1.3, before the hung read ends at 2. It
    // can return 7 only if the abandoned read does not block the queue.
    const std::optional<qint64> quick =
        MobileDeviceBridge::runWithDeadline(queue, kQuickReadDeadlineSeconds, &quickRead);
    check("deadline: a quick read returns its value", quick == 7);
}

// The AirPods Pro come in twice, as level a and as connected accessory x, and must give a single
// row.
void devicesCardChecks(Date now) {
    const QList<DeviceLevel> levels = {
        {"p", "iPhone", DeviceLevel::Kind::iPhone, "iphone.gen3", 70, false, now},
        {"a", "AirPods Pro", DeviceLevel::Kind::airPods, "airpods.pro", 50, false, now}};
    // Of the two values for x, 52 and 49, the row shows the lower. The device without a battery
    // value, n, gets no row.
    const QList<BTDevice> accessories = {
        {"x", "AirPods Pro", BTDevice::Kind::headphones, std::nullopt, 52, 49, std::nullopt},
        {"m", "Magic Mouse", BTDevice::Kind::mouse, 81, std::nullopt, std::nullopt, std::nullopt},
        {"n", "No battery", BTDevice::Kind::other, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    const auto fresh = DevicesOverviewCard::items(levels, accessories, now, now);
    // The scan is 31 minutes old here, so the accessories drop out. Level a then returns, since no
    // accessory row stands in for it.
    const auto stale = DevicesOverviewCard::items(levels, accessories, now.addingSeconds(-1860), now);

    QStringList rows;
    for (const auto& item : fresh) rows << QString("%1 %2").arg(item.id).arg(item.percent);
    check("devices card: accessories join, connected AirPods appear once",
          idsOf(fresh) == QStringList{"p", "bt:x", "bt:m"} && fresh[1].percent == 49,
          SelfTestText::quotedList(rows));
    check("devices card: an accessory scan older than 30 min doesn't count",
          idsOf(stale) == QStringList{"p", "a"});

    // Makes rows at 60%, none of them low, so the first check depends on the count alone.
    const auto itemsOf = [now](int count) {
        QList<DevicesOverviewCard::Item> items;
        for (int index = 0; index < count; ++index) {
            const QString id = QString::number(index);
            items.append({id, id, "iphone", 60, false, now});
        }
        return items;
    };
    check("devices card: shows four", DevicesOverviewCard::visibleItems(itemsOf(6)).size() == 4);
    // The fifth row, index 4, falls to 9%. It takes the last of the four places from row 3, and
    // the rows shown keep their order: 0, 1, 2, 4.
    QList<DevicesOverviewCard::Item> oneLowPastFour = itemsOf(5);
    oneLowPastFour[4].percent = 9;
    const QStringList visible = idsOf(DevicesOverviewCard::visibleItems(oneLowPastFour));
    check("devices card: a low device past four is never the one left off",
          visible == QStringList{"0", "1", "2", "4"}, SelfTestText::quotedList(visible));
}

// The readings share one name and model and differ in levels, charging state and age.
AirPodsReading pods(std::optional<qint64> left, std::optional<qint64> right, std::optional<qint64> caseLevel,
                    bool caseCharging, Date seen) {
    AirPodsReading reading{
        .name = "P", .model = 0x2027, .left = left, .right = right, .caseLevel = caseLevel};
    reading.caseCharging = caseCharging;
    reading.seen = seen;
    return reading;
}

// The case often goes unheard while the pods are in use, so carryingCase brings its last level
// forward from the previous reading, with a limit on its age.
void airPodsCaseChecks(Date now) {
    const AirPodsReading olderCase = pods(60, 60, 80, true, now.addingSeconds(-3600));
    const AirPodsReading noCase = pods(55, 54, std::nullopt, false, now);
    // 25200 seconds is seven hours, one past the limit. olderCase, at 3600 seconds, is well inside
    // it.
    const AirPodsReading staleCase = pods(std::nullopt, std::nullopt, 80, false, now.addingSeconds(-25200));
    const AirPodsReading freshCase = pods(50, 50, 40, false, now);

    // Readings are chained oldest first, and the first has no predecessor. The result has the left
    // pod at 55 from the new reading and the case at 80 with the time from an hour ago. The
    // charging flag is dropped, because it says nothing about the case now.
    const AirPodsReading carried = noCase.carryingCase(olderCase.carryingCase(std::nullopt));
    check("airpods case: last level kept with its own age, not charging",
          carried.caseLevel == 80 && carried.caseSeen == olderCase.seen && !carried.caseCharging &&
              carried.left == 55);
    check("airpods case: forgotten after six hours",
          !noCase.carryingCase(staleCase.carryingCase(std::nullopt)).caseLevel);
    check("airpods case: a fresh case level always wins", freshCase.carryingCase(carried).caseLevel == 40);
}

// Allows a second of difference, so rounding in date arithmetic cannot fail the check.
bool heldFor(const IOSDevice& device, Date now, double seconds) {
    return std::abs(MobileDeviceBridge::lingerUntil(device, now).secondsSince(now) - seconds) < 1;
}

// A hold lasts for what is left of the 30 minutes since the reading, or for 45 seconds when there
// is no reading or its time is used up.
void holdChecks(const Phones& fixtures, Date now) {
    IOSDevice recent = fixtures.iPhone;
    recent.readAt = now.addingSeconds(-300);
    // The hold of a reading ends the moment the device watch stops counting it.
    const Date holdEnd = MobileDeviceBridge::lingerUntil(recent, now);
    // Asks one second before the end and exactly at the end. The level must be there and then
    // gone, so the row and the level disappear together. Changing the limit in one rule without
    // the other fails here.
    check("hold: same span as the staleness rule",
          DeviceWatch::makeLevels({recent}, {}, holdEnd.addingSeconds(-1)).size() == 1 &&
              DeviceWatch::makeLevels({recent}, {}, holdEnd).isEmpty());
    // The reading is 300 seconds old, and 1800 - 300 leaves 1500.
    check("hold: a device with a reading stays until it is 30 min old", heldFor(recent, now, 1500));

    // Both the charge and the time are cleared, as for a device that was seen but gave no reading.
    IOSDevice silent = fixtures.iPhone;
    silent.batteryPercent.reset();
    silent.readAt.reset();
    check("hold: a device that never answered keeps the short window", heldFor(silent, now, 45));
    IOSDevice old = fixtures.iPhone;
    // At 2400 seconds the 30 minutes ended ten minutes ago. The remainder would be negative, so
    // the short window applies.
    old.readAt = now.addingSeconds(-2400);
    check("hold: an old reading is not held longer than the short window", heldFor(old, now, 45));
}

// Even with nothing for the devices card to show (the Mac tab then shows the energy card), the
// energy card stays off the other tabs and the closed panel.
void energyCardCheck(Date now) {
    bool neverElsewhere = true;
    for (const RefreshTab tab : {RefreshTab::Devices, RefreshTab::History, RefreshTab::Insights,
                                 RefreshTab::Power, RefreshTab::Other}) {
        neverElsewhere = neverElsewhere && !AppServices::energyVisible(tab, {}, {}, std::nullopt, now);
    }
    check("energy card: never on other tabs", neverElsewhere);
}

// Checks the symbol rule on the models in order, stopping at the first mismatch.
bool symbolsMatch(QString (*rule)(const std::optional<QString>&),
                  const QList<std::pair<QString, QString>>& modelsAndSymbols) {
    return std::all_of(modelsAndSymbols.cbegin(), modelsAndSymbols.cend(),
                       [rule](const auto& pair) { return rule(pair.first) == pair.second; });
}

// Written out by hand and not taken from DeviceRing, so a glyph added there is checked only once
// it is listed here too.
const QStringList kDeviceGlyphs = {"iphone.gen1", "iphone.gen2",          "iphone.gen3", "ipad.gen1",
                                   "ipad.gen2",   "applewatch.watchface", "airpods",     "airpods.pro",
                                   "airpodsmax",  "beats.headphones",     "headphones",  "ipodtouch"};

// The Watch is passed in first and must come out last, right after its iPhone. Sorting by name
// alone would fail, since it would put the Watch ahead of the iPhone.
void orderAndGlyphChecks(const Phones& fixtures, Date now) {
    const QStringList merged =
        idsOf(MobileDeviceBridge::mergeDevices({fixtures.watch, fixtures.iPad, fixtures.iPhone}, {}, now));
    check("watch: listed right under the iPhone it is read through",
          merged == QStringList{"UDID-A", "UDID-P", "watch:W1"}, SelfTestText::quotedList(merged));
    // Warnings use a different Watch symbol from the ring, which is checked further down.
    check("watch: its own glyph in warnings", SmartAlertEngine::deviceSymbol(fixtures.watch) == "applewatch");
    // iPhone14,5 and iPhone14,6 differ in their symbol, so the number before the comma is not
    // enough to choose one.
    check("ring: iPhone generations",
          symbolsMatch(&DeviceRing::iPhoneSymbol, {{"iPhone19,7", "iphone.gen3"},
                                                   {"iPhone15,2", "iphone.gen3"},
                                                   {"iPhone14,5", "iphone.gen2"},
                                                   {"iPhone14,6", "iphone.gen1"}}));
    check("ring: iPads and the Watch",
          symbolsMatch(&DeviceRing::iPadSymbol, {{"iPad16,3", "ipad.gen2"}, {"iPad12,1", "ipad.gen1"}}) &&
              DeviceRing::symbol(fixtures.watch) == "applewatch.watchface");
    // Collects the missing names instead of stopping at the first, so the detail lists them
    // together.
    QStringList missing;
    for (const QString& glyph : kDeviceGlyphs) {
        if (!Symbols::exists(glyph)) missing << glyph;
    }
    check("ring: every glyph exists on this macOS", missing.isEmpty(), SelfTestText::quotedList(missing));
}

// Follows a Watch level from a normal reading through ageing to re-reads that come back empty.
void watchLevelChecks(const Phones& fixtures, Date now) {
    const QList<DeviceLevel> levels = DeviceWatch::makeLevels({fixtures.iPhone, fixtures.watch}, {}, now);
    QStringList described;
    for (const DeviceLevel& level : levels) {
        described << QString("%1 %2").arg(DeviceLevel::rawValue(level.kind)).arg(level.percent);
    }
    // The size test comes first because the index 1 used after it needs two entries.
    check("watch: its own warn-at level and kind",
          levels.size() == 2 && levels[1].kind == DeviceLevel::Kind::watch && levels[1].percent == 68 &&
              levels[1].id == "watch:W1",
          SelfTestText::quotedList(described));

    // 1801 seconds is one second over the 30 minutes.
    IOSDevice oldWatch = fixtures.watch;
    oldWatch.readAt = now.addingSeconds(-1801);
    check("watch: an old reading stops counting", DeviceWatch::makeLevels({oldWatch}, {}, now).isEmpty());

    IOSDevice emptyReRead = fixtures.watch;
    emptyReRead.batteryPercent.reset();
    emptyReRead.readAt.reset();
    // The first argument is the new reading and the second the previous one. The 68% returns with
    // its old time, so carrying a level does not make it younger. It is kept even though it is
    // already too old to count in makeLevels.
    const IOSDevice kept = MobileDeviceBridge::carryWatchLevel(emptyReRead, oldWatch);
    check("watch: an empty re-read keeps the last level and its age",
          kept.batteryPercent == 68 && kept.readAt == oldWatch.readAt);
    // Both readings say 68%, so the read time is what shows which one was kept.
    check("watch: a fresh level always wins",
          MobileDeviceBridge::carryWatchLevel(fixtures.watch, oldWatch).readAt == now);

    // The id differs from the empty re-read's, which must block the carry although this Watch has
    // a level to offer.
    IOSDevice anotherWatch{.id = "watch:W2", .name = "Another Watch", .model = "Watch7,1"};
    anotherWatch.batteryPercent = 40;
    anotherWatch.readAt = now.addingSeconds(-1801);
    check("watch: never inherits another Watch's level",
          !MobileDeviceBridge::carryWatchLevel(emptyReRead, anotherWatch).batteryPercent);
}

}  // namespace

// The pure rules that turn readings of the user's other devices into rows, levels and glyphs, on
// fixtures; the read deadline on a queue of its own.
void testDevicesOverview() {
    const Date now = Date::now();
    const Phones fixtures = phones(now);
    check("watch: recognised from its model",
          fixtures.watch.isWatch() && !fixtures.iPhone.isWatch() && !fixtures.iPad.isWatch());
    readDeadlineChecks();
    devicesCardChecks(now);
    airPodsCaseChecks(now);
    holdChecks(fixtures, now);
    energyCardCheck(now);
    orderAndGlyphChecks(fixtures, now);
    watchLevelChecks(fixtures, now);
}

}  // namespace SelfTest
