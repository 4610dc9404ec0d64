// The panel's History page on the simulated laptop, its stores filled by a monitor's own readings
// while the fixture's battery drains, sleeps and charges on a clock the test moves.
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "battery/battery_reader.h"
#include "panel/popover_view.h"
#include "panel/tab_page.h"
#include "platform/manual_scheduler.h"
#include "platform/platform.h"
#include "platform/sim/sim_backends.h"
#include "platform/uptime.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/history_view.h"
#include "tabs/view_render_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

// 2027-01-15 08:00:00 UTC.
const Date kT0 = Date::fromUnixSeconds(1'800'000'000);

// A copy of the simulated laptop whose battery the test moves.
class DrainingLaptop {
public:
    // The laptop works on its own temporary copy, because set() rewrites a file and the shared
    // fixture must stay as it is. Only files directly in the fixture folder are copied, not
    // subfolders, and the copying comes before the backends are made on that folder.
    DrainingLaptop() {
        const QDir fixture(testpaths::sourceDir() + "/tests/fixtures/platform/macbook");
        for (const QString& file : fixture.entryList(QDir::Files))
            QFile::copy(fixture.filePath(file), folder.filePath(file));
        registry = SimBackends::batteryRegistry(folder.path());
        powerSources = SimBackends::powerSources(folder.path());
        lowPowerMode = SimBackends::lowPowerMode(folder.path());
        smc = SimBackends::smcClient(folder.path());
    }

    // The power-source list at `percent`, on battery or charging.
    bool set(qint64 percent, bool charging) {
        QFile file(folder.filePath("powersources.json"));
        if (!file.open(QIODevice::ReadOnly)) return false;
        QJsonObject list = QJsonDocument::fromJson(file.readAll()).object();
        // Qt's JSON arrays and objects are values: the battery taken out here is a copy, so it has
        // to be put back into the array, and the array into the list, before anything is written.
        QJsonArray sources = list.value("sources").toArray();
        QJsonObject battery = sources.at(0).toObject();
        battery.insert("Current Capacity", percent);
        battery.insert("Power Source State", charging ? "AC Power" : "Battery Power");
        battery.insert("Is Charging", charging);
        sources.replace(0, battery);
        list.insert("sources", sources);
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
        // leaves the previous list whole and gives false.
        QSaveFile edit(file.fileName());
        return edit.open(QIODevice::WriteOnly) && edit.write(QJsonDocument(list).toJson()) > 0 &&
               edit.commit();
    }

    std::optional<BatterySnapshot> read(Date now) {
        const BatteryReader::Backends backends{*registry, *powerSources, *lowPowerMode, *smc};
        return BatteryReader::read(backends, gate, now);
    }

    // Declared first, so it is destroyed last: the folder outlives the backends opened on it.
    QTemporaryDir folder;
    std::unique_ptr<BatteryRegistry> registry;
    std::unique_ptr<PowerSources> powerSources;
    std::unique_ptr<LowPowerMode> lowPowerMode;
    std::unique_ptr<SmcClient> smc;
    // One gate serves all the readings of this laptop; read() does not start with a fresh one.
    BatteryReader::GateState gate;
};

TEST(HistoryPageOnTheSimulatedLaptop, ADrainRecordedByTheMonitorsOwnReadings) {
    ScopedLocale english(kEnglish);
    // Fixed along with the language, so that the approved picture does not depend on the machine's
    // settings.
    ScopedTimeZone utc("UTC");
    DrainingLaptop laptop;
    QTemporaryDir stores;
    // The readings below end at kT0.
    ManualClock clock(kT0.addingSeconds(-(36 * 300 + 5400 + 12 * 300 + 8 * 300)));
    ManualUptime uptime(1000);
    ManualScheduler scheduler(clock, uptime);

    BatteryMonitor::Dependencies dependencies;
    // The lambda holds references to the laptop and the clock, so both are declared before the
    // monitor and outlive it. It asks for the time at each call, which stamps a reading with the
    // moment the test has reached.
    dependencies.read = [&] { return laptop.read(clock.now()); };
    dependencies.clock = &clock;
    dependencies.uptime = &uptime;
    dependencies.scheduler = &scheduler;
    dependencies.hasBattery = true;
    dependencies.store =
        std::make_unique<HistoryStore>(stores.filePath("history.json"), QTimeZone::utc(), clock);
    dependencies.heatLog = std::make_unique<HeatEventLog>(
        stores.filePath("heatlog.json"), [] { return std::optional<QString>(); }, clock);
    dependencies.timeline =
        std::make_unique<TimelineStore>(stores.filePath("timeline.jsonl"), clock, Platform::runningApps());
    // Set before the monitor exists, since its first sample, at 88 %, comes before any call of
    // reading().
    ASSERT_TRUE(laptop.set(88, false));
    BatteryMonitor monitor(std::move(dependencies));

    // Three hours on battery, a sleep of an hour and a half, an hour's drain, then the charger.
    qint64 percent = 88;
    // The clock moves first, so the new charge is read at the new time. A failed ASSERT leaves
    // only this lambda: that refresh is skipped, but the test goes on.
    const auto reading = [&](double afterSeconds, qint64 nextPercent, bool charging) {
        clock.advance(afterSeconds);
        percent = nextPercent;
        ASSERT_TRUE(laptop.set(percent, charging));
        monitor.refresh("test");
    };
    // Each three steps lose 2 + 1 + 1 = 4 %, so 36 steps take 48 %: from 88 down to 40.
    for (int step = 0; step < 36; ++step) reading(300, percent - (step % 3 == 0 ? 2 : 1), false);
    // The sleep is one step of 5400 s with no reading inside it, ending at 37 %.
    reading(5400, percent - 3, false);
    // Down by 24 to 13 %, then up by 32 to 45 % on the charger.
    for (int step = 0; step < 12; ++step) reading(300, percent - 2, false);
    for (int step = 0; step < 8; ++step) reading(300, percent + 4, true);
    ASSERT_EQ(clock.now(), kT0);

    const QList<ChargeSample>& samples = monitor.timeline().samples();
    // The monitor's first sample and 36 + 1 + 12 + 8 = 57 readings.
    EXPECT_EQ(samples.size(), 58);
    EXPECT_EQ(samples.first().pct, 88);
    EXPECT_EQ(samples.last().pct, percent);
    EXPECT_TRUE(samples.last().plugged);
    // The readings run from 01:50 to 08:00 UTC, within one day, and leave a single sample in this
    // store.
    ASSERT_EQ(monitor.store().samples().size(), 1);

    PopoverView::Services services;
    services.monitor = &monitor;
    std::unique_ptr<TabPage> page(PopoverView::tabContent(PopoverView::Tab::History, services));
    auto* view = page->findChild<HistoryView*>();
    ASSERT_NE(view, nullptr);
    // The samples end at kT0, so the view gets the test's clock before its content is looked at.
    view->setClock(clock);
    const BatteryTimelineCard::Content& content = view->timelineCard()->content();
    EXPECT_EQ(content.window.size(), 58);
    ASSERT_EQ(content.summary.gaps.size(), 1);
    // Only the sleep counts as a gap, from 04:50 to 06:20; the steps of 300 s do not.
    EXPECT_EQ(content.summary.gaps.first().end.secondsSince(content.summary.gaps.first().start), 5400);

    // A new reading redraws the page.
    reading(300, percent + 4, true);
    EXPECT_EQ(view->timelineCard()->content().window.size(), 59);

    // Drawn after the extra reading, so the approved picture holds 59 samples and ends at 49 %.
    expectMatchesApproved(renderView(*page, 368, Appearance::Dark), "panel/history-sim");
}

}  // namespace
