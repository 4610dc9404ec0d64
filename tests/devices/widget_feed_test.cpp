/*
 * Drives a WidgetFeed from battery readings to the snapshot file and to widget redraws, with a
 * recorder as the host. A reading is compared with the last snapshot: a level change is written at
 * once but redrawn at a limited rate, while a structure change is written and redrawn at once. The
 * placed widgets, asked for at the start and again from tick, decide whether level changes redraw
 * and whether the DeviceWatch must supply devices. Time is fake and answers are queued, so a test
 * advances the clock and processes events before it checks.
 */
#include "devices/widget_feed.h"

#include "battery/monitor_test_support.h"
#include "devices/device_watch.h"
#include "devices/devices_test_support.h"
#include "fake_device_sources.h"
#include "platform/widget_center_bus.h"
#include "widgetdata/widget_snapshot_file.h"

#include "qt_printers.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Change = WidgetFeed::Change;

// Not charging and not plugged in, with 120 minutes to empty, no time to full and a health of 95.
WidgetSnapshot::Mac mac(qint64 percent) {
    return {percent, false, false, 120, std::nullopt, 95};
}

WidgetSnapshot::Device snapshotPhone(const QString& id, qint64 percent, double seenOffset = 0,
                                     bool charging = false) {
    return {id, "iPhone", "iPhone", "iphone.gen3", percent, charging, kNow.addingSeconds(seenOffset)};
}

WidgetSnapshot snapshot(std::optional<WidgetSnapshot::Mac> macPart,
                        QList<WidgetSnapshot::Device> devices = {}) {
    return {kNow, macPart, devices};
}

TEST(WidgetFeed, ClassifiesHowMuchASnapshotChanged) {
    const WidgetSnapshot base = snapshot(mac(61), {snapshotPhone("p", 64), snapshotPhone("w", 50)});
    // Edits a copy, so a case differs from base only in the fields its lambda sets.
    const auto changed = [&base](auto change) {
        WidgetSnapshot next = base;
        change(next);
        return next;
    };
    struct Case {
        const char* name;
        WidgetSnapshot next;
        Change change;
    } const cases[] = {
        {"nothing", base, Change::none},
        {"only the time written", changed([](auto& s) { s.written = kNow.addingSeconds(999); }),
         Change::none},
        {"minutes left", changed([](auto& s) {
             s.mac->minutesToEmpty = 5;
             s.mac->minutesToFull = 9;
         }),
         Change::none},
        {"a device's name, kind and symbol", changed([](auto& s) {
             s.devices[0].name = "X";
             s.devices[0].kind = "iPad";
             s.devices[0].symbol = "ipad";
         }),
         Change::none},
        {"61 to 64: one step", changed([](auto& s) { s.mac->percent = 64; }), Change::none},
        {"61 to 65: the next step", changed([](auto& s) { s.mac->percent = 65; }), Change::level},
        {"health", changed([](auto& s) { s.mac->healthPercent = 94; }), Change::level},
        {"health gone", changed([](auto& s) { s.mac->healthPercent.reset(); }), Change::level},
        {"a device's percent step", changed([](auto& s) { s.devices[1].percent = 49; }), Change::level},
        {"seen 119 s later", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(119); }),
         Change::none},
        {"seen 120 s later", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(120); }),
         Change::level},
        {"seen earlier", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(-600); }),
         Change::none},
        {"charging", changed([](auto& s) { s.mac->charging = true; }), Change::structure},
        {"plugged", changed([](auto& s) { s.mac->plugged = true; }), Change::structure},
        {"the Mac gone", changed([](auto& s) { s.mac.reset(); }), Change::structure},
        {"a device appears", changed([](auto& s) { s.devices.append(snapshotPhone("a", 80)); }),
         Change::structure},
        {"two devices swap", changed([](auto& s) { s.devices.swapItemsAt(0, 1); }), Change::structure},
        {"a device starts charging", changed([](auto& s) { s.devices[1].charging = true; }),
         Change::structure},
    };
    // Percent counts in steps of five: 61 and 64 both lie in 60 to 64, 65 starts the next step,
    // and 50 to 49 crosses a boundary although it is a single point. A later seen time counts from
    // 120 s on; an earlier one does not.
    for (const Case& c : cases) {
        EXPECT_EQ(WidgetFeed::classifyChange(base, c.next), c.change) << c.name;
    }
    EXPECT_EQ(WidgetFeed::classifyChange(std::nullopt, base), Change::structure) << "the first snapshot";
    EXPECT_EQ(WidgetFeed::classifyChange(snapshot(std::nullopt), snapshot(std::nullopt)), Change::none);
}

TEST(WidgetFeed, ADriftIsMeasuredAgainstTheLastSnapshotWritten) {
    // written stays at 61 while 62, 63 and 64 are classed as none, so 65 is compared with 61 and
    // not with 64.
    std::optional<WidgetSnapshot> written = snapshot(mac(61));
    QList<Change> changes;
    for (const qint64 percent : {62, 63, 64, 65}) {
        const WidgetSnapshot next = snapshot(mac(percent));
        const Change change = WidgetFeed::classifyChange(written, next);
        changes.append(change);
        if (change != Change::none) written = next;  // only a counted change is written
    }
    EXPECT_EQ(changes, (QList<Change>{Change::none, Change::none, Change::none, Change::level}));
}

// A widget host that records the reloads and answers with the widgets the test placed.
class RecordingCenter final : public WidgetCenter {
public:
    void reloadAllTimelines() override { reloads << "all"; }
    void reloadTimelines(const QString& kind) override { reloads << kind; }
    void currentConfigurations(QObject* context,
                               std::function<void(const QList<WidgetConfiguration>&)> done) override {
        // Counted when asked, before the answer is delivered. The answer copies placed at this
        // moment, so a later change to placed shows only in the next request. It runs from the
        // event loop and is dropped if context is destroyed first.
        ++asked;
        QMetaObject::invokeMethod(
            context, [done, answer = placed] { done(answer); }, Qt::QueuedConnection);
    }

    QStringList reloads;
    QList<WidgetConfiguration> placed;
    int asked = 0;
};

const WidgetConfiguration kSmall{WidgetFeed::kWidgetKind, WidgetCenterBus::kFamilySmall};
const WidgetConfiguration kMedium{WidgetFeed::kWidgetKind, WidgetCenterBus::kFamilyMedium};
const QString kKind = WidgetFeed::kWidgetKind;

// A feed on a monitor with a scripted reading, a device watch, a recording host and a group
// container of its own, all on one fake clock.
class Feed : public ::testing::Test {
protected:
    Feed() {
        // Set before the feed exists, so that its snapshot lands in this test's own folder.
        qputenv("KESTRIN_GROUP_DIR", group.path().toUtf8());
        harness.build();
        DeviceWatch::Dependencies parts;
        parts.clock = &harness.clock;
        parts.listener = std::make_unique<AirPodsBroadcastListener>(radio, harness.scheduler, harness.clock);
        watch = std::make_unique<DeviceWatch>(defaults, std::move(parts));
        // The feed is handed plain pointers to the clock, the host and the watch. Members are
        // destroyed in reverse order of declaration, so the feed goes before all three.
        WidgetFeed::Dependencies feedParts{&harness.clock, &center, watch.get(), defaults, QString("42")};
        feed = std::make_unique<WidgetFeed>(feedParts);
    }
    ~Feed() override {
        qunsetenv("KESTRIN_GROUP_DIR");
        defaults.removePersistentDomain();
    }

    // Starts the feed with `placed` widgets and lets the first update and the answer arrive.
    void start(QList<WidgetConfiguration> placed) {
        // Must be set before the feed starts, because its first request copies the list.
        center.placed = std::move(placed);
        feed->start(harness.monitor.get());
        processQueuedEvents();
    }
    // The clock moves on and the battery reads `percent` (with what else the test set).
    void readAfter(double seconds, qint64 percent) {
        harness.scheduler.advance(seconds);
        // The other fields of next keep their values between calls, so a plugged state set once
        // also holds for later readings.
        harness.next->percent = percent;
        harness.monitor->refresh("test");
        processQueuedEvents();
    }
    std::optional<WidgetSnapshot> file() const { return WidgetSnapshotFile::read(); }
    Date now() const { return harness.clock.now(); }

    QTemporaryDir group;
    // A unique suite name keeps a build number stored by another test or run from suppressing the
    // full redraw at the start.
    Defaults defaults = Defaults::suite("test.widgetfeed." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MonitorHarness harness;
    FakeAdvertisements radio;
    RecordingCenter center;
    std::unique_ptr<DeviceWatch> watch;
    std::unique_ptr<WidgetFeed> feed;
};

TEST_F(Feed, TheFirstUpdateWritesAndRedrawsAndEachBuildRedrawsEveryWidgetOnce) {
    start({});
    ASSERT_TRUE(file());
    EXPECT_EQ(file()->mac->percent, 62);
    EXPECT_EQ(file()->mac->healthPercent, 91) << "nominal over design";
    // The full reload comes from the build, as 42 was not stored yet; the reload of the kind comes
    // from the first snapshot, which is a structure change.
    EXPECT_EQ(center.reloads, QStringList({"all", kKind})) << "redrawn even with no widget placed";
    EXPECT_EQ(defaults.text(WidgetFeed::kLastBuildKey), "42");
    EXPECT_FALSE(feed->widgetPlaced());

    RecordingCenter again;
    // A second feed on the same defaults has no last snapshot, so it still makes the structure
    // redraw, but it finds 42 stored and skips the full one.
    WidgetFeed sameBuild(WidgetFeed::Dependencies{&harness.clock, &again, watch.get(), defaults, QString("42")});
    sameBuild.start(harness.monitor.get());
    processQueuedEvents();
    EXPECT_EQ(again.reloads, QStringList({kKind})) << "the build was redrawn already";
}

TEST_F(Feed, LevelChangesRedrawAtMostEveryFiveMinutesWhileAWidgetIsPlaced) {
    start({kMedium});
    ASSERT_TRUE(feed->widgetPlaced());
    EXPECT_TRUE(watch->widgetNeedsDevices());
    // Drops the redraws made at the start, which is 0 s for the times below.
    center.reloads.clear();

    // 62 → 61 → 60: the first reading stays in its step; the next is a level change, redrawn after
    // the last redraw is five minutes old.
    readAfter(60, 61);
    EXPECT_EQ(file()->mac->percent, 62) << "not written: the same step";
    // At 100 s, 59 leaves the step 60 to 64. The file is updated, but the redraw waits because the
    // last one was less than 300 s ago.
    readAfter(40, 59);
    EXPECT_EQ(file()->mac->percent, 59) << "written at once";
    EXPECT_TRUE(feed->pendingReload());
    EXPECT_TRUE(center.reloads.isEmpty());
    harness.scheduler.advance(100);
    feed->tick(now());
    EXPECT_TRUE(center.reloads.isEmpty()) << "200 s after the last redraw";
    // This makes exactly 300 s, which is enough: tick releases the waiting redraw without a new
    // reading.
    harness.scheduler.advance(100);
    feed->tick(now());
    EXPECT_EQ(center.reloads, QStringList({kKind}));
    EXPECT_FALSE(feed->pendingReload());

    // Plugging in changes what the widget lays out: redrawn at once, seconds after the last one.
    harness.scheduler.advance(5);
    harness.next->isPluggedIn = true;
    readAfter(0, 59);
    EXPECT_EQ(center.reloads, QStringList({kKind, kKind}));
    EXPECT_TRUE(file()->mac->plugged);

    // The estimate alone counts for nothing: the file keeps its time.
    const Date written = file()->written;
    harness.next->timeToEmptyMinutes = 15;
    readAfter(30, 59);
    EXPECT_EQ(file()->written, written);
}

TEST_F(Feed, LevelChangesWithNoWidgetPlacedAreWrittenButNeverRedrawn) {
    start({{"another.kind", WidgetCenterBus::kFamilyMedium}});
    EXPECT_FALSE(feed->widgetPlaced());
    EXPECT_FALSE(watch->widgetNeedsDevices());
    center.reloads.clear();
    // After 400 s the five-minute limit has passed, so the missing redraw is due to the foreign
    // kind alone.
    readAfter(400, 50);
    EXPECT_EQ(file()->mac->percent, 50);
    EXPECT_TRUE(center.reloads.isEmpty());
    EXPECT_FALSE(feed->pendingReload());
}

TEST_F(Feed, AFailedWriteCountsAsWritten) {
    start({kMedium});
    center.reloads.clear();
    // From here on the feed has no container, so the write of 50 fails. The 400 s are past the
    // redraw limit, so the redraw is not held back.
    qputenv("KESTRIN_GROUP_DIR", "");
    readAfter(400, 50);
    EXPECT_EQ(feed->last()->mac->percent, 50) << "kept as written";
    EXPECT_EQ(center.reloads, QStringList({kKind})) << "redrawn as if written";

    // The same content once the container is back is no change: not tried again.
    qputenv("KESTRIN_GROUP_DIR", group.path().toUtf8());
    readAfter(30, 51);
    // 51 shares the step 50 to 54 with the 50 kept in memory, so nothing is written and the file
    // still holds the 62 from the start.
    EXPECT_EQ(file()->mac->percent, 62);
}

TEST_F(Feed, PlacedWidgetsAreAskedForAgainEveryHalfHour) {
    start({kSmall});
    EXPECT_TRUE(feed->widgetPlaced());
    EXPECT_FALSE(watch->widgetNeedsDevices()) << "a small widget lists no devices";
    EXPECT_EQ(center.asked, 1);

    center.placed = {kSmall, kMedium};
    // The interval runs from the request made at the start: no new one at 1799 s, one at 1800 s.
    // Its answer must be processed before the medium widget takes effect.
    harness.scheduler.advance(1799);
    feed->tick(now());
    processQueuedEvents();
    EXPECT_EQ(center.asked, 1);
    harness.scheduler.advance(1);
    feed->tick(now());
    processQueuedEvents();
    EXPECT_EQ(center.asked, 2);
    EXPECT_TRUE(watch->widgetNeedsDevices());

    // A failed request answers an empty list.
    feed->applyConfigurations({});
    EXPECT_FALSE(feed->widgetPlaced());
    EXPECT_FALSE(watch->widgetNeedsDevices());
}

}  // namespace
