/*
 * Checks the demo data and the layouts behind the web shots. Two tests hold made-up battery
 * histories to known rows through one shared helper, with a fixed present moment so that dates and
 * rounding come out the same on every run. Another maps command lines to a picture scale. The
 * panel and widget sheet tests render widgets with AssetRun::render and probe single pixels, where
 * solid red content or the alpha value tells what lies at that point.
 */
#include "tools/render/web_shots.h"

#include "tools/render/asset_run.h"
#include "ui/palette.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace RenderWebShots;

const Date kShotsNow{800000000};
constexpr double kShotsDay = 86400;

// One expected sample, with index counted from the oldest day at 0. The date is not a field,
// because expectRows derives it from the index.
struct HealthRow {
    const char* name;
    qsizetype index;
    qint64 healthPercent;
    qint64 cycleCount;
    qint64 maxCapacitymAh;
};

void expectRows(const QList<HealthSample>& samples, const std::vector<HealthRow>& rows) {
    for (const HealthRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Stops before the list is read past its end; the ASSERT leaves this helper only, not the
        // calling test.
        ASSERT_LT(row.index, samples.size());
        const HealthSample& sample = samples[row.index];
        EXPECT_EQ(sample.healthPercent, row.healthPercent);
        EXPECT_EQ(sample.cycleCount, row.cycleCount);
        EXPECT_EQ(sample.maxCapacitymAh, row.maxCapacitymAh);
        // The last sample falls on the present moment and each one before it a day earlier: index
        // 0 of 120 lies 119 × 86400 = 10281600 seconds back.
        EXPECT_EQ(sample.date, kShotsNow.addingSeconds(-(samples.size() - 1 - row.index) * kShotsDay));
    }
}

TEST(WebShotsDemo, HealthyBatteryHistory) {
    const QList<HealthSample> samples = webDemoHealth(kShotsNow);
    // With d the days before today, index 115 gives d = 4: v = 98 − 230/119 + 0.5 = 96.567, shown
    // as 97, cycles 219 − ⌊2.4⌋ = 217 and capacity 86.94 × 96.567 = 8395.6, shown as 8396.
    ASSERT_EQ(samples.size(), 120);
    // v = 98 − 2i/119, +0.5 every fifth day from the first, −0.4 three days later; cycles
    // 219 − ⌊0.6 d⌋; capacity 86.94 v, both rounded halves away from zero.
    expectRows(samples, {
                            {"first day, 98.5 rounds up", 0, 99, 148, 8564},
                            {"ripple down", 3, 98, 150, 8481},
                            {"ripple up", 5, 98, 151, 8556},
                            {"0.6 × 5 is exactly 3", 114, 96, 216, 8354},
                            {"four days ago", 115, 97, 217, 8396},
                            {"today", 119, 96, 219, 8346},
                        });
}

TEST(WebShotsDemo, WornBatteryHistoryHoldsForItsLastWeek) {
    const QList<HealthSample> samples = webWornHealth(kShotsNow);
    // Index 2 is 107 days back: v = 87.5 − 8/102 − 1 = 86.42, shown as 86, and cycles are 673 −
    // ⌊256.8⌋ = 417. The held week is indexes 103 to 109, where the percentage stays 79 while the
    // capacity still moves.
    ASSERT_EQ(samples.size(), 110);
    // v = 87.5 − 4i/102, +1 when i leaves 0 and −1 when it leaves 2 divided by 4, then the held
    // week; cycles 673 − ⌊2.4 d⌋; capacity 53 v.
    expectRows(samples, {
                            {"first day, 53 × 88.5 = 4690.5 rounds up", 0, 89, 412, 4691},
                            {"dip", 2, 86, 417, 4580},
                            {"79.0", 103, 79, 659, 4187},
                            {"79.0 again", 104, 79, 661, 4187},
                            {"79.2", 105, 79, 664, 4198},
                            {"78.8", 106, 79, 666, 4176},
                            {"79.0 once more", 107, 79, 669, 4187},
                            {"79.1", 108, 79, 671, 4192},
                            {"78.9, today", 109, 79, 673, 4182},
                        });
}

// The flag counts at either side of the render argument, but only as a whole word: "--pressed"
// leaves the scale at 2.
TEST(WebShotsDemo, PressDoublesThePanelScale) {
    const struct {
        QStringList arguments;
        double scale;
    } cases[] = {
        {{"kestrin", "-uiTestingRenderWebShots", "out"}, 2},
        {{"kestrin", "-uiTestingRenderWebShots", "out", "--press"}, 4},
        {{"kestrin", "--press", "-uiTestingRenderWebShots", "out"}, 4},
        {{"kestrin", "-uiTestingRenderWebShots", "out", "--pressed"}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webShotScale(c.arguments), c.scale) << c.arguments.join(' ').toStdString();
}

const QRgb kRed = qRgb(255, 0, 0);

// A block of one colour at a fixed height.
class Block : public QWidget {
public:
    explicit Block(int height) { setFixedSize(static_cast<int>(Panel::kContentWidth), height); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(WebShotsPanel, TallContentIsCutAtTheBottomAndShortContentLeavesSpace) {
    // One block is taller than the content area and one shorter, so each pass takes a different
    // branch at the end.
    for (const int height : {2000, 100}) {
        SCOPED_TRACE(height);
        Panel panel(PopoverView::Tab::History, new Block(height));
        // At scale 1 a widget coordinate is also an image pixel, so the geometry below can be used
        // for probing as it is.
        const QImage image = AssetRun::render(&panel, 1, true);
        ASSERT_EQ(image.size(), QSize(400, 664));
        EXPECT_EQ(panel.size(), QSize(400, 664));

        const QRect area = panel.contentArea()->geometry();
        EXPECT_EQ(area.width(), 368);
        EXPECT_EQ(panel.content()->geometry(), QRect(0, 0, 368, height)) << "at its own height, from the top";
        EXPECT_EQ(image.pixel(area.center().x(), area.top()), kRed);
        // Below the area lie the divider and the footer, never the content.
        EXPECT_NE(image.pixel(area.center().x(), area.bottom() + 4), kRed);
        if (height > area.height()) {
            // QRect::bottom() is the last row inside the area, so the cut content must still reach
            // it.
            EXPECT_EQ(image.pixel(area.center().x(), area.bottom()), kRed);
        } else {
            // Ten rows below the end of the short block the panel's own background shows.
            EXPECT_EQ(image.pixel(area.center().x(), area.top() + height + 10),
                      Palette::webPanelBackground.rgb());
        }
    }
}

TEST(WebShotsPanel, WidgetSheetIsTransparentOutsideItsCards) {
    const WidgetSnapshot onBattery = webWidgetSnapshot(kShotsNow);
    // The same snapshot serves both arguments, since only the alpha is probed. The caller owns the
    // sheet, which the unique_ptr deletes.
    std::unique_ptr<QWidget> sheet(webWidgetSheet(onBattery, onBattery, kShotsNow));
    const QImage image = AssetRun::render(sheet.get(), 3, false);
    ASSERT_EQ(image.size(), QSize(1332, 1314));
    const struct {
        const char* name;
        QPoint point;  // in points
        int alpha;
    } cases[] = {
        {"margin", {20, 20}, 0},
        {"medium card", {200, 120}, 255},
        {"between the rows", {200, 219}, 0},
        {"first small card", {120, 300}, 255},
        {"between the small cards", {222, 300}, 0},
        {"second small card", {320, 300}, 255},
        {"bottom margin", {200, 420}, 0},
    };
    // The sheet is 444 × 438 points at scale 3, so each point is multiplied by 3 to reach its
    // pixel.
    for (const auto& c : cases) EXPECT_EQ(image.pixelColor(c.point * 3).alpha(), c.alpha) << c.name;
}

}  // namespace
