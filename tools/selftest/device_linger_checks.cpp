/*
 * Exercises the rules that keep a disconnected device on the list, carry its battery diagnostics
 * across sparse re-reads, and retire readings that are too old. The two entry points,
 * testDeviceLinger and testDeviceStaleness, take the current time once and hand it to their
 * groups, so the ages are exact offsets from one instant and nothing has to wait. The groups build
 * small device, level and widget values, pass them to functions that need no bridge, watch or view
 * object, and report through check. No state is shared between groups, so their order does not
 * matter.
 */
#include "battery/formatting.h"
#include "devices/device_watch.h"
#include "devices/devices_view.h"
#include "devices/mobile_device_bridge.h"
#include "devices/widget_feed.h"
#include "platform/localization.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <algorithm>

namespace SelfTest {

namespace {

using Lingering = MobileDeviceBridge::Lingering;

// Leaving out readAt gives a device whose reading has no time, which the staleness rule treats
// differently from an old one. A percent of nullopt stands for a device that gave no charge.
IOSDevice phone(const QString& id, const QString& name, std::optional<qint64> percent,
                std::optional<Date> readAt = std::nullopt) {
    IOSDevice device{.id = id, .name = name};
    device.batteryPercent = percent;
    device.readAt = readAt;
    return device;
}

// Details print -1 for a missing value, which no real percentage or cycle count can be confused
// with.
QString valueText(std::optional<qint64> value) {
    return QString::number(value.value_or(-1));
}

QString countText(const QList<IOSDevice>& devices) {
    return QString("%1 device(s)").arg(devices.size());
}

// The live and held copies share the id UDID-1 but differ in charge, 55 against 40, so the
// percentage in the merged list tells which copy survived. UDID-2 is the unrelated device.
void lingerWindowChecks(Date now) {
    const IOSDevice live = phone("UDID-1", "iPhone", 55);
    const IOSDevice held = phone("UDID-1", "iPhone", 40);
    const IOSDevice other = phone("UDID-2", "iPad", 70);
    const Date open = now.addingSeconds(30);
    // One second past the end of the hold is enough to lapse, since mergeDevices compares against
    // the now passed in and not against the clock.
    const Date lapsed = now.addingSeconds(-1);

    const auto heldOnly = MobileDeviceBridge::mergeDevices({}, {Lingering{held, open}}, now);
    const auto heldLapsed = MobileDeviceBridge::mergeDevices({}, {Lingering{held, lapsed}}, now);
    const auto liveAndHeld = MobileDeviceBridge::mergeDevices({live}, {Lingering{held, open}}, now);
    const auto liveAndOther = MobileDeviceBridge::mergeDevices({live}, {Lingering{other, open}}, now);

    check("linger: device survives a disconnect inside the window", heldOnly.size() == 1,
          countText(heldOnly));
    check("linger: dropped once the window lapses", heldLapsed.isEmpty(), countText(heldLapsed));
    // The emptiness test has to come before first(), which must not be called on an empty QList.
    // With no row, shown stays empty, compares unequal to 55 and the check fails in the normal
    // way.
    const std::optional<qint64> shown =
        liveAndHeld.isEmpty() ? std::nullopt : liveAndHeld.first().batteryPercent;
    check("linger: live reading wins over the held copy", liveAndHeld.size() == 1 && shown == 55,
          countText(liveAndHeld) + ", " + valueText(shown) + "%");
    check("linger: no duplicate row for the same device", liveAndHeld.size() == 1,
          QString::number(liveAndHeld.size()));
    QStringList names;
    for (const IOSDevice& device : liveAndOther) names << device.name;
    check("linger: an unrelated held device is kept alongside a live one", liveAndOther.size() == 2,
          SelfTestText::quotedList(names));
}

// In carryingDiagnostics the first argument is the new reading and the second the previous one.
// Values the new reading lacks are filled from the previous one, and values it has stay. Thin at
// 56% after full at 55% with health 92 and 310 cycles gives 56%, 92 and 310.
void healthCarryChecks() {
    IOSDevice full = phone("UDID-1", "iPhone", 55);
    full.healthPercent = 92;
    full.fullChargemAh = 3680;
    // The fixture agrees with itself: 3680 of 4000 mAh is the 92% set as its health.
    full.designCapacitymAh = 4000;
    full.cycleCount = 310;
    full.temperatureC = 30.5;
    // A thin reading is one that brings a charge but no health or cycle count.
    const IOSDevice thin = phone("UDID-1", "iPhone", 56);
    IOSDevice real = thin;
    real.healthPercent = 91;
    real.cycleCount = 311;
    // The placeholder differs from full both in its id and in needsTrust, and it has no charge
    // either.
    IOSDevice placeholder = phone("untrusted-7", "iPhone / iPad", std::nullopt);
    placeholder.needsTrust = true;

    const IOSDevice carried = IOSDevice::carryingDiagnostics(thin, full);
    check("device health: survives the thin publish",
          carried.healthPercent == 92 && carried.cycleCount == 310,
          "health " + valueText(carried.healthPercent) + ", cycles " + valueText(carried.cycleCount));
    check("device health: the fresh charge reading still wins", carried.batteryPercent == 56,
          valueText(carried.batteryPercent) + "%");
    const IOSDevice own = IOSDevice::carryingDiagnostics(real, full);
    check("device health: a real reading overrides the carried values",
          own.healthPercent == 91 && own.cycleCount == 311,
          "health " + valueText(own.healthPercent) + ", cycles " + valueText(own.cycleCount));
    // Health belongs to one physical battery, so a different id must block the carry even though
    // the iPad has no health of its own to show.
    check("device health: never inherited by a different device",
          !IOSDevice::carryingDiagnostics(phone("UDID-2", "iPad", 70), full).healthPercent,
          "leaked onto UDID-2");
    check("device health: never inherited by an untrusted placeholder",
          !IOSDevice::carryingDiagnostics(placeholder, full).cycleCount, "leaked onto the trust placeholder");
    check("device health: no previous reading is a no-op",
          !IOSDevice::carryingDiagnostics(thin, std::nullopt).healthPercent);
}

// The bridge's count of failed re-reads, one after another from a device that was read fine.
bool droppedAtTheThirdFailure() {
    // Each call gets the count the one before it returned, starting from 0, so the streak is built
    // without a bridge object. The first two results must keep the device and the third must drop
    // it, which pins the limit from both sides.
    const auto first = MobileDeviceBridge::noteFailure(0, true);
    const auto second = MobileDeviceBridge::noteFailure(first.failedReads, true);
    const auto third = MobileDeviceBridge::noteFailure(second.failedReads, true);
    return !first.drops && !second.drops && third.drops;
}

bool hasLevel(const QList<DeviceLevel>& levels, const QString& id) {
    return std::any_of(levels.cbegin(), levels.cend(),
                       [&id](const DeviceLevel& level) { return level.id == id; });
}

// Three phones cover the cases of the age rule: F was read a minute ago, S 31 minutes ago, and N
// has no read time. The expected levels are F and N.
void levelAgeChecks(Date now) {
    const IOSDevice fresh = phone("F", "iPhone", 61, now.addingSeconds(-60));
    // 1860 seconds is 31 minutes, one minute past the 30 minute limit.
    const IOSDevice stale = phone("S", "iPhone", 100, now.addingSeconds(-1860));
    const IOSDevice untimed = phone("N", "iPhone", 50);
    const QList<DeviceLevel> levels = DeviceWatch::makeLevels({fresh, stale, untimed}, {}, now);

    QStringList described;
    QStringList ids;
    for (const DeviceLevel& level : levels) {
        described << QString("(\"%1\", %2)").arg(level.id, SelfTestText::date(level.seen));
        ids << level.id;
    }
    // The result may be the end iterator, so the check below tests for that before it looks at
    // seen.
    const auto freshLevel = std::find_if(levels.cbegin(), levels.cend(),
                                         [](const DeviceLevel& level) { return level.id == "F"; });
    // The level has to show the time from 60 seconds ago. Stamping it with now would make an
    // ageing reading look fresh each time the levels are rebuilt.
    check("stale: iPhone level carries its read time, not now",
          freshLevel != levels.cend() && freshLevel->seen == fresh.readAt, SelfTestText::list(described));
    check("stale: an iPhone reading 30+ min old no longer counts (warnings, widget)", !hasLevel(levels, "S"),
          SelfTestText::quotedList(ids));
    check("stale: a reading without a time still counts (never hides a live phone)", hasLevel(levels, "N"));
    check("stale: dropped after 3 failed re-reads in a row, not before", droppedAtTheThirdFailure());

    // The earlier reading is ten minutes old and the new one is from now. Health 95 comes from the
    // earlier one while readAt must stay now. Carrying the old time along would make a phone that
    // has just answered age out ten minutes early.
    IOSDevice earlier = phone("U", "iPhone", 40, now.addingSeconds(-600));
    earlier.healthPercent = 95;
    earlier.cycleCount = 12;
    const IOSDevice kept = IOSDevice::carryingDiagnostics(phone("U", "iPhone", 38, now), earlier);
    check("stale: carrying health over keeps the NEW read time",
          kept.readAt == now && kept.healthPercent == 95, SelfTestText::optional(kept.readAt));
}

// Compares with the localized word, so the check holds in whatever language the app runs.
bool readsIdle(double watts) {
    return DevicesView::powerText(watts) == localized("Idle");
}

void textChecks(Date now) {
    // The function takes seconds while the expected text is built from minutes: 600 seconds must
    // read as a duration of 10.
    check("stale: age line reads in minutes",
          DevicesView::updatedAgoText(600) == localized("Updated %@ ago", {formatDuration(10)}));
    // Tests both sides of the limit: 119 seconds gives no line, 120 seconds gives one.
    check("stale: under two minutes shows no age line",
          !DevicesView::ageLine(now.addingSeconds(-119), now) &&
              DevicesView::ageLine(now.addingSeconds(-120), now));
    // With one decimal, -0.04 W would print as zero, so it has to count as idle too. A real draw
    // of -2.4 W must not.
    check("stale: ~0 W reads Idle, not Discharging 0.0 W",
          readsIdle(0.0) && readsIdle(-0.04) && !readsIdle(-2.4));
}

// The first date is the snapshot's own time and the second the time the device was read. Charge
// stays at 64%, so two snapshots made here with the same now differ in the read time alone.
WidgetSnapshot oneDevice(Date now, Date seen) {
    return WidgetSnapshot{now, std::nullopt, {{"p", "iPhone", "iPhone", "iphone", 64, false, seen}}};
}

// A newer read time at an unchanged percentage counts as a level change when it is 180 seconds
// newer, and as no change at 30 seconds. This lets the age in the widget move on without a refresh
// for each quick re-read.
void widgetChecks(Date now) {
    const WidgetSnapshot before = oneDevice(now, now);
    check("stale: widget refreshes a re-confirmed reading (same %, 2+ min newer)",
          WidgetFeed::classifyChange(before, oneDevice(now, now.addingSeconds(180))) ==
              WidgetFeed::Change::level);
    check("stale: widget ignores a re-read seconds later at the same %",
          WidgetFeed::classifyChange(before, oneDevice(now, now.addingSeconds(30))) ==
              WidgetFeed::Change::none);
}

}  // namespace

// How the bridge holds readings of devices that went away, and keeps their diagnostics across
// thin re-reads.
void testDeviceLinger() {
    const Date now = Date::now();
    lingerWindowChecks(now);
    healthCarryChecks();
}

// How old an iPhone reading may be before it stops counting, and how its age shows.
void testDeviceStaleness() {
    const Date now = Date::now();
    levelAgeChecks(now);
    textChecks(now);
    widgetChecks(now);
}

}  // namespace SelfTest
