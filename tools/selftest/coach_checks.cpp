/*
 * Runs the battery insights on real and made-up data. The live reading goes through the coach,
 * benchmark, forecast and charger card, where the checks ask for little more than a usable result,
 * since the machine's state is not known in advance. Made-up snapshots then test exact outcomes:
 * the wattage in the card's title and a single heat event kept in a temporary file.
 */
#include "battery/battery_reader.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/store_file.h"
#include "insights/charging_coach.h"
#include "insights/health_forecast.h"
#include "platform/localization.h"
#include "tools/selftest/health_histories.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"


#include <algorithm>

namespace SelfTest {

namespace {

constexpr qint64 kHabitualDailyMax = 95;
constexpr qint64 kLowestExpected = 50;
constexpr qint64 kHighestExpected = 100;
constexpr qint64 kFixtureAdapterWatts = 96;
constexpr qint64 kFixtureMinutesToFull = 60;
constexpr double kHotC = 40.0;
constexpr double kCoolC = 25.0;

// Sets all the charger fields itself, so the card can be checked even on a machine that runs on
// battery.
BatterySnapshot chargerFixture() {
    BatterySnapshot snapshot = fixtureSnapshot();
    snapshot.isPluggedIn = true;
    snapshot.isCharging = true;
    snapshot.adapter = PowerAdapterInfo{kFixtureAdapterWatts, QString("USB-C Power Adapter"), std::nullopt};
    snapshot.timeToFullMinutes = kFixtureMinutesToFull;
    return snapshot;
}

void coachChecks(const std::optional<BatterySnapshot>& reading) {
    const QList<CoachTip> tips = coachTips(reading);
    check("charging coach produces tips", !tips.isEmpty(), QString("%1 tip(s)").arg(tips.size()));
    // The habit check runs only if the reading has a daily maximum of at least 95; otherwise it is
    // left out. The expected title is built with the same localized text and value, so it does not
    // depend on the interface language.
    if (reading && reading->dailyMaxSoc && *reading->dailyMaxSoc >= kHabitualDailyMax) {
        const QString expected = localized("You charge to ~%lld%% daily", {*reading->dailyMaxSoc});
        const bool flagged =
            std::any_of(tips.begin(), tips.end(), [&](const CoachTip& tip) { return tip.title == expected; });
        check("coach flags daily-100% habit", flagged, QString("DailyMaxSoc=%1").arg(*reading->dailyMaxSoc));
    }
}

void benchmarkChecks(const std::optional<BatterySnapshot>& reading) {
    const auto benchmark = cohortBenchmark(reading);
    // Without a benchmark one failure is reported and the rest is skipped, because the lines below
    // read through it.
    if (!benchmark) {
        check("benchmark computes", false);
        return;
    }
    check("benchmark expected in 50...100",
          benchmark->expectedHealth >= kLowestExpected && benchmark->expectedHealth <= kHighestExpected,
          QString("%1%").arg(benchmark->expectedHealth));
    check("benchmark has verdict", !benchmark->verdict.isEmpty(), benchmark->verdict);
}

void heatLogChecks() {
    const QString path = temporaryFile("heat", ".json");
    {
        // The inner block ends the log's life before its file is removed. One hot and one cool
        // snapshot must leave a single event, whose peak stays at 40 or more although the last
        // reading was 25.
        HeatEventLog log(path);
        BatterySnapshot hot = fixtureSnapshot();
        hot.temperatureC = kHotC;
        BatterySnapshot cool = fixtureSnapshot();
        cool.temperatureC = kCoolC;
        log.ingest(hot);
        log.ingest(cool);
        const auto& events = log.events();
        check("heat log records an event", events.size() == 1, QString("count = %1").arg(events.size()));
        // The emptiness test comes before first(), which must not be called on an empty list.
        const double peak = events.isEmpty() ? 0.0 : events.first().peakTempC;
        check("heat event captured peak", !events.isEmpty() && peak >= kHotC,
              SelfTestText::shortest(peak) + QString::fromUtf8("°C"));
    }
    removeTemporaryFile(path);
}

}  // namespace

// A history that cannot be read or decoded gives an empty list, not an error. Samples come back
// oldest first, and those with equal dates keep their stored order.
QList<HealthSample> userHistoryReadOnly() {
    // The user's own history, wherever this run's stores record.
    const QString path = StoreFile::userFolder() + "/history.json";
    const StoreFile::ReadResult file = StoreFile::read(path);
    if (file.status != StoreFile::ReadResult::Status::Read) return {};
    QList<HealthSample> samples = HistoryStore::decode(file.bytes).value_or(QList<HealthSample>{});
    std::stable_sort(samples.begin(), samples.end(),
                     [](const HealthSample& a, const HealthSample& b) { return a.date < b.date; });
    return samples;
}

// The insights of the Insights tab on this machine's reading and the user's own history, the
// charger card on a made-up 96 W adapter, and one hot episode through a scratch heat log.
void testCoachAndHeatLog() {
    const std::optional<BatterySnapshot> reading = BatteryReader::read();
    coachChecks(reading);
    benchmarkChecks(reading);

    const HealthForecast forecast = healthForecast(userHistoryReadOnly(), reading, Date::now());
    check("forecast has headline", !forecast.headline.isEmpty(), forecast.headline);

    const ChargingSpeed card = chargingSpeed(reading);
    check("adapter advisor runs", !card.title.isEmpty(), card.title);
    const ChargingSpeed fixtureCard = chargingSpeed(chargerFixture());
    check("adapter advisor classifies wattage", fixtureCard.connected && fixtureCard.title.contains("96"),
          fixtureCard.title);

    heatLogChecks();
}

}  // namespace SelfTest
