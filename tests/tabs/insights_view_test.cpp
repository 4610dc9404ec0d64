/*
 * Checks what the Insights tab shows and exports, with time fixed at one instant. The first tests
 * call the view's static builders and compare the returned cells, rows and texts, so they need no
 * widget. Two more cover plain rules: icon words and the demo history of a worn battery. The
 * fixture tests then build whole views over a fixed reading, a scratch folder and a manual clock,
 * and follow the data into the export bundle, the report writer and rendered pictures. Tests that
 * compare wording pin the locale to English first.
 */
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "battery/locale_text.h"
#include "platform/defaults.h"
#include "tabs/app_icon_view.h"
#include "tabs/fixed_reading_monitor.h"
#include "tabs/insights_card.h"
#include "tabs/insights_demo.h"
#include "tabs/insights_export_area.h"
#include "tabs/insights_view.h"
#include "tabs/view_render_support.h"
#include "test_support.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// UTC keeps the exported timestamp the same on every machine: the bundle test expects exactly
// 2025-03-01T09:30:00Z.
const Date kNow = Date::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()));

// The expected health stays at 85, so the cases vary only the “Yours” and “Measured” figures.
CohortBenchmark benchmark(qint64 actual, qint64 measured) {
    return {85, actual, measured, "typical", "Typical wear for 300 cycles."};
}

// The sleep runs from 11100 to 3600 seconds before kNow. That is 7500 seconds, so a row built from
// any of these sessions reads “2h 5m”.
SleepDrainDetective::Session session(qint64 sleepPercent, qint64 wakePercent, bool pluggedAtSleep, bool pluggedAtWake,
                                     QList<SleepDrainDetective::Culprit> culprits = {}) {
    SleepDrainDetective::Session s;
    s.id = QUuid::createUuid();
    s.sleepAt = kNow.addingSeconds(-3 * 3600 - 300);
    s.wakeAt = kNow.addingSeconds(-3600);
    s.sleepPercent = sleepPercent;
    s.wakePercent = wakePercent;
    s.pluggedAtSleep = pluggedAtSleep;
    s.pluggedAtWake = pluggedAtWake;
    s.culprits = std::move(culprits);
    return s;
}

// `hoursAgo` may be a fraction, and 0 puts the event at kNow itself.
HeatEventLog::HeatEvent heatEvent(double peakC, double hoursAgo, std::optional<QString> process = std::nullopt) {
    return {QUuid::createUuid(), kNow.addingSeconds(-hoursAgo * 3600), peakC, false, std::move(process)};
}

TEST(InsightsViewCards, BenchmarkCellsAndTheirNote) {
    ScopedLocale english(kEnglish);
    struct Case {
        const char* name;
        qint64 actual, measured;
        InsightsStatCells cells;
        bool note;
    };
    // The note depends on the signed gap between reported and measured health: 93 − 88 = 5 shows
    // it, 93 − 91 = 2 does not, and neither does 88 − 93 = −5. A measured value of 0 counts as no
    // measurement, which drops the third cell but still shows the note.
    const Case cases[] = {
        {"gap of five", 93, 88, {{"Expected", "85%"}, {"Yours", "93%"}, {"Measured", "88%"}}, true},
        {"gap of two", 93, 91, {{"Expected", "85%"}, {"Yours", "93%"}, {"Measured", "91%"}}, false},
        {"no measurement", 93, 0, {{"Expected", "85%"}, {"Yours", "93%"}}, true},
        {"measured above", 88, 93, {{"Expected", "85%"}, {"Yours", "88%"}, {"Measured", "93%"}}, false},
    };
    for (const Case& c : cases) {
        const CohortBenchmark b = benchmark(c.actual, c.measured);
        EXPECT_EQ(InsightsView::benchmarkCells(b), c.cells) << c.name;
        // Headline, cells, then the note when it shows.
        EXPECT_EQ(InsightsView::benchmarkCard(b).blocks.size(), c.note ? 3 : 2) << c.name;
    }
    // The note is the last block of the card. std::get throws if that block is of another kind, so
    // a changed block order fails here too.
    const InsightsText note = std::get<InsightsText>(InsightsView::benchmarkCard(benchmark(93, 88)).blocks.last());
    EXPECT_TRUE(note.text.startsWith(QString::fromUtf8("“Yours” is the health figure the system reports"))) << note.text.toStdString();
}

TEST(InsightsViewCards, SleepRowsChargedOrDrained) {
    ScopedLocale english(kEnglish);
    // Two culprits are given so that the cases can show that a row names the first one only. The
    // markup in the first name has to come through unchanged.
    const QList<SleepDrainDetective::Culprit> culprits = {{"<b>Backup</b>", 1200, "sync"}, {"Mail", 60, "fetch"}};
    struct Case {
        const char* name;
        SleepDrainDetective::Session session;
        const char* lead;
        DynamicColor color;
        QStringList details;
    };
    const Case cases[] = {
        {"plugged at sleep, two lower", session(80, 78, true, false, culprits), "+0%", SystemColors::green, {"2h 5m"}},
        {"plugged at wake", session(50, 55, false, true), "+5%", SystemColors::green, {"2h 5m"}},
        {"unplugged, gained", session(50, 52, false, false, culprits), "+2%", SystemColors::green, {"2h 5m"}},
        {"unplugged, level",
         session(64, 64, false, false, culprits),
         "\u22120%",
         SystemColors::orange,
         {"2h 5m", "<b>Backup</b>"}},
        {"unplugged, lost seven", session(71, 64, false, false), "\u22127%", SystemColors::orange, {"2h 5m"}},
    };
    for (const Case& c : cases) {
        const InsightsRow row = InsightsView::sleepRow(c.session);
        EXPECT_EQ(row.lead, QString::fromUtf8(c.lead)) << c.name;
        EXPECT_EQ(row.leadColor, c.color) << c.name;
        EXPECT_EQ(row.details, c.details) << c.name;
        // A session is dated by its wake, not by when the sleep began.
        EXPECT_EQ(row.at, c.session.wakeAt) << c.name;
    }
}

TEST(InsightsViewCards, AtMostFourRowsNewestFirstAndEmptyStates) {
    ScopedLocale english(kEnglish);
    QList<SleepDrainDetective::Session> sessions;
    // Session i loses i points, so the lead text tells which session a row came from. All six
    // share the same times, so the rows can only follow the order of the list.
    for (int i = 0; i < 6; ++i) sessions.append(session(60 + i, 60, false, false));
    QList<HeatEventLog::HeatEvent> events;
    // Event i peaked at 41 + i degrees i hours ago, so the list is already newest first and its
    // first four entries run from 41 to 44.
    for (int i = 0; i < 10; ++i) events.append(heatEvent(41 + i, i));

    const InsightsCardContent sleep = InsightsView::sleepCard(sessions);
    // An assertion that stops the test, because the loop below indexes four blocks.
    ASSERT_EQ(sleep.blocks.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::get<InsightsRow>(sleep.blocks[i]).lead, QString::fromUtf8("\u2212%1%").arg(i));
    const InsightsCardContent heat = InsightsView::heatCard(events, false);
    ASSERT_EQ(heat.blocks.size(), 4);
    EXPECT_EQ(std::get<InsightsRow>(heat.blocks.first()).lead, QString::fromUtf8("41°C"));
    EXPECT_EQ(std::get<InsightsRow>(heat.blocks.last()).lead, QString::fromUtf8("44°C"));

    // With nothing to list, a card holds a text block in place of rows.
    EXPECT_EQ(std::get<InsightsText>(InsightsView::sleepCard({}).blocks.first()).text,
              QString::fromUtf8("No sleep sessions recorded yet — close the lid tonight and check back."));
    EXPECT_EQ(std::get<InsightsText>(InsightsView::heatCard({}, false).blocks.first()).text,
              QString::fromUtf8("No heat events recorded (≥40°C). All cool so far."));
}

// The heat card speaks the unit the user chose, as the Power tab's heat alert does.
TEST(InsightsViewCards, HeatTemperaturesInTheUsersUnit) {
    ScopedLocale english(kEnglish);
    struct Case {
        double peakC;
        bool fahrenheit;
        const char* lead;
    };
    // The peak is converted first and rounded afterwards: 43.4°C is 110.12°F, shown as 110, while
    // rounding to 43 first would give 109.4 and show 109. A half rounds up, so 39.5 reads 40.
    const Case cases[] = {
        {43.4, false, "43°C"},
        {39.5, false, "40°C"},
        {43.4, true, "110°F"},
        {45, true, "113°F"},
    };
    for (const Case& c : cases) {
        const InsightsRow row =
            InsightsView::heatRow(heatEvent(c.peakC, 2, QString("<i>cc1plus</i>")), c.fahrenheit);
        EXPECT_EQ(row.lead, QString::fromUtf8(c.lead)) << c.peakC << c.fahrenheit;
        EXPECT_EQ(row.leadColor, Palette::warnAmber);
        EXPECT_EQ(row.details, QStringList{"<i>cc1plus</i>"});
    }
    // An event without a process has an empty details list, not an empty string in it.
    EXPECT_TRUE(InsightsView::heatRow(heatEvent(39.5, 2), false).details.isEmpty());
    // The threshold in the empty text is converted as well: 40 × 1.8 + 32 = 104.
    EXPECT_EQ(std::get<InsightsText>(InsightsView::heatCard({}, true).blocks.first()).text,
              QString::fromUtf8("No heat events recorded (≥104°F). All cool so far."));
}

TEST(InsightsViewCards, RelativeTimes) {
    ScopedLocale english(kEnglish);
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // The largest unit that fits is used and its count is cut down, not rounded: 3599 seconds is
    // 59 minutes, 86399 is 23 hours, and 20 days is 2 weeks although 20 / 7 is about 2.9. A
    // negative age lies in the future and changes the wording to “in”.
    const Case cases[] = {
        {0, "0 sec. ago"},        {59, "59 sec. ago"},      {60, "1 min. ago"},       {3599, "59 min. ago"},
        {7200, "2 hr. ago"},      {86399, "23 hr. ago"},    {86400, "1 day ago"},     {3 * 86400, "3 days ago"},
        {7 * 86400, "1 wk. ago"}, {20 * 86400, "2 wk. ago"}, {31 * 86400, "1 mo. ago"}, {400 * 86400, "1 yr. ago"},
        {-300, "in 5 min."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeTimeText(kNow.addingSeconds(-c.secondsAgo), kNow), QString(c.text)) << c.secondsAgo;
}

TEST(InsightsViewRules, IconStyleWords) {
    struct Case {
        const char* word;
        IconStyle style;
    };
    // Words match exactly, including case. “Premium”, the empty word and “graphite ” with its
    // trailing space all end in the Graphite fallback.
    const Case cases[] = {
        {"premium", IconStyle::Premium}, {"ring", IconStyle::Ring},       {"eclipse", IconStyle::Eclipse},
        {"macbook", IconStyle::Macbook}, {"Premium", IconStyle::Graphite}, {"", IconStyle::Graphite},
        {"graphite ", IconStyle::Graphite},
    };
    for (const Case& c : cases) EXPECT_EQ(AppIconView::styleForWord(c.word), c.style) << c.word;
}

TEST(InsightsViewRules, WornSeries) {
    // The held series has six more samples than the other two and repeats its last percentage,
    // where the others drop from 83 to 79. “worn” and “wornout” share the same expectations.
    struct Case {
        std::optional<QString> variant;
        qsizetype count;
        qint64 last, beforeLast, lastmAh;
    };
    // The held tail ends at 78.9 (4181.7 mAh), the dropped one at 79.0 (4187).
    const Case cases[] = {{"wornheld", 110, 79, 79, 4182}, {"worn", 104, 79, 83, 4187}, {"wornout", 104, 79, 83, 4187}};
    for (const Case& c : cases) {
        const std::optional<QList<HealthSample>> samples = InsightsDemo::wornHistory(c.variant, kNow);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(samples) << c.variant->toStdString();
        ASSERT_EQ(samples->size(), c.count);
        EXPECT_EQ(samples->last().date, kNow);
        // Samples lie one day apart and end at kNow, so 110 samples reach back 109 days.
        EXPECT_EQ(samples->first().date, kNow.addingSeconds(-86400.0 * (c.count - 1)));
        EXPECT_EQ(samples->last().healthPercent, c.last);
        EXPECT_EQ(samples->at(c.count - 2).healthPercent, c.beforeLast);
        EXPECT_EQ(samples->last().cycleCount, 673);
        // 673 − trunc((n − 1) × 2.4).
        EXPECT_EQ(samples->first().cycleCount, 673 - static_cast<qint64>((c.count - 1) * 2.4));
        // Capacity comes from the unrounded percentage of the 5300 mAh design capacity: 78.9%
        // gives 4181.7, so 4182. Taking the rounded 79% would give 4187 and hide the difference
        // between the series.
        EXPECT_EQ(samples->last().maxCapacitymAh, c.lastmAh);
    }
    // The first value is 87.5 + 1 = 88.5, rounded away from zero; its capacity 4690.5 likewise.
    const QList<HealthSample> worn = *InsightsDemo::wornHistory(QString("worn"), kNow);
    EXPECT_EQ(worn.first().healthPercent, 89);
    EXPECT_EQ(worn.first().maxCapacitymAh, 4691);
    // Having no variant and having an unknown word both yield no history at all, rather than an
    // empty list.
    EXPECT_FALSE(InsightsDemo::wornHistory(std::nullopt, kNow));
    EXPECT_FALSE(InsightsDemo::wornHistory(QString("fresh"), kNow));
}

// A view over a monitor whose reading is fixed, with its own stores in a scratch folder.
class InsightsViewFixture : public ::testing::Test {
protected:
    // Views are given this monitor's address, so it must outlive them; a test may ask for several
    // and keep earlier views in use.
    BatteryMonitor& monitor(std::optional<BatterySnapshot> reading) { return monitors.make(std::move(reading)); }

    // A heat log holding `events`, read from its file as the program reads it.
    HeatEventLog& heatLog(const QList<HeatEventLog::HeatEvent>& events) {
        QFile file(folder.filePath("heat-fixture.json"));
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a reference.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HeatEventLog::encode(events));
        // Closing flushes the bytes; the log built next reads the file by name and could otherwise
        // find it incomplete.
        file.close();
        // A second call destroys the log made before, so a view that still points to that log must
        // not be used afterwards.
        heatLog_ = std::make_unique<HeatEventLog>(file.fileName());
        return *heatLog_;
    }

    ScopedLocale english{kEnglish};
    FixedReadingMonitors monitors;
    // This reference and the next bind to members of `monitors`, which therefore has to be
    // declared before them.
    ManualClock& clock = monitors.clock;
    QTemporaryDir& folder = monitors.folder;
    // Declared last, so the log is destroyed before the scratch folder that holds its file.
    std::unique_ptr<HeatEventLog> heatLog_;
};

TEST_F(InsightsViewFixture, TheBundleWithAndWithoutAReadingAndASerial) {
    BatterySnapshot reading = InsightsDemo::wornSnapshot(kNow);
    SleepDrainDetective sleep(folder.filePath("sleepdrain.json"), Defaults::suite("insights-bundle"));
    sleep.setSessions({session(80, 70, false, false)});

    InsightsView withReading(&monitor(reading), &heatLog({heatEvent(44, 1)}), &sleep, true, std::nullopt, clock);
    DataExport::Bundle bundle = withReading.everything(kNow);
    EXPECT_EQ(bundle.app, "Brightwell");
    EXPECT_EQ(bundle.summary.exportedAt, kNow);
    EXPECT_EQ(bundle.summary.cycleCount, 673);
    EXPECT_EQ(bundle.summary.maxCapacitymAh, 4187);
    EXPECT_EQ(bundle.summary.designCapacitymAh, 5300);
    EXPECT_EQ(bundle.summary.serial, QString("QA"));
    EXPECT_EQ(bundle.heatEvents.size(), 1);
    EXPECT_EQ(bundle.sleepSessions, sleep.sessions());
    const QJsonObject document = QJsonDocument::fromJson(*DataExport::encode(bundle)).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical, whatever order
    // the encoder writes in.
    EXPECT_EQ(document.keys(), (QStringList{"app", "heatEvents", "history", "sleepSessions", "summary"}));
    EXPECT_EQ(document["summary"].toObject()["exportedAt"].toString(), "2025-03-01T09:30:00Z");

    // The first view's monitor took its own copy of the reading, so this change affects only the
    // next one.
    reading.serial.reset();
    InsightsView noSerial(&monitor(reading), nullptr, nullptr, true, std::nullopt, clock);
    const QJsonObject summary =
        QJsonDocument::fromJson(*DataExport::encode(noSerial.everything(kNow))).object()["summary"].toObject();
    // A missing serial leaves the key out altogether. The check for cycleCount shows that the
    // summary itself is present, since an absent summary would also lack a serial.
    EXPECT_FALSE(summary.contains("serial"));
    EXPECT_TRUE(summary.contains("cycleCount"));

    InsightsView noReading(&monitor(std::nullopt), nullptr, nullptr, true, std::nullopt, clock);
    const DataExport::Bundle empty = noReading.everything(kNow);
    // Without a reading the export time is the only summary field filled in, and the null heat and
    // sleep sources give empty lists.
    EXPECT_EQ(empty.summary, DataExport::SnapshotSummary{kNow});
    EXPECT_TRUE(empty.heatEvents.isEmpty());
    EXPECT_TRUE(empty.sleepSessions.isEmpty());
}

TEST_F(InsightsViewFixture, ExportedFileAfterSuccessFailureAndLeavingTheTab) {
    InsightsView view(&monitor(InsightsDemo::wornSnapshot(kNow)), nullptr, nullptr, true, std::nullopt, clock);
    QStringList revealed;
    view.setRevealer([&](const QString& path) { revealed.append(path); });
    QStringList products;
    const auto writes = [&](std::optional<QString> result) {
        return [&products, result](const BatterySnapshot&, const QString& product) {
            products.append(product);
            return result;
        };
    };
    EXPECT_FALSE(view.exportedURL());

    view.exportReportCard(writes(QString("/downloads/report.png")));
    EXPECT_EQ(view.exportedURL(), QString("/downloads/report.png"));
    EXPECT_TRUE(view.exportArea()->isNoteShown());
    // A failed export also clears the path and note left by the earlier success, so the tab never
    // offers a file from a previous attempt.
    view.exportReportCard(writes(std::nullopt));
    EXPECT_FALSE(view.exportedURL());
    EXPECT_FALSE(view.exportArea()->isNoteShown());
    // One path for two exports: only the successful one is revealed, though the writer ran both
    // times.
    EXPECT_EQ(revealed, QStringList{"/downloads/report.png"});
    EXPECT_EQ(products, (QStringList{"Brightwell", "Brightwell"}));

    view.exportReportCard(writes(QString("/downloads/report.pdf")));
    // Entering the tab keeps the exported path; leaving it, two lines on, is what clears it.
    view.setActive(true);
    EXPECT_TRUE(view.exportedURL());
    view.setActive(false);
    EXPECT_FALSE(view.exportedURL());
    EXPECT_FALSE(view.exportArea()->isNoteShown());
}

TEST_F(InsightsViewFixture, TheHeatCardFollowsTheChosenUnit) {
    Defaults::standard().setText("tempUnit", "fahrenheit");
    InsightsView view(&monitor(std::nullopt), nullptr, nullptr, true, std::nullopt, clock);
    // Lets show() deliver its events without putting a window on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();  // a tab shown reads the unit afresh
    // Removed as soon as the view has read it, so the shared setting does not carry over into
    // other tests. The cards keep the unit they were filled with.
    Defaults::standard().remove("tempUnit");
    QStringList texts;
    for (const InsightsCard* card : view.findChildren<InsightsCard*>()) {
        for (const auto& block : card->cardContent().blocks) {
            // get_if gives null for blocks of other kinds, which are passed over.
            if (const auto* text = std::get_if<InsightsText>(&block)) texts.append(text->text);
        }
    }
    EXPECT_TRUE(texts.contains(QString::fromUtf8("No heat events recorded (≥104°F). All cool so far.")))
        << texts.join('|').toStdString();
}

TEST_F(InsightsViewFixture, WithoutAReadingTheControlsAreOffAndNothingIsExported) {
    InsightsView view(&monitor(std::nullopt), nullptr, nullptr, true, std::nullopt, clock);
    EXPECT_FALSE(view.exportArea()->exportButton()->isEnabled());
    EXPECT_FALSE(view.exportArea()->menuButton()->isEnabled());
    bool called = false;
    // Called directly, past the disabled button, to show that the export itself refuses to run the
    // writer without a reading.
    view.exportReportCard([&](const BatterySnapshot&, const QString&) {
        called = true;
        return std::optional<QString>("/x");
    });
    EXPECT_FALSE(called);
    EXPECT_FALSE(view.exportedURL());
}

TEST_F(InsightsViewFixture, RenderWornBatteryDark) {
    SleepDrainDetective sleep(folder.filePath("sleepdrain.json"), Defaults::suite("insights-render"));
    // One charged and one drained session, so the picture holds both kinds of row: “+0%” in green,
    // and “−7%” in orange with its culprit.
    sleep.setSessions({session(80, 78, true, false), session(64, 57, false, false, {{"Backup", 900, "sync"}})});
    InsightsView view(&monitor(InsightsDemo::wornSnapshot(kNow)),
                      &heatLog({heatEvent(44.2, 5, QString("cc1plus")), heatEvent(41, 30)}), &sleep, true,
                      InsightsDemo::wornHistory(QString("wornheld"), kNow), clock);
    view.reveal(QString("/downloads/report.png"));
    expectMatchesApproved(renderView(view, 368, Appearance::Dark), "tabs/insights-worn-dark");
}

// With no reading, logs or history, the picture records the empty states of the cards.
TEST_F(InsightsViewFixture, RenderWithoutAReadingLight) {
    InsightsView view(&monitor(std::nullopt), nullptr, nullptr, true, std::nullopt, clock);
    expectMatchesApproved(renderView(view, 368, Appearance::Light), "tabs/insights-empty-light");
}

}  // namespace
