/*
 * Tests the history tab from its arithmetic up to its pixels. The first tests feed hand-made
 * samples to static functions for chart ranges, layouts, line thinning and texts. The later ones
 * build a monitor on a harness whose clock stands at kHistoryStart, fill its timeline and health
 * stores, and read the view, its cards or its picture. Those that draw also hand the view that
 * clock and fix the language and time zone, since the labels depend on both. Live changes are
 * judged against a view or layout made afresh from the same data, so a kept picture or height that
 * has gone stale shows up as a difference.
 */
#include "tabs/history_view.h"

#include "approved_image.h"
#include "battery/monitor_test_support.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/health_history_section.h"
#include "tabs/view_render_support.h"
#include "test_support.h"

#include <QImage>
#include <QPainter>
#include <QUuid>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// 2027-01-15 08:00:00 UTC.
const Date kHistoryStart = Date::fromUnixSeconds(1'800'000'000);
constexpr double kDay = 86400;

// The last figure is derived from the health, 50 for each percent: 87 gives 4350 and 100 gives
// 5000.
HealthSample day(double daysAgo, qint64 health, qint64 cycles) {
    return {kHistoryStart.addingSeconds(-daysAgo * kDay), health, cycles, health * 50};
}

// Oldest first, one day apart, with the last value on kHistoryStart: {87, 85} puts 87 a day
// earlier and 85 on the day itself.
QList<HealthSample> healths(const QList<qint64>& values) {
    QList<HealthSample> samples;
    for (qsizetype i = 0; i < values.size(); ++i)
        samples.append(day(static_cast<double>(values.size() - 1 - i), values[i], 40));
    return samples;
}

TEST(HistoryView, CapacityDomain) {
    using Domain = HistoryView::CapacityDomain;
    struct Case {
        const char* name;
        QList<qint64> healths;
        Domain domain;
    };
    // The rows follow the lowest value less 5 and the highest plus 5, held between 0 and 105. So
    // 85 and 87 give 80 to 92, 103 would reach 108 but stops at 105, and 4 would reach -1 but
    // stops at 0. Without samples there is nothing to derive from, and a fixed 75 to 105 stands
    // in.
    const Case cases[] = {
        {"87 and 85", {87, 85}, {80, 92}},
        {"all at 100", {100, 100, 100}, {95, 105}},
        {"103 stops at 105", {98, 103}, {93, 105}},
        {"a lowest of 4", {4, 6}, {0, 11}},
        {"a lone 3: at least 5 above the floor", {3}, {0, 8}},
        {"none", {}, {75, 105}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryView::capacityDomain(healths(c.healths)), c.domain) << c.name;
    // Here the highest plus 5 is -15, below the floor of 0, so without a minimum of its own for
    // the top the range would be upside down.
    EXPECT_GE(HistoryView::capacityDomain(healths({-20})).upper, 5) << "the floor is 0, the top at least 5";
}

TEST(HistoryView, TrackedRowAndTheFirstDay) {
    ScopedLocale english(kEnglish);
    using Cells = QList<HistoryDrawing::StatCell>;
    // Oldest first, because the arrows in the tracked row run from the first sample to the last.
    const QList<HealthSample> two{day(1, 87, 40), day(0, 85, 52)};
    EXPECT_EQ(HistoryView::trackedCells(two),
              (Cells{{"Tracked", "2 days"}, {"Measured", "87% → 85%"}, {"Cycles", "40 → 52"}}));
    EXPECT_EQ(HistoryView::firstDayCells({day(0, 98, 12)}),
              (Cells{{"Measured today", "98%"}, {"Cycles", "12"}}));
    // No sample means no cells at all, not cells with dashes as in the lifetime rows.
    EXPECT_TRUE(HistoryView::firstDayCells({}).isEmpty());
}

TEST(HistoryView, SectionLayoutByHistoryLength) {
    struct Case {
        const char* name;
        QList<HealthSample> samples;
        bool chart;
        bool divider;
    };
    const Case cases[] = {
        {"no day: the note alone", {}, false, false},
        {"one day: the note, a divider and its figures", {day(0, 98, 12)}, false, true},
        {"two days: the chart and the tracked row", {day(1, 87, 40), day(0, 85, 52)}, true, false},
    };
    // The chart and the divider are tested through their rectangles: a part that isn't shown must
    // have an empty one, so nothing is drawn or given room for it. The cells number three in the
    // tracked row, two on the first day and none for an empty history.
    for (const Case& c : cases) {
        const HealthHistorySection::Layout layout = HealthHistorySection::layOut(368, c.samples);
        EXPECT_EQ(layout.showsChart, c.chart) << c.name;
        EXPECT_EQ(!layout.chart.isEmpty(), c.chart) << c.name;
        EXPECT_EQ(!layout.divider.isEmpty(), c.divider) << c.name;
        EXPECT_EQ(layout.cellLefts.size(), c.chart ? 3 : (c.divider ? 2 : 0)) << c.name;
        if (c.chart) {
            EXPECT_DOUBLE_EQ(layout.chart.height(), 120) << c.name;
        }
    }
    // Marks are multiples of a step that lie inside the range, not counted from its lower end.
    // With a step of 5, 80 to 92 ends at 90; with a step of 2, 95 to 105 starts at 96 and ends at
    // 104.
    EXPECT_EQ(HealthHistorySection::healthMarks(80, 92), (QList<qint64>{80, 85, 90}));
    EXPECT_EQ(HealthHistorySection::healthMarks(95, 105), (QList<qint64>{96, 98, 100, 102, 104}));
    EXPECT_EQ(HealthHistorySection::healthMarks(0, 5), (QList<qint64>{0, 2, 4}));
}

// A long history crowds many points into one pixel column: the line keeps the column's top and
// bottom in their order, and the run's first and last point, so it covers the same pixels.
TEST(HistoryView, ChartLinesKeepEachPixelColumnsTopAndBottom) {
    struct Case {
        const char* name;
        // A point's column is its x times this, rounded down, so thinning follows the pixels of
        // the screen rather than the view's units.
        double pixelsPerPoint;
        QList<QPointF> points;
        QList<QPointF> kept;
    };
    // In the crowded column the y values are 6, 2, 9, 4 and 5, so only the points at 2 and 9 stay,
    // in the order they came. At two pixels a point, x 0.3 falls in column 0 and 0.6 in column 1;
    // at one pixel a point all five would share a column and the points at 0.3 and 0.8 would go.
    // The step back in time splits column 1 into two visits, each thinned by itself, as merging
    // them would reorder the line.
    const Case cases[] = {
        {"one point a column stays whole", 1, {{0.5, 3}, {1.5, 1}, {2.5, 4}}, {{0.5, 3}, {1.5, 1}, {2.5, 4}}},
        {"two in a column both stay", 1, {{0.2, 3}, {0.7, 1}, {1.5, 2}}, {{0.2, 3}, {0.7, 1}, {1.5, 2}}},
        {"a crowded column keeps its top and bottom in order", 1,
         {{0.5, 5}, {1.1, 6}, {1.3, 2}, {1.5, 9}, {1.7, 4}, {1.9, 5}, {2.5, 5}},
         {{0.5, 5}, {1.3, 2}, {1.5, 9}, {2.5, 5}}},
        {"the bottom before the top", 1, {{1.1, 6}, {1.3, 9}, {1.5, 2}, {1.7, 4}, {2.5, 5}},
         {{1.1, 6}, {1.3, 9}, {1.5, 2}, {2.5, 5}}},
        {"the first and the last point stay", 1, {{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.4, 4}, {0.5, 5}},
         {{0.1, 5}, {0.2, 1}, {0.3, 9}, {0.5, 5}}},
        {"a flat column keeps one point", 1, {{0.5, 5}, {1.1, 3}, {1.4, 3}, {1.6, 3}, {2.5, 5}},
         {{0.5, 5}, {1.1, 3}, {2.5, 5}}},
        {"columns are the device's pixels", 2, {{0.1, 1}, {0.3, 5}, {0.6, 9}, {0.8, 2}, {0.9, 4}},
         {{0.1, 1}, {0.3, 5}, {0.6, 9}, {0.8, 2}, {0.9, 4}}},
        {"a step back in time starts another column", 1,
         {{1.1, 1}, {1.2, 2}, {1.3, 3}, {0.5, 7}, {1.4, 4}, {1.5, 5}, {1.6, 6}, {2.5, 0}},
         {{1.1, 1}, {1.3, 3}, {0.5, 7}, {1.4, 4}, {1.6, 6}, {2.5, 0}}},
        {"no points", 1, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryDrawing::pointsPerPixelColumn(c.points, c.pixelsPerPoint), c.kept) << c.name;
    }
}

// A tall fill made in runs of rows shows the pixels of one fill, wherever it falls.
TEST(HistoryDrawing, AFillInRunsIsOneFill) {
    // See-through on purpose: runs that overlapped would blend twice and come out lighter, and a
    // gap between them would show the background.
    const QColor grid(255, 255, 255, 38);
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        // Tall, wide and small rectangles, most of them off whole pixels, so that together with
        // the uneven scales the soft edges fall at many different fractions.
        for (const QRectF& line : {QRectF(100, 20, 1, 116), QRectF(100.37, 20.3, 1, 115.2), QRectF(7.8, 3.55, 1, 60.9),
                                   QRectF(10.5, 30.25, 300.5, 1), QRectF(50.2, 0.9, 2.3, 11.1)}) {
            // Both pictures share the background, scale and offset, which leaves the way of
            // filling as their one difference.
            const auto filled = [&](bool inRuns) {
                QImage image(QSize(420, 420), QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(40, 40, 40));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                painter.translate(0.3, 0.6);  // where a view lies off its window's pixels
                if (inRuns)
                    HistoryDrawing::fillInRuns(painter, line, grid);
                else
                    painter.fillRect(line, grid);
                return image;
            };
            // The pictures must be equal to the pixel, with no tolerance, since a seam between
            // runs may differ by very little.
            EXPECT_TRUE(filled(true) == filled(false)) << scale << " " << line.x() << "," << line.y();
        }
    }
}

TEST(HistoryView, TemperatureRangeText) {
    ScopedLocale english(kEnglish);
    struct Case {
        const char* name;
        std::optional<double> lowest, highest, average;
        bool fahrenheit;
        QString text;
    };
    // The average is optional and just drops its bracket, but a range needs both ends: with either
    // missing the text is a dash, even when an average is known. In Fahrenheit the average of 27.5
    // becomes 27.5 × 1.8 + 32 = 81.5.
    const Case cases[] = {
        {"Celsius", 20, 35, 27.5, false, "20–35\u00a0°C (avg 27.5\u00a0°C)"},
        {"Fahrenheit", 20, 35, 27.5, true, "68–95\u00a0°F (avg 81.5\u00a0°F)"},
        {"no average", 6, 44, std::nullopt, false, "6–44\u00a0°C"},
        {"lowest only", 20, std::nullopt, 27.5, false, "—"},
        {"highest only", std::nullopt, 35, std::nullopt, true, "—"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryView::temperatureRangeText(c.lowest, c.highest, c.average, c.fahrenheit), c.text)
            << c.name;
}

TEST(HistoryView, LifetimeRows) {
    ScopedLocale english(kEnglish);
    using Cells = QList<HistoryDrawing::StatCell>;
    // Chosen to show rounding and units: 5.94 A reads 5.9, -7.46 A reads -7.5 with its sign kept,
    // and 5820 hours are 242 days (5808 hours) and 12 hours.
    LifetimeStats full;
    full.minTempC = 20;
    full.maxTempC = 35;
    full.avgTempC = 27.5;
    full.minVoltageV = 10.12;
    full.maxVoltageV = 13.08;
    full.maxChargeCurrentA = 5.94;
    full.maxDischargeCurrentA = -7.46;
    full.operatingHours = 5820;
    EXPECT_EQ(HistoryView::lifetimeRows(full, true), (Cells{
                                                         {"Temperature", "68–95\u00a0°F (avg 81.5\u00a0°F)"},
                                                         {"Pack voltage", "10.12–13.08 V"},
                                                         {"Max charge", "5.9 A"},
                                                         {"Max discharge", "-7.5 A"},
                                                         {"Operating time", "242 d 12 h"},
                                                     }));

    // One end of the voltage range is given on purpose: half a range must read as a dash, not as a
    // lone figure.
    LifetimeStats sparse;
    sparse.minVoltageV = 10.12;
    EXPECT_EQ(HistoryView::lifetimeRows(sparse, false), (Cells{
                                                            {"Temperature", "—"},
                                                            {"Pack voltage", "—"},
                                                            {"Max charge", "—"},
                                                            {"Max discharge", "—"},
                                                        }))
        << "every absent figure reads —; no operating time leaves its row out";
}

// A battery reading whose gauge reports lifetime figures.
BatterySnapshot readingWithLifetime() {
    // The lifetime card shows these figures, and the approved pictures include it, so changing a
    // number here changes what those pictures must show.
    BatterySnapshot snapshot = testReading(62);
    LifetimeStats lifetime;
    lifetime.minTempC = 6;
    lifetime.maxTempC = 44;
    lifetime.avgTempC = 26.8;
    lifetime.minVoltageV = 10.12;
    lifetime.maxVoltageV = 13.08;
    lifetime.maxChargeCurrentA = 5.9;
    lifetime.maxDischargeCurrentA = 7.5;
    lifetime.operatingHours = 5820;
    snapshot.lifetime = lifetime;
    return snapshot;
}

// Seven days of samples every 10 minutes: a day of use, an evening charge, a night's sleep.
QList<ChargeSample> sevenDays(Date now) {
    constexpr double kStep = 600;
    QList<ChargeSample> samples;
    for (int dayIndex = 6; dayIndex >= 0; --dayIndex) {
        // Each day's samples start 14 hours before the time of day of `now` and span 11 hours 50
        // minutes. With kHistoryStart at 08:00, the last set runs from 18:00 to 05:50, so no
        // sample lies in the future and a gap of over twelve hours separates the days.
        const Date morning = now.addingSeconds(-dayIndex * kDay - 14 * 3600.0);
        double percent = 96;
        int step = 0;
        for (; step < 60; ++step) {  // ten hours on battery
            const QList<AppDrain> apps{{"Browser", 0.2}, {dayIndex % 2 ? "Editor" : "Video Call", 0.15}};
            samples.append(
                {morning.addingSeconds(step * kStep), qRound64(percent), false, false, -9.0, apps});
            // The second and fifth hours drain faster, which bends the line. Forty steps of 0.9
            // and twenty of 1.6 take 68 off, from 96 down to 28.
            percent -= (step / 10) % 3 == 1 ? 1.6 : 0.9;
        }
        for (; step < 72; ++step) {  // two hours plugged in
            // Raised before the sample is added, unlike on battery, so the first plugged sample
            // already stands at 33.5 before rounding. Twelve steps of 5.5 bring 28 up to 94.
            percent = std::min(100.0, percent + 5.5);
            samples.append({morning.addingSeconds(step * kStep), qRound64(percent), true, percent < 100, 30.0,
                            std::nullopt});
        }
    }
    return samples;
}

// A reading taken `daysAgo` days before kT0, for the day's health sample.
BatterySnapshot readingDaysAgo(qint64 daysAgo) {
    // Just the timestamp is moved back; tests that care about capacity or cycles overwrite them
    // before recording.
    BatterySnapshot reading = testReading(60);
    reading.timestamp = kHistoryStart.addingSeconds(-static_cast<double>(daysAgo) * kDay);
    return reading;
}

class HistoryViewOnAMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and a default reading are in place before a test calls build(). A test that
        // needs another first reading replaces harness.next before that call.
        harness.clock.set(kHistoryStart);
        harness.next = readingWithLifetime();
    }
    void TearDown() override { settings.removePersistentDomain(); }

    MonitorHarness harness;
    // A fresh name for each test keeps a range chosen in one from reaching another, also when
    // tests run side by side. TearDown removes what was stored under it.
    Defaults settings = Defaults::suite("history-view-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
};

TEST_F(HistoryViewOnAMonitor, TheLifetimeCardFollowsTheReading) {
    harness.next = testReading(62);
    BatteryMonitor& monitor = harness.build();
    HistoryView view(monitor.store(), monitor, settings);
    EXPECT_TRUE(view.lifetimeCard()->isHidden()) << "a reading without lifetime figures";

    // The view stays the same and just the next reading changes, so the card has to appear through
    // the refresh itself.
    harness.next = readingWithLifetime();
    monitor.refresh("test");
    EXPECT_FALSE(view.lifetimeCard()->isHidden());
}

TEST_F(HistoryViewOnAMonitor, FreshStoresShowBothEmptyStatesAndTheLifetimeCard) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    harness.next = readingWithLifetime();
    harness.next->designCapacitymAh = 0;                 // keeps the reading out of the health history
    BatteryMonitor& monitor = harness.build({}, false);  // no battery: no timeline sample either
    HistoryView view(monitor.store(), monitor, settings);
    view.setClock(harness.clock);
    // Asserted, not expected: with a stray sample in either store the picture below would no
    // longer be of the empty states, and its mismatch would mislead.
    ASSERT_TRUE(monitor.store().samples().isEmpty());
    ASSERT_TRUE(monitor.timeline().samples().isEmpty());
    EXPECT_TRUE(view.timelineCard()->content().isEmpty());

    const QImage picture = renderView(view, 368, Appearance::Dark);
    EXPECT_FALSE(view.lifetimeCard()->isHidden());
    expectMatchesApproved(picture, "tabs/history-empty");
}

TEST_F(HistoryViewOnAMonitor, SevenDaysWithAPluggedSampleSelected) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    BatteryMonitor& monitor = harness.build();
    // The monitor is stopped before the timeline is filled so that a reading of its own can't join
    // the prepared samples, and persistence is off so that they aren't written out.
    monitor.stop();
    monitor.timeline().setPersists(false);
    monitor.timeline().setSamples(sevenDays(kHistoryStart));
    // Recorded oldest first. Thirteen days ago gives 4370 mAh and 107 cycles, two days ago 4480
    // mAh and 118 cycles.
    for (qint64 daysAgo : {13, 9, 5, 2}) {
        BatterySnapshot reading = readingDaysAgo(daysAgo);
        reading.currentMaxCapacitymAh = 4500 - daysAgo * 10;
        reading.cycleCount = 120 - daysAgo;
        monitor.store().record(reading);
    }
    // Stored before the view is built, so the card has to open on the week from the setting alone.
    // The last check makes sure that selecting and drawing left the setting as it was.
    settings.setText(BatteryTimelineCard::kRangeKey, "week");
    HistoryView view(monitor.store(), monitor, settings);
    view.setClock(harness.clock);

    // Each day has 72 samples, so this is step 66 of the fourth day. Steps from 60 on are plugged
    // in, which the assert confirms in case the pattern changes.
    const ChargeSample plugged = sevenDays(kHistoryStart)[3 * 72 + 66];
    ASSERT_TRUE(plugged.plugged);
    // Half a minute past the sample, so the card must find the sample near a time instead of
    // needing an exact match.
    view.timelineCard()->setSelected(plugged.t.addingSeconds(30));
    const BatteryTimelineCard::Content& content = view.timelineCard()->content();
    ASSERT_TRUE(content.selected);
    const QString caption =
        BatteryTimelineCard::selectionCaption(*content.selected, content.window, content.range);
    EXPECT_TRUE(caption.endsWith(" · Plugged in")) << caption.toStdString();
    EXPECT_EQ(content.range, BatteryTimelineCard::Range::Week);

    expectMatchesApproved(renderView(view, 368, Appearance::Light), "tabs/history-week");
    EXPECT_EQ(settings.text(BatteryTimelineCard::kRangeKey), QString("week"));
}

// The charts keep a picture of their marks between paints: each live change shows in the next paint
// exactly as a view built afresh on the same records and settings draws it.
TEST_F(HistoryViewOnAMonitor, ALiveChangeShowsInTheNextPaint) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    BatteryMonitor& monitor = harness.build();
    monitor.stop();
    monitor.timeline().setPersists(false);
    QList<ChargeSample> samples = sevenDays(kHistoryStart);
    monitor.timeline().setSamples(samples);
    const auto recordHealth = [&](qint64 daysAgo, qint64 capacitymAh) {
        BatterySnapshot reading = readingDaysAgo(daysAgo);
        reading.currentMaxCapacitymAh = capacitymAh;
        monitor.store().record(reading);
    };
    recordHealth(9, 4500);
    recordHealth(5, 4480);
    // Shown as in the panel and grabbed at the window's own scale, where the kept picture is used.
    const auto shown = [](HistoryView& view, int width, Appearance appearance) {
        ViewAppearance::set(&view, appearance);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        // The height depends on the width, and showing the view may post layout requests that
        // change it. They are delivered at once and the height is asked for again, or the grab
        // could catch an unfinished layout.
        view.resize(width, view.heightForWidth(width));
        view.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.resize(width, view.heightForWidth(width));
        return view.grab().toImage();
    };
    // One view lives through all the steps below, so its kept pictures carry over from each step
    // to the next.
    HistoryView live(monitor.store(), monitor, settings);
    live.setClock(harness.clock);
    const auto expectAsFresh = [&](int width, Appearance appearance, const char* when) {
        // The live view is drawn before the fresh one exists, so nothing the fresh one does while
        // being built or drawn can help it.
        const QImage picture = shown(live, width, appearance);
        HistoryView fresh(monitor.store(), monitor, settings);
        fresh.setClock(harness.clock);
        EXPECT_TRUE(picture == shown(fresh, width, appearance)) << when;
    };
    // Besides comparing, this makes the live view draw once, so the changes that follow meet a
    // picture already kept.
    expectAsFresh(368, Appearance::Light, "the first paint");

    // Both fall after the last sample of sevenDays, which is 2 hours 10 minutes before the clock.
    // They go into the local list, which is then handed over whole.
    samples.append({kHistoryStart.addingSeconds(-600), 14, false, false, -9.0, std::nullopt});
    samples.append({kHistoryStart.addingSeconds(-60), 9, false, false, -9.0, std::nullopt});
    monitor.timeline().setSamples(samples);
    expectAsFresh(368, Appearance::Light, "new timeline samples");
    recordHealth(0, 3900);
    expectAsFresh(368, Appearance::Light, "a new day of health");
    // The fresh view shares just the settings and records with the live one, so they can agree
    // here only if the chosen range reaches those settings.
    live.timelineCard()->setRange(1);
    expectAsFresh(368, Appearance::Light, "the week's range");
    // The data stays the same for the last two steps: a picture kept for another width or
    // appearance must not be used again.
    expectAsFresh(300, Appearance::Light, "a narrower width");
    expectAsFresh(300, Appearance::Dark, "the dark appearance");
}

}  // namespace

// Each part's layout is kept between the questions its parent asks; a change of what it shows must
// answer with the new layout's height, never the kept one.
TEST_F(HistoryViewOnAMonitor, EachPartsHeightFollowsWhatItShowsNow) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    constexpr int kWidth = 368;
    BatteryMonitor& monitor = harness.build();
    monitor.stop();
    monitor.timeline().setPersists(false);
    HistoryView view(monitor.store(), monitor, settings);
    view.setClock(harness.clock);
    BatteryTimelineCard& card = *view.timelineCard();
    HealthHistorySection& health = *view.healthSection();
    // Compares each part's answer with a layout worked out on the spot from its present data.
    // Heights are whole pixels, so the layout's height is rounded up, which keeps the last row
    // from being cut.
    const auto expectFreshHeights = [&](const char* when) {
        EXPECT_EQ(card.heightForWidth(kWidth),
                  static_cast<int>(std::ceil(BatteryTimelineCard::layOut(kWidth, card.content()).height)))
            << when;
        EXPECT_EQ(health.heightForWidth(kWidth),
                  static_cast<int>(std::ceil(HealthHistorySection::layOut(kWidth, monitor.store().samples()).height)))
            << when;
    };
    // Asked before any change so that a layout is already kept for this width; otherwise the later
    // answers would be new anyway and prove nothing.
    const int firstCard = card.heightForWidth(kWidth);
    const int firstHealth = health.heightForWidth(kWidth);
    expectFreshHeights("the first day");

    monitor.timeline().setSamples(sevenDays(kHistoryStart));
    for (qint64 daysAgo : {9, 5}) monitor.store().record(readingDaysAgo(daysAgo));
    // Shows that the change really altered the heights, since the comparison with a fresh layout
    // would also pass if nothing had moved.
    EXPECT_NE(card.heightForWidth(kWidth), firstCard) << "a chart in place of the note";
    EXPECT_NE(health.heightForWidth(kWidth), firstHealth) << "a chart in place of the note";
    expectFreshHeights("a week of samples and three days of health");

    // Changes the card through its own setter instead of its store. The height may come out the
    // same, so it is checked just against the fresh layout.
    card.setRange(1);
    expectFreshHeights("the week's range");
}
