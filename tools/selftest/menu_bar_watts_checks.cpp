#include "battery/battery_monitor.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/timeline_store.h"
#include "platform/manual_scheduler.h"
#include "settings/menu_bar_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <memory>

namespace SelfTest {

namespace {

constexpr double kWantedMenuTickSeconds = 2.0;

// The period of the menu bar's live tick as a monitor really schedules it: a private monitor on a
// scheduler that runs nothing, with its records in scratch files that are removed afterwards.
std::optional<double> menuTickPeriodSeconds() {
    ManualClock clock;
    ManualUptime uptime;
    ManualScheduler scheduler(clock, uptime);
    const QStringList files = {temporaryFile("history", ".json"), temporaryFile("heat", ".json"),
                               temporaryFile("timeline", ".jsonl")};
    std::optional<double> period;
    {
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [] { return fixtureSnapshot(); };
        dependencies.clock = &clock;
        dependencies.uptime = &uptime;
        dependencies.scheduler = &scheduler;
        dependencies.hasBattery = true;
        dependencies.store = std::make_unique<HistoryStore>(files[0]);
        dependencies.heatLog = std::make_unique<HeatEventLog>(files[1]);
        dependencies.timeline = std::make_unique<TimelineStore>(files[2]);
        BatteryMonitor monitor(std::move(dependencies));
        monitor.setMenuLive(true);
        period = monitor.menuLiveIntervalSeconds();
        monitor.stop();
    }
    for (const QString& file : files) removeTemporaryFile(file);
    return period;
}

}  // namespace

// The opt-in fast watts of the menu bar: off on a fresh install, wanted only when on and power is
// shown, kept across settings objects, and ticking every two seconds.
void testMenuBarWatts() {
    Defaults suite = openUniqueSuite("selftest.fastwatts.");
    {
        MenuBarSettings first(suite);
        check("menu watts: off by default", !first.fastWatts() && !first.wantsFastWatts());
        first.setFastWatts(true);
        first.setMetrics({MenuBarSettings::Metric::Percentage});
        first.saveMetrics();
        check("menu watts: no tick when watts aren't in the menu bar", !first.wantsFastWatts());
        first.setMetrics({MenuBarSettings::Metric::Percentage, MenuBarSettings::Metric::Power});
        first.saveMetrics();
        check("menu watts: tick when opted in and watts are shown", first.wantsFastWatts());

        MenuBarSettings second(suite);
        check("menu watts: the choice persists", second.fastWatts());
        check("menu watts: every 2 seconds", menuTickPeriodSeconds() == kWantedMenuTickSeconds);
    }
    suite.removePersistentDomain();
}

}  // namespace SelfTest
