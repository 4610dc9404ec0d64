/*
 * Checks the diagnostic that writes down a panel's geometry: reading the tab band's left edge from
 * pixels, the switch that turns it on, the log records with their limited number of images, and
 * the delayed passes. Pure helpers are tested with small bitmaps and values. The recorder is run
 * on real widgets and writes into a temporary directory. Tests that go through the switch change
 * the standard defaults, which outlive a single test, so each sets the state it needs.
 */
#include "panel/geometry_probe.h"

#include "event_wait.h"
#include "platform/defaults.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A bitmap at `scale` whose band rows (27 to 55 pt) carry dark ink from `inkColumn` pixels on.
QImage bandBitmap(int widthPx, int heightPx, std::optional<int> inkColumn) {
    // The ink covers the full height, so it crosses the band at any scale. `inkColumn` counts
    // pixels, not points: column 32 at scale 2 is expected as 16.0pt.
    QImage image(widthPx, heightPx, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (inkColumn) {
        QPainter painter(&image);
        painter.fillRect(QRect(*inkColumn, 0, widthPx - *inkColumn, heightPx), QColor(40, 40, 40));
    }
    return image;
}

TEST(GeometryProbeTest, TabBandInkIsReadFromThePixels) {
    struct Case {
        const char* name;
        QImage bitmap;
        double scale;
        QString expected;
    };
    QImage inkAboveBand = bandBitmap(200, 200, std::nullopt);
    // The temporary painter ends with this statement, so the drawing is complete before the bitmap
    // is copied into the cases.
    QPainter(&inkAboveBand).fillRect(QRect(10, 0, 50, 40), Qt::black);  // rows 0-39 only, above 54
    // At 2x, column 170 lies at 85 pt and is past the 80 pt limit. A height of 27 px at 1x has
    // rows 0 to 26 and so misses the band's first row.
    const Case cases[] = {
        {"ink 16 pt into a 2x bitmap", bandBitmap(400, 240, 32), 2, "16.0pt"},
        {"ink at 1x", bandBitmap(200, 120, 21), 1, "21.0pt"},
        {"ink beyond 80 pt", bandBitmap(400, 240, 170), 2, ">80pt"},
        {"no ink at all", bandBitmap(400, 240, std::nullopt), 2, ">80pt"},
        {"ink only above the band", inkAboveBand, 2, ">80pt"},
        {"eight pixels wide", bandBitmap(8, 240, 2), 1, "n/a"},
        {"eight pixels high", bandBitmap(200, 8, 2), 1, "n/a"},
        {"too short for the band", bandBitmap(200, 27, 2), 1, "n/a"},
        {"a null image", QImage(), 1, "n/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryProbe::tabBandInkX(c.bitmap, c.scale), c.expected) << c.name;

    // The left 30 columns are transparent and the rest is white, so here the light part is what
    // must be found as ink.
    QImage clear(200, 120, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(QRect(30, 0, 170, 120), Qt::white);
    EXPECT_EQ(GeometryProbe::tabBandInkX(clear, 1), "30.0pt") << "a pixel without colour counts 0";
}

TEST(GeometryProbeTest, SwitchAndLabels) {
    Defaults store = Defaults::suite("test.geometry.switch");
    EXPECT_FALSE(GeometryProbe::isEnabled({"kestrin"}, store));
    EXPECT_TRUE(GeometryProbe::isEnabled({"kestrin", "--betageometry"}, store));
    // The key now exists but holds text, which must not be taken for true.
    store.setText("BWLGeometryProbe", "yes");
    EXPECT_FALSE(GeometryProbe::isEnabled({"kestrin"}, store)) << "only a Boolean switches it on";
    store.setBoolean("BWLGeometryProbe", true);
    EXPECT_TRUE(GeometryProbe::isEnabled({"kestrin"}, store));
    // The suite has a fixed name, so a value left behind would make the first check fail in the
    // next run.
    store.removePersistentDomain();

    EXPECT_EQ(GeometryProbe::passLabel("show", 3), "show+3s");
    // 653.25 lies exactly between two values of one decimal and is expected as 653.2, not 653.3.
    EXPECT_EQ(GeometryProbe::rectDescription(QRectF(0, 11, 400, 653.25)), "(0.0,11.0 400.0x653.2)");
}

TEST(GeometryProbeTest, SwitchedOffNothingIsWrittenAnywhere) {
    QTemporaryDir scratch;
    // Neither geometryLine() nor the recorder is handed a store, so the switch has to be off in
    // the standard one.
    Defaults::standard().remove("BWLGeometryProbe");
    QWidget panel;
    // The directory does not exist yet, so its absence at the end shows that not even a folder was
    // made.
    GeometryRecorder recorder(scratch.path() + "/logs");
    testing::internal::CaptureStderr();
    GeometryProbe::geometryLine("measure[show] leadingX=16.00");
    recorder.probe("show-settled", &panel, &panel, &panel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(QDir(scratch.path() + "/logs").exists());
    EXPECT_EQ(recorder.snapshotBudget(), GeometryProbe::kSnapshotBudget);
}

TEST(GeometryProbeTest, SwitchedOnTheLineGoesToStandardErrorAndTheRecordToTheLog) {
    QTemporaryDir scratch;
    Defaults::standard().setBoolean("BWLGeometryProbe", true);
    testing::internal::CaptureStderr();
    GeometryProbe::geometryLine("measure[show] leadingX=17.00 hostLeading=0.00 -> -1.00");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[geometry] measure[show] leadingX=17.00 hostLeading=0.00 -> -1.00\n");

    QWidget panel;
    panel.resize(400, 664);
    GeometryRecorder recorder(scratch.path());
    recorder.probe("show-committed", &panel, &panel, &panel);
    recorder.probe("show-settled", &panel, &panel, &panel);
    // Switched off before the ASSERT below, which leaves the test on failure and would otherwise
    // leave the probe on for the tests after it.
    Defaults::standard().remove("BWLGeometryProbe");

    QFile log(scratch.path() + "/beta-geometry.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count("==== "), 2) << "the second record is appended";
    EXPECT_TRUE(text.contains("[show-settled]\n"));
}

// The panel's tree in small: content view, hosting view, a tab band 16 from the host's left edge
// and a scroll view below it.
struct PanelTree {
    // The widgets are children of `panel`, directly or through each other, so Qt deletes them with
    // it and the pointers own nothing.
    PanelTree() {
        panel.resize(400, 300);
        content = new QWidget(&panel);
        content->setGeometry(0, 0, 400, 300);
        // A plain child widget does not fill its background by itself. Without this the rendered
        // picture would lack the contrast between white content and black band that the ink
        // reading needs.
        content->setAutoFillBackground(true);
        content->setPalette(QPalette(Qt::white));
        host = new QWidget(content);
        host->setGeometry(0, 11, 400, 289);
        tabBand = new QWidget(host);
        // In the content's coordinates the band runs from y = 11 + 20 = 31 to 55, inside the rows
        // from 27 to 55 pt that are searched for ink.
        tabBand->setGeometry(16, 20, 368, 24);
        tabBand->setAutoFillBackground(true);
        tabBand->setPalette(QPalette(Qt::black));
        scroll = new QScrollArea(host);
        scroll->setGeometry(0, 60, 400, 200);
    }

    QWidget panel;
    QWidget* content = nullptr;
    QWidget* host = nullptr;
    QWidget* tabBand = nullptr;
    QScrollArea* scroll = nullptr;
};

TEST(GeometryProbeTest, ARecordDescribesTheTreeAndTheFirstTwelveSaveImages) {
    QTemporaryDir scratch;
    PanelTree tree;
    GeometryRecorder recorder(scratch.path());
    recorder.setMeasurements(
        {[&](QWidget*) { return std::optional<double>(16.0); }, [&](QWidget*) { return tree.tabBand; }});
    // A fixed time makes the heading and the file names predictable. All records share it, so only
    // their labels keep the image files apart.
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 30, 5), Qt::UTC);

    const QString first = recorder.record("show-settled", &tree.panel, tree.content, tree.host, now);
    EXPECT_TRUE(first.startsWith("==== 2025-03-01T12:30:05Z v")) << first.toStdString();
    EXPECT_TRUE(first.contains("[show-settled]\n"));
    EXPECT_TRUE(first.contains("bridged segmented leadingX=16.00 expected=16.0\n"));
    EXPECT_TRUE(first.contains("  [0] QWidget frame=(16.0,20.0 368.0x24.0)")) << first.toStdString();
    EXPECT_TRUE(first.contains("scroll[0] frame=(0.0,60.0 400.0x200.0)"));
    // The tab band starts 16 pt into the host, which sits at the content's left edge.
    EXPECT_TRUE(first.contains("tree.png inkX(tabBand)=16.0pt\n")) << first.toStdString();
    EXPECT_TRUE(QFile::exists(scratch.path() + "/geometry/2025-03-01T12-30-05Z-show-settled-tree.png"));

    // Starts at 2 because the record above has already used one image; the loop spends the rest of
    // the budget.
    for (int i = 2; i <= GeometryProbe::kSnapshotBudget; ++i) {
        recorder.record("tab-settled" + QString::number(i), &tree.panel, tree.content, tree.host, now);
    }
    EXPECT_EQ(recorder.snapshotBudget(), 0);
    // With the budget spent the text is still written in full, only the image and its line are
    // left out.
    const QString thirteenth = recorder.record("tab+1s", &tree.panel, tree.content, tree.host, now);
    EXPECT_TRUE(thirteenth.contains("bridged segmented"));
    EXPECT_FALSE(thirteenth.contains("tree.png"));
    EXPECT_FALSE(QFile::exists(scratch.path() + "/geometry/2025-03-01T12-30-05Z-tab+1s-tree.png"));
    EXPECT_EQ(QDir(scratch.path() + "/geometry").entryList({"*-tree.png"}).size(),
              GeometryProbe::kSnapshotBudget);
}

TEST(GeometryProbeTest, WithoutContentViewOrMeasurementsTheRecordSaysSo) {
    QTemporaryDir scratch;
    QWidget panel;
    GeometryRecorder recorder(scratch.path());
    // setMeasurements() was not called, hence "none" for the leading edge, and the null content
    // view leaves nothing to draw.
    const QString text =
        recorder.record("warmup-committed", &panel, nullptr, nullptr, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(text.contains("contentView: nil\n"));
    EXPECT_TRUE(text.contains("bridged segmented leadingX=none expected=16.0\n"));
    EXPECT_EQ(recorder.snapshotBudget(), GeometryProbe::kSnapshotBudget)
        << "no images without a content view";
}

TEST(GeometryProbeTest, DelayedPassesRunWhileTheShowingIsCurrent) {
    QStringList labels;
    bool current = true;
    auto context = std::make_unique<QObject>();
    GeometryProbe::scheduleProbePasses(
        context.get(), "show", [&] { return current; }, [&](const QString& label) { labels.append(label); },
        50);
    ASSERT_TRUE(waitFor([&] { return labels.size() >= 2; }));
    current = false;  // the showing ended after the 3 s pass
    // The event loop keeps running so that a further pass would have time to add its label; the
    // list must still end at 3 s.
    runEventLoopFor(500);
    EXPECT_EQ(labels, QStringList({"show+1s", "show+3s"}));

    GeometryProbe::scheduleProbePasses(
        context.get(), "tab", {}, [&](const QString& label) { labels.append(label); }, 5);
    // The context goes before the event loop has run again, so the passes just scheduled must be
    // dropped with it. `labels` still holds the two entries from above, hence the expected size of
    // 2.
    context.reset();  // the controller is gone
    runEventLoopFor(100);
    EXPECT_EQ(labels.size(), 2);
}

}  // namespace
