/*
 * Checks the battery timeline on small fixtures: when a sample is due, how energy is split among
 * apps, the summary of a window, the card's line runs, the line format, recording to a file and
 * the CSV text. Fixture times are offsets from one fixed moment, so the expected sums can be
 * worked out by hand; only the recording check uses the clock and a file. The checks share nothing
 * but constants and fixture builders, so their order doesn't matter.
 */
#include "battery/timeline_store.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/data_export.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <cmath>
#include <memory>

namespace SelfTest {

namespace {

const Date kT0 = Date::fromUnixSeconds(1800000000.0);
constexpr double kDefaultWatts = -8.0;

ChargeSample fixtureSample(double offset, qint64 percent, bool plugged = false, bool charging = false,
                           double watts = kDefaultWatts, std::optional<QList<AppDrain>> apps = std::nullopt) {
    return {kT0.addingSeconds(offset), percent, plugged, charging, watts, apps};
}

QStringList names(const QList<AppDrain>& drains) {
    QStringList list;
    for (const AppDrain& drain : drains) list.append(drain.name);
    return list;
}

QString describe(const QList<AppDrain>& drains) {
    QStringList items;
    for (const AppDrain& drain : drains) {
        items.append(
            QString("AppDrain(name: \"%1\", wh: %2)").arg(drain.name, SelfTestText::shortest(drain.wh)));
    }
    return SelfTestText::list(items);
}

void checkSamplingRule() {
    const ChargeSample previous = fixtureSample(0, 50);
    const auto due = [&](double offset, qint64 percent, bool plugged) {
        return TimelineStore::isDue(previous, kT0.addingSeconds(offset), percent, plugged);
    };
    check("timeline: first sample always records", TimelineStore::isDue(std::nullopt, kT0, 50, false));
    check("timeline: not again within 5 minutes at the same level", !due(200, 50, false));
    check("timeline: every 5 minutes", due(300, 50, false));
    check("timeline: at once on plug change", due(5, 50, true));
    // At 61 s a fall to 48 % is a step of 2 and due, while 49 % is a step of 1 and not; at 30 s
    // even a fall of 5 points has to wait.
    check("timeline: on a 2% step after a minute, not a 1% step",
          due(61, 48, false) && !due(61, 49, false) && !due(30, 45, false));
}

void checkEnergyAttribution() {
    const Date old = kT0.addingSeconds(-9000);
    const QList<TimelineStore::Counter> counters = {
        {1, "Chrome", 2.5, old},       {2, "Chrome", 0.4, old},
        {3, "Xcode", 1.2, old},        {4, "New", 0.3, kT0.addingSeconds(60)},
        {5, "OldUnsampled", 9.0, old}, {6, "Idle", 0.105, old},
    };
    // A process counts with its energy now less its earlier value: Chrome gives 2.5 - 2.0 plus 0.4
    // - 0.3, so 0.6. Process 4 has no earlier value but is dated after kT0, so its whole 0.3
    // counts; process 5 has none either and is older, so it is left out. Xcode's 1.2 - 1.19 is
    // 0.01 and stays; Idle's 0.105 - 0.1 is 0.005 and goes.
    const QHash<qint32, double> previous = {{1, 2.0}, {2, 0.3}, {3, 1.19}, {6, 0.1}};
    const QList<AppDrain> drain = TimelineStore::appDrain(previous, kT0, counters);
    const QStringList drainNames = names(drain);
    // The names are compared first, so first() is not reached with an empty list.
    check("timeline: per-app energy since the last sample, summed by name, top 3",
          drainNames == QStringList{"Chrome", "New", "Xcode"} && std::fabs(drain.first().wh - 0.6) < 0.001,
          describe(drain));
    check("timeline: an app never sampled before isn't blamed for its whole lifetime",
          !drainNames.contains("OldUnsampled"));
    check("timeline: under 0.01 Wh is left out", !drainNames.contains("Idle"));
}

// Falls from 80 % to 60 % over 3000 s, then has no sample for 7200 s and resumes at 55 %, then is
// plugged in and rises. The sums expected by the summary and run checks depend on these numbers.
QList<ChargeSample> windowFixture() {
    return {
        fixtureSample(0, 80),
        fixtureSample(600, 76, false, false, kDefaultWatts, QList<AppDrain>{{"Chrome", 1.0}}),
        fixtureSample(1200, 70, false, false, kDefaultWatts,
                      QList<AppDrain>{{"Chrome", 1.5}, {"Xcode", 0.5}}),
        fixtureSample(1800, 66),
        fixtureSample(2400, 62),
        fixtureSample(3000, 60, false, false, kDefaultWatts, QList<AppDrain>{{"Xcode", 0.4}}),
        fixtureSample(10200, 55),
        fixtureSample(10500, 56, true, true, 30.0),
        fixtureSample(10800, 60, true, true, 30.0),
    };
}

void checkSummary() {
    constexpr double kRateFloorSeconds = 900.0;
    // 80 - 60 gives 20 % over 3000 s. The gap's 5 points and 7200 s stay out, and so does the
    // stretch from 10200 s to 10500 s, which ends plugged in.
    const TimelineSummary main = TimelineStore::summary(windowFixture());
    check("timeline: used on battery counts awake drops only (not the sleep gap)",
          main.usedPercent == 20 && main.onBatterySeconds == 3000.0,
          QString("%1% %2s").arg(main.usedPercent).arg(SelfTestText::shortest(main.onBatterySeconds)));
    check("timeline: sleep gap found with its before/after levels",
          main.gaps.size() == 1 && main.gaps.first().before == 60 && main.gaps.first().after == 55);
    // Chrome has 1.0 + 1.5 = 2.5 and Xcode 0.5 + 0.4 = 0.9, hence the order.
    check("timeline: top apps summed across the window",
          names(main.topApps) == QStringList{"Chrome", "Xcode"} &&
              std::fabs(main.topApps.first().wh - 2.5) < 0.001);

    const TimelineSummary shortA = TimelineStore::summary({fixtureSample(0, 50), fixtureSample(300, 49)});
    // 20 % in 3000 s is 24 % an hour. The rate and its floor of 900 s are worked out in this check
    // from the summary's fields; the short window has at most 300 s and stays under the floor.
    const double rate = main.usedPercent / (main.onBatterySeconds / 3600.0);
    check("timeline: %/h only once there's 15 min on battery",
          main.onBatterySeconds >= kRateFloorSeconds && std::fabs(rate - 24.0) < 0.01 &&
              shortA.onBatterySeconds < kRateFloorSeconds);

    const TimelineSummary shortB = TimelineStore::summary({fixtureSample(0, 50), fixtureSample(600, 49)});
    check("timeline: steepest hour needs at least 3 points",
          main.steepest && main.steepest->drop >= 3 && !shortB.steepest);
}

void checkRunsAndTopApp() {
    QStringList sizes;
    for (const QList<ChargeSample>& run : BatteryTimelineCard::runs(windowFixture())) {
        sizes.append(QString::number(run.size()));
    }
    // Six samples lie before the gap and three after it; plugging in at 10500 s starts no new run.
    check("timeline: line breaks across the sleep gap", sizes == QStringList{"6", "3"},
          SelfTestText::list(sizes));
    const auto top = TimelineStore::topApp(kT0.addingSeconds(900), windowFixture(), 1800);
    check("timeline: top app near a moment", top && top->name == "Chrome");
}

void checkDecoding() {
    const QByteArray later = TimelineStore::encodeLine(fixtureSample(300, 79)).value_or(QByteArray());
    const QByteArray earlier = TimelineStore::encodeLine(fixtureSample(0, 80)).value_or(QByteArray());
    // The later sample is put first, so file order alone would give 79, 80. The damaged line sits
    // between the good ones, so decoding has to go on past it.
    const QList<ChargeSample> decoded = TimelineStore::decodeLines(later + "\n{broken\n" + earlier + "\n");
    QStringList percents;
    for (const ChargeSample& sample : decoded) percents.append(QString::number(sample.pct));
    check("timeline: decode skips a damaged line and sorts by time", percents == QStringList{"80", "79"},
          SelfTestText::list(percents));
}

BatterySnapshot relaunchReading() {
    BatterySnapshot reading;
    reading.percent = 70;
    reading.designCapacitymAh = 8579;
    reading.currentMaxCapacitymAh = 8579;
    reading.currentChargemAh = 5000;
    reading.cycleCount = 100;
    return reading;
}

void checkRecordingAndRelaunch() {
    const QString file = temporaryFile("timeline", ".jsonl");
    qsizetype firstCount = 0;
    qsizetype reloadedCount = 0;
    bool lastPlugged = false;
    {
        TimelineStore first(file);
        const BatterySnapshot reading = relaunchReading();
        // Of the three calls two are kept: the second comes 10 s on with nothing changed and is
        // dropped, while the third, only 20 s on, reports a plug change.
        first.record(reading, Date::now());
        first.record(reading, Date::now().addingSeconds(10));
        BatterySnapshot plugged = reading;
        plugged.isPluggedIn = true;
        plugged.isCharging = true;
        first.record(plugged, Date::now().addingSeconds(20));
        firstCount = first.samples().size();

        // Opens the file while the first store still lives, so the samples must already be written
        // and can't wait for its destructor.
        TimelineStore reloaded(file);
        reloadedCount = reloaded.samples().size();
        lastPlugged = !reloaded.samples().isEmpty() && reloaded.samples().last().plugged;
    }
    check("timeline: records due samples only and survives a relaunch",
          firstCount == 2 && reloadedCount == 2 && lastPlugged,
          QString("%1/%2").arg(firstCount).arg(reloadedCount));
    removeTemporaryFile(file);
}

void checkCsvExport() {
    const QList<AppDrain> apps{{"Foo, Inc. \"Pro\"", 0.25}};
    const QString csv = DataExport::timelineCSV({fixtureSample(0, 80, false, false, kDefaultWatts, apps)});
    // The name holds a comma and quotes, so its field is quoted and each inner quote doubled. The
    // match begins after the time, whose text isn't checked here.
    check("timeline: CSV header + quoted app names",
          csv.startsWith("time,percent,plugged_in,charging,watts,top_app,top_app_wh\n") &&
              csv.contains(",80,false,false,-8.0,\"Foo, Inc. \"\"Pro\"\"\",0.250"),
          // The report is one line per check, so the text's line feeds are shown escaped.
          QString(csv).replace('\n', "\\n"));
}

}  // namespace

void testTimelineStore() {
    checkSamplingRule();
    checkEnergyAttribution();
    checkSummary();
    checkRunsAndTopApp();
    checkDecoding();
    checkRecordingAndRelaunch();
    checkCsvExport();
}

}  // namespace SelfTest
