/*
 * Checks the battery picture a tray shows: where its parts lie, which text it carries, when its
 * cache key changes, and whether its states can be told apart at small sizes. The fixture hands
 * out trays that share one settings object, so a test sets style and metrics there and adjusts
 * snapshot, colour scheme or text flag on its own copy. Rendered pictures are then read pixel by
 * pixel, some laid over a light or dark panel first, or gathered into a sheet and compared with an
 * approved image. Layout and mark shapes are tested without the fixture.
 */
#include "menubar/tray_icon.h"

#include "approved_image.h"
#include "test_support.h"
#include "ui/palette.h"

#include <QPainter>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using Metric = MenuBarSettings::Metric;
using IconStyle = MenuBarSettings::IconStyle;

// The members depend on their declaration order: the settings are built on the store, and the icon
// is given the address of the settings.
class TrayIconTest : public ::testing::Test {
protected:
    // `icon` serves as a template. Copies of it carry the same pointer, so a settings change also
    // reaches trays handed out earlier, and no copy may outlive the fixture.
    TrayIconTest() { icon.label.settings = &settings; }
    // The destructor body runs before the members are destroyed, so the store still exists when
    // its domain is removed.
    ~TrayIconTest() override { store.removePersistentDomain(); }

    // Charging implies plugged in here, so a test that wants the held state overwrites isPluggedIn
    // afterwards. The copy has a snapshot to write through, while the bare `icon` is never given
    // one.
    TrayIcon at(qint64 percent, bool charging = false) {
        BatterySnapshot snapshot;
        snapshot.percent = percent;
        snapshot.isCharging = charging;
        snapshot.isPluggedIn = charging;
        TrayIcon copy = icon;
        copy.label.snapshot = snapshot;
        return copy;
    }

    // A fresh UUID in the suite name keeps tests running side by side, or the leftovers of a run
    // that broke off, from sharing settings.
    Defaults store = Defaults::suite("test.trayicon." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings settings{store};
    TrayIcon icon;
};

// Share of a picture's pixels that are not transparent.
double coverage(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() are its last row and column, hence the <= in the loops:
    // QRect(0, 12, 22, 9) covers rows 12 to 20, 198 pixels. The area must lie inside the image and
    // must not be empty, since its size is the divisor.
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
        // A part that was not asked for must come back empty, and one that was asked for must not.
        EXPECT_EQ(layout.gauge.isEmpty(), !c.gauge);
        EXPECT_EQ(layout.text.isEmpty(), !c.text);
        EXPECT_EQ(layout.mug.isEmpty(), !c.mug);
        // QRectF::contains() is false for an empty rectangle, so absent parts are skipped. For a
        // 16 px square the inner box runs from 1 to 15.
        for (const QRectF& part : {layout.gauge, layout.text, layout.mug}) {
            if (!part.isEmpty()) {
                EXPECT_TRUE(inner.contains(part)) << part.x() << "," << part.y();
            }
        }
        // An empty rectangle intersects nothing, so these hold by themselves where a part is
        // absent. Rectangles that only share an edge do not intersect either.
        EXPECT_FALSE(layout.gauge.intersects(layout.text));
        EXPECT_FALSE(layout.gauge.intersects(layout.mug));
        EXPECT_FALSE(layout.mug.intersects(layout.text));
        // At 16 px the centre may lie between 7.5 and 8.5, which leaves room for snapping to whole
        // pixels.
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
    // A wrong count has to end the test here, because the loop indexes both lists with the same i.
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
        {"inside: the level is in the battery", IconStyle::Inside, {Metric::Percentage}, false, true, 48, ""},
        {"inside: the next metric under it", IconStyle::Inside, {Metric::Percentage, Metric::Time}, false, true, 22,
         "2h5m"},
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
        // 125 minutes are 2 h 5 min, hence "2h5m". The time is set in every case, so the percent
        // cases also show that a known time stays out unless the settings ask for it.
        tray.label.snapshot->timeToEmptyMinutes = 125;
        tray.showsText = c.showsText;
        EXPECT_EQ(tray.text(c.pixels), c.text);
    }
    // Taken from the template instead of at(), so there is no snapshot to read a level from.
    TrayIcon none = icon;
    EXPECT_EQ(none.text(22), QString::fromUtf8("—")) << "no reading";
}

TEST_F(TrayIconTest, DigitsFillTheLowerPartOnlyWhenThePictureCarriesThem) {
    settings.setMetrics({Metric::Percentage});
    TrayIcon withText = at(62);
    TrayIcon gaugeOnly = withText;
    gaugeOnly.showsText = false;
    // Rows 12 to 20 hold 198 pixels, so at least 40 of them must be painted.
    EXPECT_GT(coverage(withText.render(22), QRect(0, 12, 22, 9)), 0.2);
    // These are the two bottom rows. Comparing with exactly 0.0 is sound because a count of zero
    // divides to exactly zero.
    EXPECT_EQ(coverage(gaugeOnly.render(22), QRect(0, 20, 22, 2)), 0.0) << "no digits where the host draws the text";
    // The flag has to be part of the key, or a cache could hand out the picture with digits where
    // the one without is wanted.
    EXPECT_NE(withText.cacheKey(), gaugeOnly.cacheKey());
}

TEST_F(TrayIconTest, KeyFollowsWhatThePictureShows) {
    const QString base = at(62).cacheKey();
    // Equal state must give an equal key even from a separate copy, or a cached picture would
    // never be found again.
    EXPECT_EQ(at(62).cacheKey(), base);
    EXPECT_NE(at(63).cacheKey(), base);
    EXPECT_NE(at(62, true).cacheKey(), base);
    TrayIcon light = at(62);
    light.label.colorScheme = Appearance::Light;
    EXPECT_NE(light.cacheKey(), base);
    TrayIcon awake = at(62);
    awake.label.keepAwakeActive = true;
    EXPECT_NE(awake.cacheKey(), base);
    // The style comes last because the trays share the settings: changed earlier, it would make
    // the later keys differ from base by itself and hide a missing part. `base` is a string and
    // keeps its old value.
    settings.setIconStyle(IconStyle::Dot);
    EXPECT_NE(at(62).cacheKey(), base);
}

// The picture laid over a panel of `panel`'s colour.
QImage onPanel(const QImage& picture, const QColor& panel) {
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // The opaque fill makes the result opaque too, so its pixels can be read as plain colours
    // without regard to alpha.
    image.fill(panel);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    return image;
}

// The picture over a panel in greys: what is left of it on a monochrome theme or to an eye that
// does not tell green from grey.
QImage greyOnPanel(const QImage& picture, const QColor& panel) {
    return onPanel(picture, panel).convertToFormat(QImage::Format_Grayscale8);
}

// Pixels whose grey differs by more than a clear step between two pictures of one size.
int clearlyDifferent(const QImage& first, const QImage& second) {
    // A difference of 80 does not count, 81 does. The second picture is read at the first one's
    // coordinates, so it must not be smaller.
    int count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            count += std::abs(qGray(first.pixel(x, y)) - qGray(second.pixel(x, y))) > 80;
    return count;
}

// Charging, held (plugged in, not charging) and on battery at one level are told apart by shape
// and brightness alone, at the trays' sizes, on light and dark panels, with the digits in the
// picture and without them (GNOME draws the text beside the picture); the digits stay green
// while charging where the picture carries them.
TEST_F(TrayIconTest, ChargingHeldAndOnBatteryDifferInShapeAtTraySizes) {
    const QColor lightPanel(236, 236, 238), darkPanel(43, 43, 46);
    for (const IconStyle style : {IconStyle::Gauge, IconStyle::Inside}) {
        settings.setIconStyle(style);
        settings.setMetrics({Metric::Percentage});
        for (const int pixels : {16, 22, 24}) {
            for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
                for (const bool showsText : {true, false}) {
                    SCOPED_TRACE(testing::Message() << (style == IconStyle::Inside ? "inside, " : "gauge, ") << pixels
                                                    << " px, " << (look == Appearance::Dark ? "dark" : "light")
                                                    << (showsText ? ", digits" : ", gauge alone"));
                    const QColor panel = look == Appearance::Dark ? darkPanel : lightPanel;
                    // at() sets isPluggedIn equal to charging, so it is overwritten here. The pair
                    // (false, true) is the held state, which at() alone cannot give.
                    const auto picture = [&](bool charging, bool plugged) {
                        TrayIcon tray = at(62, charging);
                        tray.label.snapshot->isPluggedIn = plugged;
                        tray.label.colorScheme = look;
                        tray.showsText = showsText;
                        return greyOnPanel(tray.render(pixels), panel);
                    };
                    const QImage onBattery = picture(false, false);
                    const QImage charging = picture(true, true);
                    const QImage held = picture(false, true);
                    // The least number of differing pixels grows with the square: 16, 22 and 24
                    // against the battery state, and half of that, 8, 11 and 12, between charging
                    // and held.
                    EXPECT_GE(clearlyDifferent(charging, onBattery), pixels) << "charging looks like on battery";
                    EXPECT_GE(clearlyDifferent(held, onBattery), pixels) << "held looks like on battery";
                    EXPECT_GE(clearlyDifferent(charging, held), pixels / 2) << "charging looks like held";
                }
            }
        }
    }

    // The loop above ends with the inside style, so the gauge style is set again before the digits
    // are looked for in the layout's text box. The metrics are still Percentage.
    settings.setIconStyle(IconStyle::Gauge);
    for (const int pixels : {16, 22, 24}) {
        for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
            SCOPED_TRACE(testing::Message() << pixels << " px, " << (look == Appearance::Dark ? "dark" : "light"));
            const QColor panel = look == Appearance::Dark ? darkPanel : lightPanel;
            TrayIcon charging = at(27, true);
            charging.label.colorScheme = look;
            const QImage picture = onPanel(charging.render(pixels), panel);
            const TrayIconLayout layout = layOutTrayIcon(pixels, true, true, false, true);
            // toAlignedRect() grows the box to whole pixels, and the intersection keeps the reads
            // below inside the picture.
            const QRect text = layout.text.toAlignedRect().intersected(picture.rect());
            int ink = 0, green = 0;
            for (int y = text.top(); y <= text.bottom(); ++y) {
                for (int x = text.left(); x <= text.right(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    // Only pixels at least 40 grey steps from the panel count as ink. The light
                    // panel's grey is 236, so there ink is 196 or darker; this leaves out the
                    // faint edges of the strokes.
                    if (std::abs(qGray(pixel) - qGray(panel.rgb())) < 40) continue;
                    ++ink;
                    // Green must lead red by more than 40 and blue by more than 20, so (60, 180,
                    // 90) counts and a grey or white pixel cannot.
                    green += qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) > qBlue(pixel) + 20;
                }
            }
            // With no ink at all this compares 0 with 0 and fails, so missing digits do not pass.
            // With 40 ink pixels, 14 must be green.
            EXPECT_GT(green, ink / 3) << "the digits do not say charging";
        }
    }
}

// Where nothing tells the ground, the digits bring their own: light digits on an opaque dark
// plate, which no panel shows through.
TEST_F(TrayIconTest, OnAnUnknownGroundTheDigitsReadOnEither) {
    settings.setMetrics({Metric::Percentage});
    for (const int pixels : {16, 22, 24}) {
        SCOPED_TRACE(pixels);
        TrayIcon tray = at(62);
        tray.label.colorScheme = Appearance::Light;
        tray.groundUnknown = true;
        const QImage picture = tray.render(pixels);
        // One panel is enough for the greys, since the loop counts only fully opaque pixels and
        // those look the same over any panel.
        const QImage overLight = onPanel(picture, QColor(236, 236, 238));
        const QRect text = layOutTrayIcon(pixels, true, true, false).text.toAlignedRect().intersected(picture.rect());
        int light = 0, dark = 0, opaque = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                // The plate's rounded corners let the panel through.
                if (qAlpha(picture.pixel(x, y)) < 255) continue;
                ++opaque;
                // Pixels between the two limits, such as the smoothed edges of the digits, count
                // as neither light nor dark.
                light += qGray(overLight.pixel(x, y)) > 200;
                dark += qGray(overLight.pixel(x, y)) < 60;
            }
        }
        EXPECT_GE(opaque, text.width() * text.height() * 0.9) << "the plate covers the text's box";
        EXPECT_GE(light, pixels) << "the digits";
        EXPECT_GE(dark, pixels) << "their plate";
    }
}

// The marks are solid at their least size: every row of the bolt is at least two pixels wide
// (the tray digits' strokes are one to two), and the plug fills its box's middle.
TEST(TrayMarkTest, TheMarksStaySolidAtTheirLeastSize) {
    for (const int height : {7, 8, 10, 14}) {
        SCOPED_TRACE(height);
        const int width = static_cast<int>(std::round(height * kTrayBoltAspect));
        QImage bolt(width, height, QImage::Format_ARGB32_Premultiplied);
        bolt.fill(Qt::transparent);
        QPainter painter(&bolt);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(trayBoltPath(QRectF(0, 0, width, height)), Qt::black);
        // The painter must finish before the pixels are read.
        painter.end();
        for (int y = 0; y < height; ++y) {
            double row = 0;
            // The alpha sum measures the row's width in pixels, partly covered ones included: one
            // full pixel and two half covered ones make about 2. The limit of 1.9 leaves room for
            // rounding in the smoothing.
            for (int x = 0; x < width; ++x) row += qAlpha(bolt.pixel(x, y)) / 255.0;
            EXPECT_GE(row, 1.9) << "row " << y << " is a hairline";
        }
    }
    const QPainterPath plug = trayPlugPath(QRectF(0, 0, 6, 7));
    EXPECT_TRUE(plug.contains(QPointF(3, 3.5)));
    EXPECT_FALSE(plug.contains(QPointF(3, 0.5))) << "between the prongs";
}

// The inside style's digits at every size of the set. In the dark appearance a full battery is
// light, and only the digits are drawn in the halo's dark colour at full opacity (the halo itself
// is translucent).
TEST_F(TrayIconTest, InsideStyleWritesTheLevelIntoTheBatteryAtEverySize) {
    settings.setIconStyle(IconStyle::Inside);
    settings.setMetrics({Metric::Percentage});
    TrayIcon full = at(100);
    full.label.colorScheme = Appearance::Dark;
    for (int pixels : TrayIcon::pixelSizes()) {
        SCOPED_TRACE(pixels);
        const QImage image = full.render(pixels);
        int digitPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Both conditions are needed: full opacity leaves out the translucent halo, and
                // the grey limit leaves out the light battery.
                digitPixels += qAlpha(pixel) == 255 && qGray(pixel) < 64;
            }
        }
        // The division drops the remainder, so 16 px asks for 4 such pixels, 22 px for 5 and 128
        // px for 32.
        EXPECT_GE(digitPixels, pixels / 4) << "no digits inside the battery";
    }
}

// A sheet of squares at 16, 22, 24 and 32 px, with digits and gauge-only, on a panel of the same
// brightness and on one of the other (where only the halo keeps them legible); one row per state:
// 9 % and 62 % on battery, 27 % and 62 % charging, 62 % held (plugged in, not charging).
QImage sheet(Appearance look, const std::function<TrayIcon(qint64, bool)>& make) {
    // A cell leaves a margin of 2 px on each side of the largest square, 32 px.
    constexpr int kCell = 36;
    const QList<int> sizes{16, 22, 24, 32};
    const int sizeCount = static_cast<int>(sizes.size());
    struct State {
        qint64 percent;
        bool charging;
        bool plugged;
    };
    const State states[] = {{9, false, false}, {62, false, false}, {27, true, true}, {62, true, true}, {62, false, true}};
    constexpr int kRows = static_cast<int>(std::size(states));
    // Four sizes, with and without digits, on two panels make 16 columns, so the sheet is 576 by
    // 180 px.
    const int columns = 4 * sizeCount;
    const QColor dark(43, 43, 46), light(236, 236, 238);
    const QColor own = look == Appearance::Dark ? dark : light;
    const QColor other = look == Appearance::Dark ? light : dark;
    QImage image(kCell * columns, kCell * kRows, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // A new QImage has undefined contents, so the two fills must cover the whole sheet: 288 px for
    // each panel.
    painter.fillRect(QRect(0, 0, kCell * columns / 2, image.height()), own);
    painter.fillRect(QRect(kCell * columns / 2, 0, kCell * columns / 2, image.height()), other);
    for (int row = 0; row < kRows; ++row) {
        TrayIcon tray = make(states[row].percent, states[row].charging);
        // `make` knows only level and charging, so the last state becomes held here.
        tray.label.snapshot->isPluggedIn = states[row].plugged;
        // The scheme stays the same in both halves, so the right half shows pictures made for the
        // opposite panel.
        tray.label.colorScheme = look;
        for (int column = 0; column < columns; ++column) {
            // Column 13 is in the right half with inHalf 5, so it shows no text and takes
            // sizes[1], 22 px. Its square starts at x = 13 * 36 + 7 = 475.
            const int inHalf = column % (columns / 2);
            tray.showsText = inHalf < sizeCount;
            const int pixels = sizes[inHalf % sizeCount];
            const QPoint at(column * kCell + (kCell - pixels) / 2, row * kCell + (kCell - pixels) / 2);
            painter.drawImage(at, tray.render(pixels));
        }
    }
    return image;
}

TEST_F(TrayIconTest, RendersMatchTheApprovedSquares) {
    settings.setMetrics({Metric::Percentage});
    // The lambda captures `this`, so sheet(), which is no member, can still draw with the
    // fixture's settings. They must be set before sheet() renders.
    const auto make = [this](qint64 percent, bool charging) { return at(percent, charging); };
    expectMatchesApproved(sheet(Appearance::Dark, make), "menubar/tray-icons-dark");
    expectMatchesApproved(sheet(Appearance::Light, make), "menubar/tray-icons-light");
}

TEST_F(TrayIconTest, InsideStyleMatchesTheApprovedSquares) {
    settings.setIconStyle(IconStyle::Inside);
    settings.setMetrics({Metric::Percentage});
    const auto make = [this](qint64 percent, bool charging) { return at(percent, charging); };
    expectMatchesApproved(sheet(Appearance::Dark, make), "menubar/tray-icons-inside-dark");
    expectMatchesApproved(sheet(Appearance::Light, make), "menubar/tray-icons-inside-light");
}

}  // namespace
