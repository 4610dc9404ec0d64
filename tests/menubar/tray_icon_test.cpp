#include "menubar/tray_icon.h"

#include "approved_image.h"
#include "test_support.h"
#include "ui/palette.h"

#include <QPainter>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Metric = MenuBarSettings::Metric;
using IconStyle = MenuBarSettings::IconStyle;

class TrayIconTest : public ::testing::Test {
protected:
    TrayIconTest() { icon.label.settings = &settings; }
    ~TrayIconTest() override { store.removePersistentDomain(); }

    TrayIcon at(qint64 percent, bool charging = false) {
        BatterySnapshot snapshot;
        snapshot.percent = percent;
        snapshot.isCharging = charging;
        snapshot.isPluggedIn = charging;
        TrayIcon copy = icon;
        copy.label.snapshot = snapshot;
        return copy;
    }

    Defaults store = Defaults::suite("test.trayicon." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings settings{store};
    TrayIcon icon;
};

// Share of a picture's pixels that are not transparent.
double coverage(const QImage& image, const QRect& area) {
    int covered = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) covered += qAlpha(image.pixel(x, y)) > 0;
    return static_cast<double>(covered) / (area.width() * area.height());
}

TEST(TrayIconLayoutTest, PartsStayInsideTheSquareAndApart) {
    struct Case {
        const char* name;
        int pixels;
        bool gauge, text, mug;
    };
    const Case cases[] = {
        {"16 gauge and text", 16, true, true, false},   {"22 gauge and text", 22, true, true, false},
        {"64 gauge, text, mug", 64, true, true, true},  {"16 gauge alone", 16, true, false, false},
        {"24 gauge alone, mug", 24, true, false, true}, {"32 text alone", 32, false, true, false},
        {"22 text and mug", 22, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayIconLayout layout = layOutTrayIcon(c.pixels, c.gauge, c.text, c.mug);
        const QRectF square(0, 0, c.pixels, c.pixels);
        // The halo needs a pixel on every side.
        const QRectF inner = square.adjusted(1, 1, -1, -1);
        EXPECT_EQ(layout.gauge.isEmpty(), !c.gauge);
        EXPECT_EQ(layout.text.isEmpty(), !c.text);
        EXPECT_EQ(layout.mug.isEmpty(), !c.mug);
        for (const QRectF& part : {layout.gauge, layout.text, layout.mug}) {
            if (!part.isEmpty()) {
                EXPECT_TRUE(inner.contains(part)) << part.x() << "," << part.y();
            }
        }
        EXPECT_FALSE(layout.gauge.intersects(layout.text));
        EXPECT_FALSE(layout.gauge.intersects(layout.mug));
        EXPECT_FALSE(layout.mug.intersects(layout.text));
        if (c.gauge && !c.text && !c.mug) {
            EXPECT_NEAR(layout.gauge.center().y(), c.pixels / 2.0, 0.5) << "a lone gauge is centred";
        }
        if (c.text) {
            EXPECT_GE(layout.text.height(), c.pixels * 0.45) << "the digits get the larger part";
        }
    }
}

TEST_F(TrayIconTest, SetHoldsOneSquarePerSizeFrom16To128) {
    const QList<int> expected{16, 22, 24, 32, 44, 48, 64, 96, 128};
    EXPECT_EQ(TrayIcon::pixelSizes(), expected);
    const QList<QImage> set = at(62).renderSet();
    ASSERT_EQ(set.size(), expected.size());
    for (qsizetype i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].size(), QSize(expected[i], expected[i]));
        EXPECT_EQ(set[i].devicePixelRatio(), 1.0);
    }
}

TEST_F(TrayIconTest, TextIsTheFirstMetricWithoutPercentOnSmallSquares) {
    struct Case {
        const char* name;
        IconStyle style;
        QList<Metric> metrics;
        bool smart;
        bool showsText;
        int pixels;
        QString text;
    };
    const Case cases[] = {
        {"percent at 16", IconStyle::Gauge, {Metric::Percentage}, false, true, 16, "62"},
        {"percent at 24", IconStyle::Gauge, {Metric::Percentage}, false, true, 24, "62"},
        {"percent at 32", IconStyle::Gauge, {Metric::Percentage}, false, true, 32, "62%"},
        {"inside keeps its percentage", IconStyle::Inside, {Metric::Percentage}, false, true, 48, "62%"},
        {"first of two metrics", IconStyle::Gauge, {Metric::Time, Metric::Percentage}, false, true, 22, "2h5m"},
        {"no metric, gauge only", IconStyle::Gauge, {}, false, true, 22, ""},
        {"no icon, no metric: percent", IconStyle::None, {}, false, true, 32, "62%"},
        {"smart on battery: time left", IconStyle::Gauge, {Metric::Percentage}, true, true, 22, "2h5m"},
        {"the host draws the text", IconStyle::Gauge, {Metric::Percentage}, false, false, 32, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setIconStyle(c.style);
        settings.setMetrics(c.metrics);
        settings.setSmart(c.smart);
        TrayIcon tray = at(62);
        tray.label.snapshot->timeToEmptyMinutes = 125;
        tray.showsText = c.showsText;
        EXPECT_EQ(tray.text(c.pixels), c.text);
    }
    TrayIcon none = icon;
    EXPECT_EQ(none.text(22), QString::fromUtf8("—")) << "no reading";
}

TEST_F(TrayIconTest, DigitsFillTheLowerPartOnlyWhenThePictureCarriesThem) {
    settings.setMetrics({Metric::Percentage});
    TrayIcon withText = at(62);
    TrayIcon gaugeOnly = withText;
    gaugeOnly.showsText = false;
    EXPECT_GT(coverage(withText.render(22), QRect(0, 12, 22, 9)), 0.2);
    EXPECT_EQ(coverage(gaugeOnly.render(22), QRect(0, 19, 22, 3)), 0.0) << "no digits where the host draws the text";
    EXPECT_NE(withText.cacheKey(), gaugeOnly.cacheKey());
}

TEST_F(TrayIconTest, KeyFollowsWhatThePictureShows) {
    const QString base = at(62).cacheKey();
    EXPECT_EQ(at(62).cacheKey(), base);
    EXPECT_NE(at(63).cacheKey(), base);
    EXPECT_NE(at(62, true).cacheKey(), base);
    TrayIcon light = at(62);
    light.label.colorScheme = Appearance::Light;
    EXPECT_NE(light.cacheKey(), base);
    TrayIcon awake = at(62);
    awake.label.keepAwakeActive = true;
    EXPECT_NE(awake.cacheKey(), base);
    settings.setIconStyle(IconStyle::Dot);
    EXPECT_NE(at(62).cacheKey(), base);
}

// A sheet of squares at 16, 22 and 32 px, with digits and gauge-only, on a panel of the same
// brightness and on one of the other (where only the halo keeps them legible); one row per state.
QImage sheet(Appearance look, const std::function<TrayIcon(qint64, bool)>& make) {
    constexpr int kCell = 36;
    const QList<int> sizes{16, 22, 32};
    const std::pair<qint64, bool> states[] = {{9, false}, {62, false}, {62, true}};
    const QColor dark(43, 43, 46), light(236, 236, 238);
    const QColor own = look == Appearance::Dark ? dark : light;
    const QColor other = look == Appearance::Dark ? light : dark;
    QImage image(kCell * 12, kCell * 3, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, kCell * 6, image.height()), own);
    painter.fillRect(QRect(kCell * 6, 0, kCell * 6, image.height()), other);
    for (int row = 0; row < 3; ++row) {
        TrayIcon tray = make(states[row].first, states[row].second);
        tray.label.colorScheme = look;
        for (int column = 0; column < 12; ++column) {
            tray.showsText = (column % 6) < 3;
            const int pixels = sizes[column % 3];
            const QPoint at(column * kCell + (kCell - pixels) / 2, row * kCell + (kCell - pixels) / 2);
            painter.drawImage(at, tray.render(pixels));
        }
    }
    return image;
}

TEST_F(TrayIconTest, RendersMatchTheApprovedSquares) {
    settings.setMetrics({Metric::Percentage});
    const auto make = [this](qint64 percent, bool charging) { return at(percent, charging); };
    expectMatchesApproved(sheet(Appearance::Dark, make), "menubar/tray-icons-dark");
    expectMatchesApproved(sheet(Appearance::Light, make), "menubar/tray-icons-light");
}

}  // namespace
