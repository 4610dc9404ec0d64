/*
 * Checks the battery timeline card in two layers. Static functions that cut samples into runs and
 * plugged bands, pick the nearest sample, place the axis marks and word the texts are called
 * directly, with samples placed by their distance in seconds from one fixed moment. The fixture
 * then builds real cards over a timeline store in a temporary folder and settings under a random
 * name, and sends them mouse and key events. Such a card needs its clock set, and a size given to
 * it, before a test aims at a point in its layout.
 */
#include "tabs/battery_timeline_card.h"

#include "mouse_clicks.h"
#include "platform/running_apps.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// 2027-01-15 08:00:00 UTC.
const Date kT0 = Date::fromUnixSeconds(1'800'000'000);

// The plugged flag fills two neighbouring fields alike and also picks the sign of the figure after
// them: 30.0 when plugged, -8.0 otherwise.
ChargeSample at(double offset, qint64 percent, bool plugged = false,
                std::optional<QList<AppDrain>> apps = std::nullopt) {
    return {kT0.addingSeconds(offset), percent, plugged, plugged, plugged ? 30.0 : -8.0, std::move(apps)};
}

QList<double> offsetsOf(const QList<ChargeSample>& samples) {
    QList<double> offsets;
    for (const ChargeSample& sample : samples) offsets.append(sample.t.secondsSince(kT0));
    return offsets;
}

// Goes from offsets to samples, through the card's splitting, and back to offsets, so a row can be
// written in plain numbers. The percentage stays at 50 because only the times matter here.
QList<QList<double>> runOffsets(const QList<double>& offsets) {
    QList<ChargeSample> samples;
    for (double offset : offsets) samples.append(at(offset, 50));
    QList<QList<double>> result;
    for (const QList<ChargeSample>& run : BatteryTimelineCard::runs(samples)) result.append(offsetsOf(run));
    return result;
}

TEST(BatteryTimelineCard, RunsBreakAfterMoreThan900Seconds) {
    struct Case {
        const char* name;
        QList<double> offsets;
        QList<QList<double>> runs;
    };
    // The limit itself still joins: 600 to 1500 is 900 s, while 600 to 1501 is 901 s and starts a
    // new run. A step back, 1000 to 400, counts as no gap and the samples aren't sorted; the step
    // from 400 to 2000 is 1600 s and breaks.
    const Case cases[] = {
        {"empty", {}, {}},
        {"900 s joins", {0, 600, 1500, 1800}, {{0, 600, 1500, 1800}}},
        {"901 s breaks", {0, 600, 1501}, {{0, 600}, {1501}}},
        {"an earlier sample joins", {1000, 400, 2000}, {{1000, 400}, {2000}}},
    };
    for (const Case& c : cases) EXPECT_EQ(runOffsets(c.offsets), c.runs) << c.name;
}

TEST(BatteryTimelineCard, PluggedSpansFollowTheEarlierSampleWithin900Seconds) {
    struct Case {
        const char* name;
        QList<ChargeSample> samples;
        QList<QList<double>> spans;
    };
    // A span is a pair of neighbours whose earlier sample is plugged and whose later one follows
    // within 900 s; the later one's own state doesn't count. Spans aren't merged, so samples at 0,
    // 300 and 600 with the first two plugged give two of them.
    const Case cases[] = {
        {"900 s apart, the first plugged", {at(0, 50, true), at(900, 52)}, {{0, 900}}},
        {"901 s apart", {at(0, 50, true), at(901, 52)}, {}},
        {"only the later plugged", {at(0, 50), at(300, 51, true)}, {}},
        {"a plugged stretch", {at(0, 50, true), at(300, 52, true), at(600, 54)}, {{0, 300}, {300, 600}}},
    };
    for (const Case& c : cases) {
        QList<QList<double>> spans;
        for (const auto& [earlier, later] : BatteryTimelineCard::pluggedSpans(c.samples))
            spans.append({earlier.t.secondsSince(kT0), later.t.secondsSince(kT0)});
        EXPECT_EQ(spans, c.spans) << c.name;
    }
}

TEST(BatteryTimelineCard, PluggedBandsRunFromTheFirstPluggedSampleToTheSampleAfterTheLast) {
    struct Case {
        const char* name;
        QList<ChargeSample> samples;
        QList<QList<double>> bands;
    };
    // A band reaches one sample past its last plugged one. A plugged sample at the very end has
    // none after it, so the 600 in the second row gives no band. From 300 to 1201 is 901 s, so
    // there the band closes at 300 and another opens at 1201. With the step back, the samples at
    // 0, 600, 300 and 900 still make one band from 0 to 900.
    const Case cases[] = {
        {"a plugged stretch is one band",
         {at(0, 50, true), at(300, 52, true), at(600, 54, true), at(900, 56)},
         {{0, 900}}},
        {"the first and the last sample", {at(0, 50, true), at(300, 52), at(600, 53, true)}, {{0, 300}}},
        {"an unplugged sample splits",
         {at(0, 50, true), at(300, 52), at(600, 53, true), at(900, 55, true), at(1200, 57)},
         {{0, 300}, {600, 1200}}},
        {"a gap of more than 900 s splits",
         {at(0, 50, true), at(300, 52, true), at(1201, 53, true), at(1500, 55)},
         {{0, 300}, {1201, 1500}}},
        {"a step back in time stays inside its band",
         {at(0, 50, true), at(600, 52, true), at(300, 51, true), at(900, 55)},
         {{0, 900}}},
        {"nothing plugged", {at(0, 50), at(300, 49)}, {}},
    };
    for (const Case& c : cases) {
        QList<QList<double>> bands;
        for (const BatteryTimelineCard::Band& band : BatteryTimelineCard::pluggedBands(c.samples))
            bands.append({band.start.secondsSince(kT0), band.end.secondsSince(kT0)});
        EXPECT_EQ(bands, c.bands) << c.name;
    }
}

TEST(BatteryTimelineCard, NearestSampleKeepsTheEarlierOnATie) {
    const QList<ChargeSample> window{at(0, 80), at(600, 76), at(1200, 70)};
    struct Case {
        const char* name;
        std::optional<double> selected;
        QList<ChargeSample> window;
        std::optional<double> nearest;
    };
    // A moment at 300 lies 300 s from both 0 and 600, and the earlier sample wins; at 301 the
    // later one is nearer by 2 s. There is no limit on the distance, so moments far outside the
    // window snap to its first or last sample.
    const Case cases[] = {
        {"halfway", 300, window, 0},
        {"just past halfway", 301, window, 600},
        {"before the first", -5000, window, 0},
        {"after the last", 9000, window, 1200},
        {"nothing selected", std::nullopt, window, std::nullopt},
        {"an empty window", 300, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Date> selected =
            c.selected ? std::optional<Date>(kT0.addingSeconds(*c.selected)) : std::nullopt;
        const std::optional<ChargeSample> nearest = BatteryTimelineCard::nearestSample(selected, c.window);
        const std::optional<double> offset =
            nearest ? std::optional<double>(nearest->t.secondsSince(kT0)) : std::nullopt;
        EXPECT_EQ(offset, c.nearest) << c.name;
    }
}

TEST(BatteryTimelineCard, StatisticsTexts) {
    ScopedLocale english(kEnglish);
    // The fixed moment is 08:00 UTC, so pinning the zone makes the texts read 8:00 AM whatever
    // zone the machine is set to.
    ScopedTimeZone utc("UTC");
    using Range = BatteryTimelineCard::Range;
    const TimelineSummary::Steepest steepest{kT0, 4};
    struct Case {
        const char* name;
        qint64 usedPercent;
        double onBatterySeconds;
        std::optional<TimelineSummary::Steepest> steepest;
        Range range;
        QList<HistoryDrawing::StatCell> cells;
    };
    // The average needs at least 900 s on battery: 5% in 900 s is 5 × 3600 / 900 = 20% per hour,
    // and 20% in 3000 s is 24%. Durations are cut to whole minutes, so 899 s reads 14m. The
    // fastest drop uses a real minus sign, U+2212, and carries the date only on the 7-day range.
    const Case cases[] = {
        {"no battery time", 0, 0, std::nullopt, Range::Day, {{"Used on battery", "Not on battery"}}},
        {"899 s: no average", 5, 899, std::nullopt, Range::Day, {{"Used on battery", "5% in 14m"}}},
        {"900 s: the hourly rate",
         5,
         900,
         std::nullopt,
         Range::Day,
         {{"Used on battery", "5% in 15m"}, {"Average", "20% per hour"}}},
        {"rounded rate",
         20,
         3000,
         std::nullopt,
         Range::Day,
         {{"Used on battery", "20% in 50m"}, {"Average", "24% per hour"}}},
        {"steepest, 24 hours",
         5,
         899,
         steepest,
         Range::Day,
         {{"Used on battery", "5% in 14m"}, {"Fastest drop", "8:00 AM \u22124%"}}},
        {"steepest, 7 days",
         30,
         7200,
         steepest,
         Range::Week,
         {{"Used on battery", "30% in 2h"},
          {"Average", "15% per hour"},
          {"Fastest drop", "Jan 15, 2027, 8:00 AM \u22124%"}}},
    };
    for (const Case& c : cases) {
        TimelineSummary summary;
        summary.usedPercent = c.usedPercent;
        summary.onBatterySeconds = c.onBatterySeconds;
        summary.steepest = c.steepest;
        EXPECT_EQ(BatteryTimelineCard::statistics(summary, c.range), c.cells) << c.name;
    }
}

TEST(BatteryTimelineCard, SelectionCaption) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    // The second sample is 600 s from the one with application energy, yet being plugged in takes
    // precedence in its caption. The third is 4000 s from that energy, beyond the 1800 s reach, so
    // it shows only time and percentage. Those 4000 s are 1 h 6 min 40 s, and the caption drops
    // the seconds: 9:06 AM.
    const QList<ChargeSample> window{at(0, 80, false, QList<AppDrain>{{"Browser", 0.5}}), at(600, 78, true),
                                     at(4000, 70)};
    struct Case {
        const char* name;
        qsizetype index;
        BatteryTimelineCard::Range range;
        QString caption;
    };
    const Case cases[] = {
        {"plugged in, though an application drew power nearby", 1, BatteryTimelineCard::Range::Day,
         "8:10 AM · 78% · Plugged in"},
        {"the busiest application within 1800 s", 0, BatteryTimelineCard::Range::Day,
         "8:00 AM · 80% · Browser"},
        {"no application energy within 1800 s", 2, BatteryTimelineCard::Range::Day, "9:06 AM · 70%"},
        {"the date on the 7-day range", 2, BatteryTimelineCard::Range::Week, "Jan 15, 2027, 9:06 AM · 70%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryTimelineCard::selectionCaption(window[c.index], window, c.range), c.caption)
            << c.name;
    }
}

TEST(BatteryTimelineCard, XAxisMarksEverySixHoursOrEveryMidnight) {
    ScopedLocale english(kEnglish);
    ScopedTimeZone utc("UTC");
    using Range = BatteryTimelineCard::Range;
    QStringList dayLabels;
    // The window runs from 8 AM to 8 AM, so the marks at local noon, 6 PM, midnight and 6 AM all
    // fall inside it. The first is noon of the day before, 20 hours ahead of the end.
    const QList<Date> dayMarks = BatteryTimelineCard::xAxisMarks(Range::Day, kT0.addingSeconds(-86400), kT0);
    for (const Date& mark : dayMarks) dayLabels.append(BatteryTimelineCard::xAxisLabel(mark, Range::Day));
    EXPECT_EQ(dayLabels, (QStringList{"12 PM", "6 PM", "12 AM", "6 AM"}));
    EXPECT_EQ(dayMarks.first(), kT0.addingSeconds(-20 * 3600.0));

    QStringList weekLabels;
    // The window opens at 8 AM on Friday the 8th, after that day's midnight, so the first mark is
    // Saturday. The last is midnight on Friday the 15th, 8 hours before the end.
    const QList<Date> weekMarks =
        BatteryTimelineCard::xAxisMarks(Range::Week, kT0.addingSeconds(-7 * 86400.0), kT0);
    for (const Date& mark : weekMarks) weekLabels.append(BatteryTimelineCard::xAxisLabel(mark, Range::Week));
    EXPECT_EQ(weekLabels, (QStringList{"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}));
    EXPECT_EQ(weekMarks.last(), kT0.addingSeconds(-8 * 3600.0));
}

// On the day clocks spring forward the marks stay on local midnight, 6 AM, noon and 6 PM, 5 hours
// apart across the change.
TEST(BatteryTimelineCard, XAxisMarksKeepLocalHoursAcrossADaylightSavingChange) {
    ScopedLocale english(kEnglish);
    // The zone is written as a rule: five hours behind UTC, with daylight time from the second
    // Sunday in March, which is the 14th in 2027, to the first Sunday in November.
    ScopedTimeZone eastern("EST5EDT,M3.2.0,M11.1.0");
    using Range = BatteryTimelineCard::Range;
    const Date evening =
        Date::fromDateTime(QDateTime(QDate(2027, 3, 14), QTime(22, 0), Qt::UTC));  // 6 PM EDT
    const QList<Date> marks =
        BatteryTimelineCard::xAxisMarks(Range::Day, evening.addingSeconds(-86400), evening);
    QStringList labels;
    for (const Date& mark : marks) labels.append(BatteryTimelineCard::xAxisLabel(mark, Range::Day));
    // The 24 hours begin at 5 PM EST the day before, an hour earlier on the clock than they end.
    EXPECT_EQ(labels, (QStringList{"6 PM", "12 AM", "6 AM", "12 PM", "6 PM"}));
    // Five marks instead of the usual four, because 6 PM of both days lies in the window. The
    // first is 23 hours before the last, not 24.
    ASSERT_EQ(marks.size(), 5);
    EXPECT_EQ(marks[0], evening.addingSeconds(-23 * 3600.0));
    EXPECT_EQ(marks[1], evening.addingSeconds(-17 * 3600.0));  // midnight EST, 5:00 UTC
    EXPECT_EQ(marks[2].secondsSince(marks[1]), 5 * 3600.0);    // the skipped hour
    // A mark that falls exactly on the window's end is kept.
    EXPECT_EQ(marks[4], evening);
}

TEST(BatteryTimelineCard, TheWindowAndTheEmptyState) {
    using Range = BatteryTimelineCard::Range;
    // Taking the fixed moment as now, one sample is two days old, two are within the last hour and
    // one lies ten minutes ahead. The one ahead belongs to no window, so the week holds three and
    // the day two.
    const QList<ChargeSample> stored{at(-2 * 86400.0, 90), at(-3600, 80), at(-600, 76), at(600, 70)};
    const BatteryTimelineCard::Content day =
        BatteryTimelineCard::contentOf(stored, Range::Day, std::nullopt, kT0);
    EXPECT_EQ(offsetsOf(day.window), (QList<double>{-3600, -600})) << "within 24 hours up to now";
    EXPECT_FALSE(day.isEmpty());
    const BatteryTimelineCard::Content week =
        BatteryTimelineCard::contentOf(stored, Range::Week, std::nullopt, kT0);
    EXPECT_EQ(week.window.size(), 3);

    // Takes none or one of the samples that lie within the day. A single sample still counts as
    // empty; the two in the day above are enough for a chart.
    for (qsizetype count : {0, 1}) {
        const BatteryTimelineCard::Content content =
            BatteryTimelineCard::contentOf(stored.mid(1, count), Range::Day, kT0, kT0);
        EXPECT_TRUE(content.isEmpty()) << count;
        const BatteryTimelineCard::Layout layout = BatteryTimelineCard::layOut(368, content);
        EXPECT_FALSE(layout.emptyNote.isEmpty()) << count;
        EXPECT_TRUE(layout.chart.isEmpty()) << count;
        EXPECT_FALSE(layout.picker.isEmpty()) << "the header and its picker stay";
    }
    const BatteryTimelineCard::Layout layout = BatteryTimelineCard::layOut(368, day);
    EXPECT_FALSE(layout.chart.isEmpty());
    EXPECT_DOUBLE_EQ(layout.chart.height(), 130);
    EXPECT_LE(layout.picker.right(), 368 - 14);
    EXPECT_LE(layout.statistics.right(), 368 - 14);
}

class TimelineCardOnSettings : public ::testing::Test {
protected:
    // This also runs when a fatal assertion ends a test early, so the randomly named suite is
    // removed then too.
    void TearDown() override { settings.removePersistentDomain(); }

    // No running applications (the store never records here).
    class NoApps final : public RunningApps {
    public:
        QList<RunningApp> sample(std::optional<double>) override { return {}; }
    };

    Defaults settings =
        Defaults::suite("timeline-card-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTemporaryDir folder;
    NoApps runningApps;
    // This clock belongs to the store. Tests that move time give the card a clock of its own, so
    // the store's stays where it is.
    ManualClock storeClock{kT0};
    // Built from the folder, the clock and the applications above, so it has to be declared after
    // them and is destroyed before them.
    TimelineStore timeline{folder.filePath("timeline.jsonl"), storeClock, runningApps};
};

TEST_F(TimelineCardOnSettings, TheStoredRangeIsReadAndOnlyAClickWritesIt) {
    using Range = BatteryTimelineCard::Range;
    struct Case {
        const char* name;
        std::optional<QString> stored;
        Range range;
    };
    // Only the exact text "week" selects the week. A different case, an empty text or no key at
    // all falls back to the day.
    const Case cases[] = {
        {"day", "day", Range::Day}, {"week", "week", Range::Week},        {"Week", "Week", Range::Day},
        {"empty", "", Range::Day},  {"absent", std::nullopt, Range::Day},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            settings.setText(BatteryTimelineCard::kRangeKey, *c.stored);
        } else {
            // The rows share one settings store, so the row without a value must first remove what
            // the row before it stored.
            settings.remove(BatteryTimelineCard::kRangeKey);
        }
        BatteryTimelineCard card(timeline, settings);
        EXPECT_EQ(card.range(), c.range) << c.name;
        EXPECT_EQ(card.content().range, c.range) << c.name;
        // This compares with no value in the last row: a card that falls back to the day must not
        // store that choice.
        EXPECT_EQ(settings.text(BatteryTimelineCard::kRangeKey), c.stored)
            << c.name << ": drawing writes nothing";
    }
}

TEST_F(TimelineCardOnSettings, ClickingSevenDaysStoresWeekAndClearsTheSelection) {
    // An unknown text reads as the day, so the click below really changes the range and also
    // replaces the stored text.
    settings.setText(BatteryTimelineCard::kRangeKey, "fortnight");
    timeline.setSamples({at(-1200, 80), at(-600, 76)});
    ManualClock clock(kT0);
    BatteryTimelineCard card(timeline, settings);
    card.setClock(clock);
    // The card is never shown in this test, so it has no size until it gets one here, and the
    // point to click is taken from the layout at that size.
    card.resize(368, card.heightForWidth(368));
    // No sample lies at -700. The card keeps the moment as given, while its content holds the
    // nearest sample, the one at -600. Both are checked for being cleared after the click.
    card.setSelected(kT0.addingSeconds(-700));
    ASSERT_TRUE(card.content().selected);

    const QPointF target = card.currentLayout().segments[1].center();
    ASSERT_TRUE(pressAndRelease(card, target, target));

    EXPECT_EQ(settings.text(BatteryTimelineCard::kRangeKey), QString("week"));
    EXPECT_EQ(card.range(), BatteryTimelineCard::Range::Week);
    EXPECT_FALSE(card.selected());
    EXPECT_FALSE(card.content().selected);
}

TEST_F(TimelineCardOnSettings, PressingOnThePlotPicksTheMomentUnderThePointer) {
    timeline.setSamples({at(-7200, 80), at(-3600, 76), at(-300, 70)});
    ManualClock clock(kT0);
    BatteryTimelineCard card(timeline, settings);
    card.setClock(clock);
    card.resize(368, card.heightForWidth(368));
    const QRectF plot = card.currentLayout().plot;

    // One step inside the right edge is almost now, so the nearest sample is the one five minutes
    // old, at 70%.
    const QPointF right(plot.right() - 1, plot.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, right, card.mapToGlobal(right), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &press);
    ASSERT_TRUE(card.content().selected);
    EXPECT_EQ(card.content().selected->pct, 70);

    // Dragging on past the plot's left end picks the window's start: the oldest sample.
    const QPointF left(plot.left() - 40, plot.center().y());
    // A move names no button of its own but lists the left one as held, which is what makes it a
    // drag.
    QMouseEvent drag(QEvent::MouseMove, left, card.mapToGlobal(left), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &drag);
    // The pointer is 40 past the edge, yet the moment stops at the window's start, 24 hours before
    // now. The nearest sample to that is the one two hours old, at 80%.
    EXPECT_EQ(card.selected(), kT0.addingSeconds(-86400));
    EXPECT_EQ(card.content().selected->pct, 80);
}

// The keyboard walks the samples: the first arrow picks the latest, Left and Right step, the ends
// hold, and Escape lets go.
TEST_F(TimelineCardOnSettings, ArrowKeysWalkTheSamplesAndEscapeLetsGo) {
    timeline.setSamples({at(-7200, 80), at(-3600, 76), at(-300, 70)});
    ManualClock clock(kT0);
    BatteryTimelineCard card(timeline, settings);
    card.setClock(clock);
    card.resize(368, card.heightForWidth(368));
    EXPECT_TRUE(card.focusPolicy() & Qt::TabFocus);
    // Sends one key and returns the picked sample's percentage, or -1 when nothing is picked. The
    // three percentages differ, so the number tells which sample it is.
    const auto press = [&card](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &event);
        return card.content().selected ? card.content().selected->pct : -1;
    };
    EXPECT_EQ(press(Qt::Key_Left), 70) << "the latest first";
    EXPECT_EQ(press(Qt::Key_Left), 76);
    EXPECT_EQ(press(Qt::Key_Left), 80);
    EXPECT_EQ(press(Qt::Key_Left), 80) << "the first sample holds";
    // One step right leaves the first sample at once: the extra Left pressed at the end was not
    // saved up.
    EXPECT_EQ(press(Qt::Key_Right), 76);
    EXPECT_EQ(press(Qt::Key_Escape), -1);
}

}  // namespace

// A card shown right after it was worked out keeps what it worked out; shown again later, or on a
// range another view stored meanwhile, it takes the time and the range afresh.
TEST_F(TimelineCardOnSettings, ShowingAgainTakesTheTimeAndTheRangeAfresh) {
    // The first moment is when the content was worked out, the second is the present. An age of 0
    // or 1 s counts as current; 2 s doesn't, and neither does a negative age.
    EXPECT_TRUE(BatteryTimelineCard::isCurrent(kT0, kT0));
    EXPECT_TRUE(BatteryTimelineCard::isCurrent(kT0, kT0.addingSeconds(1)));
    EXPECT_FALSE(BatteryTimelineCard::isCurrent(kT0, kT0.addingSeconds(2))) << "two seconds later";
    EXPECT_FALSE(BatteryTimelineCard::isCurrent(kT0, kT0.addingSeconds(-1))) << "a clock set back";

    timeline.setSamples({at(-1200, 80), at(-600, 76)});
    ManualClock clock(kT0);
    BatteryTimelineCard card(timeline, settings);
    card.setClock(clock);
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(368, card.heightForWidth(368));
    card.show();
    EXPECT_EQ(card.content().now, kT0);

    card.hide();
    // Time moves while the card is hidden, so the new moment can only be taken up by the next
    // show.
    clock.set(kT0.addingSeconds(3600));
    card.show();
    EXPECT_EQ(card.content().now, kT0.addingSeconds(3600)) << "shown an hour later";

    card.hide();
    // The clock has stood still since the last show, so by age alone the content would count as
    // current. The new range has to be noticed on its own account.
    settings.setText(BatteryTimelineCard::kRangeKey, "week");
    card.show();
    EXPECT_EQ(card.content().range, BatteryTimelineCard::Range::Week) << "the range stored elsewhere";
}
