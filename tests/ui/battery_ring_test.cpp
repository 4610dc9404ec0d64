/*
 * Checks the battery ring's colours, arc length, badge and reuse of kept pictures. Most tests
 * paint a ring on a transparent image with room around it, then compute where a point of the
 * stroke or badge lands and compare that pixel with the expected colour, within a small tolerance.
 * Where the arc covers the track, the expected colour is blended by the same rule as the painting.
 * The last two tests compare whole images instead, one against a fresh paint and one against an
 * approved picture.
 */
#include "ui/battery_ring.h"

#include "approved_image.h"
#include "ui/blur_layer.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Pixels per point; the enlargement keeps a probe on a thin stroke away from its softened edges.
constexpr double kScale = 4;
// Room around the ring for the badge's overhang.
constexpr double kMargin = 8;

QImage renderRing(const BatteryRing& ring, Appearance appearance) {
    const double side = ring.sizes.size + 2 * kMargin;
    QImage image(QSize(static_cast<int>(side * kScale), static_cast<int>(side * kScale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    // A new QImage holds undefined pixels, and the track's probe depends on nothing lying beneath
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ring.paint(painter, QPointF(kMargin, kMargin), appearance);
    painter.end();
    return image;
}

// The pixel on the middle of the ring's stroke, `degrees` clockwise from the top.
QColor strokePixel(const QImage& image, const BatteryRing& ring, double degrees) {
    // The stroke lies wholly inside the ring's size, so its middle runs half a line width in from
    // the edge.
    const double radius = (ring.sizes.size - ring.sizes.line) / 2;
    const double angle = degrees * std::numbers::pi / 180;
    const double x = kMargin + ring.sizes.size / 2 + radius * std::sin(angle);
    // The image's y axis points down, so the cosine is subtracted: 0 degrees is the top and 90 the
    // right side.
    const double y = kMargin + ring.sizes.size / 2 - radius * std::cos(angle);
    return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

// Compares alpha as well as the colour channels, so a translucent track never passes for an opaque
// arc of the same hue.
bool near(const QColor& actual, const QColor& expected, int tolerance = 6) {
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    return std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance &&
           std::abs(a.blue() - e.blue()) <= tolerance && std::abs(a.alpha() - e.alpha()) <= tolerance;
}

std::string describe(const QColor& color) {
    const QColor c = color.toRgb();
    return QString("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .toStdString();
}

// `top` drawn over `bottom` (both straight, not premultiplied).
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    // With both colours fully transparent there is nothing to divide by below.
    if (a <= 0) return QColor(0, 0, 0, 0);
    const auto channel = [&](double t, double b) {
        // Each colour is weighted by its share of the final alpha, then divided by that alpha to
        // get back to a straight value. An opaque top gives a = 1 and comes back unchanged.
        return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a;
    };
    return QColor::fromRgbF(static_cast<float>(channel(top.redF(), bottom.redF())),
                            static_cast<float>(channel(top.greenF(), bottom.greenF())),
                            static_cast<float>(channel(top.blueF(), bottom.blueF())), static_cast<float>(a));
}

// The arc's colour as it shows over the track: white or black at 12 % of the primary colour.
QColor overTrack(const QColor& arc, Appearance look) {
    // An opaque arc hides the track entirely; the blend matters only for an arc colour with alpha
    // below 1.
    return over(arc, withOpacity(SystemColors::label.resolve(look), 0.12));
}

BatteryRing ringAt(std::optional<qint64> percent, bool charging = false, bool stale = false) {
    return BatteryRing{"iphone.gen3", percent, charging, stale, BatteryRing::kDeviceRingSizes};
}

TEST(BatteryRingTest, ArcColourByLevelChargingAndAge) {
    struct Case {
        const char* name;
        BatteryRing ring;
        DynamicColor expected;
    };
    // The levels sit on both sides of each limit: 10 is the last red and 20 the last orange.
    // Charging turns even 5 % green, and a stale reading takes the secondary colour even at 8 %.
    const Case cases[] = {
        {"10 %: red", ringAt(10), Palette::alertRed},
        {"11 %: orange", ringAt(11), Palette::awakeOrange},
        {"20 %: orange", ringAt(20), Palette::awakeOrange},
        {"21 %: green", ringAt(21), Palette::brandGreen},
        {"5 % charging: green", ringAt(5, true), Palette::brandGreen},
        {"stale: secondary", ringAt(80, false, true), SystemColors::secondaryLabel},
        {"stale and low: secondary", ringAt(8, false, true), SystemColors::secondaryLabel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ring.color(), c.expected) << c.name;
        for (Appearance look : {Appearance::Light, Appearance::Dark}) {
            // The first degrees of the arc are drawn in its colour whatever the level.
            const QColor probed = strokePixel(renderRing(c.ring, look), c.ring, 2);
            const QColor expected = overTrack(c.expected.resolve(look), look);
            EXPECT_TRUE(near(probed, expected))
                << c.name << (look == Appearance::Dark ? " dark: " : " light: ") << describe(probed)
                << " is not " << describe(expected);
        }
    }
}

TEST(BatteryRingTest, LightRingColoursDifferFromTheWidgetsOwn) {
    // The ring's green and orange are not the widget's green and amber in light; equal in dark.
    EXPECT_NE(Palette::brandGreen.light, Palette::goodGreen.light);
    EXPECT_NE(Palette::awakeOrange.light, Palette::warnAmber.light);
    EXPECT_EQ(Palette::brandGreen.dark, Palette::goodGreen.dark);
    EXPECT_EQ(Palette::awakeOrange.dark, Palette::warnAmber.dark);
}

TEST(BatteryRingTest, ArcCoversTheLevelAndNeverLessThanOnePercent) {
    // The floor of 0.01 is 3.6 degrees of arc, so the probe at 2 degrees in the colour test hits
    // the arc even on an empty battery. Levels above 100 are capped at a full circle.
    EXPECT_DOUBLE_EQ(BatteryRing::arcFraction(0), 0.01);
    EXPECT_DOUBLE_EQ(BatteryRing::arcFraction(1), 0.01);
    EXPECT_DOUBLE_EQ(BatteryRing::arcFraction(64), 0.64);
    EXPECT_DOUBLE_EQ(BatteryRing::arcFraction(150), 1.0);

    // Half a circle ends at 180 degrees, so the probes at 170 and 200 lie on either side of its
    // end.
    const BatteryRing half = ringAt(50);
    const QImage image = renderRing(half, Appearance::Dark);
    const QColor green = Palette::brandGreen.dark;
    EXPECT_TRUE(near(strokePixel(image, half, 90), green)) << "a quarter round";
    EXPECT_TRUE(near(strokePixel(image, half, 170), green)) << "just short of half";
    EXPECT_FALSE(near(strokePixel(image, half, 200), green)) << "past half";
    EXPECT_FALSE(near(strokePixel(image, half, 300), green)) << "three quarters round";

    const BatteryRing full = ringAt(150);
    EXPECT_TRUE(near(strokePixel(renderRing(full, Appearance::Dark), full, 350), green)) << "150 % is full";
}

TEST(BatteryRingTest, WithoutALevelOnlyTheTrackShows) {
    const BatteryRing ring = ringAt(std::nullopt, true);
    const QImage image = renderRing(ring, Appearance::Dark);
    // The track: white at 12 % over nothing.
    const QColor track = strokePixel(image, ring, 225);
    // The probe at 225 degrees is at the lower left, opposite the badge. The image beneath is
    // transparent, so the pixel is the track's own colour and alpha.
    EXPECT_TRUE(near(track, withOpacity(SystemColors::label.dark, 0.12))) << describe(track);
    // Charging without a level still shows the badge.
    EXPECT_TRUE(ring.showsBadge());
}

TEST(BatteryRingTest, BadgeOutlineIsNineHundredthsOfItsSizeAndAtLeastOne) {
    // Nine hundredths of 10 would be 0.9, which is raised to 1; 17 gives 1.53 and 12 gives 1.08,
    // both above the minimum.
    EXPECT_DOUBLE_EQ(BatteryRing::badgeOutlineWidth(10), 1.0);
    EXPECT_NEAR(BatteryRing::badgeOutlineWidth(17), 1.53, 1e-9);
    EXPECT_NEAR(BatteryRing::badgeOutlineWidth(12), 1.08, 1e-9);
}

TEST(BatteryRingTest, BadgeOverhangsTheTopTrailingCornerWhileChargingAndFresh) {
    const BatteryRing charging = ringAt(40, true);
    const QRectF badge = charging.badgeRect();
    const double b = charging.sizes.badge;
    // For a ring of 46 and a badge of 17 the overhang is 3.06: the badge spans 32.06 to 49.06
    // across and starts 3.06 above the ring.
    EXPECT_DOUBLE_EQ(badge.right(), charging.sizes.size + 0.18 * b);
    EXPECT_DOUBLE_EQ(badge.top(), -0.18 * b);
    EXPECT_DOUBLE_EQ(badge.width(), b);

    // Between the bolt and the rim, right of centre (clear of the ring), the badge is filled with
    // the ring's green.
    const QPointF probe = QPointF(kMargin, kMargin) + badge.center() + QPointF(b * 0.3, 0);
    // Renders afresh for each ring but probes the same spot, so a ring without a badge shows what
    // lies there instead.
    const auto badgePixel = [&](const BatteryRing& ring) {
        return renderRing(ring, Appearance::Light)
            .pixelColor(static_cast<int>(probe.x() * kScale), static_cast<int>(probe.y() * kScale));
    };
    EXPECT_TRUE(near(badgePixel(charging), Palette::brandGreen.light)) << describe(badgePixel(charging));
    BatteryRing stale = charging;
    // Still marked as charging, so it is the age alone that takes the badge away.
    stale.stale = true;
    EXPECT_FALSE(stale.showsBadge());
    EXPECT_FALSE(near(badgePixel(stale), Palette::brandGreen.light)) << "no badge when stale";
    EXPECT_FALSE(near(badgePixel(ringAt(40)), Palette::brandGreen.light)) << "no badge when not charging";
}

TEST(BatteryRingTest, ViewLeavesRoomForTheBadge) {
    BatteryRingView view(ringAt(40, true));
    // The overhang of 3.06 and half the outline, 0.765, are reserved on both sides, which keeps
    // the ring centred: 46 + 2 × 3.825 = 53.65, so a whole-number width must be at least 54.
    EXPECT_GE(view.width(), 46 + 2 * (17 * 0.18 + 1.53 / 2));
    EXPECT_EQ(view.width(), view.height());
}

// The callers' sizes in both appearances: a low, a charging, a full, a stale and a level-less ring.
// The track and the arc come from pictures kept across paints: a run of rings, each at its own
// place, scale and look, shows what each ring painted afresh shows.
TEST(BatteryRingTest, KeptStrokesShowEachRingAsPaintedAfresh) {
    struct Case {
        const char* name;
        BatteryRing ring;
        double scale;
        QPointF origin;
        Appearance look;
    };
    const BatteryRing::Sizes card = BatteryRing::kDevicesCardSizes;
    const BatteryRing::Sizes row = BatteryRing::kWidgetRowSizes;
    // The order matters. Each ring is painted while the pictures of the one before are still kept,
    // and neighbours differ in place, level, look, age, size or scale, so a picture reused for the
    // wrong ring would show. The repeated first ring covers rightful reuse.
    const Case cases[] = {
        {"80 %", {"iphone", 80, false, false, card}, 1, {6, 6}, Appearance::Light},
        {"80 % again", {"iphone", 80, false, false, card}, 1, {6, 6}, Appearance::Light},
        {"80 % elsewhere", {"iphone", 80, false, false, card}, 1, {9, 4}, Appearance::Light},
        {"64 %", {"iphone", 64, false, false, card}, 1, {6, 6}, Appearance::Light},
        {"15 %, orange", {"iphone", 15, false, false, card}, 1, {6, 6}, Appearance::Light},
        {"dark", {"iphone", 64, false, false, card}, 1, {6, 6}, Appearance::Dark},
        {"stale", {"iphone", 64, false, true, card}, 1, {6, 6}, Appearance::Dark},
        {"no level", {"iphone", std::nullopt, false, false, card}, 1, {6, 6}, Appearance::Dark},
        {"a row's ring", {"iphone", 64, true, false, row}, 1, {6, 6}, Appearance::Dark},
        {"twice the scale", {"iphone", 64, false, false, card}, 2, {6, 6}, Appearance::Dark},
        {"between pixels", {"iphone", 64, false, false, card}, 2, {6.25, 6.5}, Appearance::Dark},
    };
    const auto paint = [](const Case& c) {
        QImage image(QSize(60, 60) * c.scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.scale);
        image.fill(QColor(40, 40, 43, 200));
        QPainter painter(&image);
        c.ring.paint(painter, c.origin, c.look);
        painter.end();
        return image;
    };
    // Drops pictures left by earlier tests, so the first ring starts from nothing.
    KeptPictures::clear();
    for (const Case& c : cases) {
        const QImage shown = paint(c);
        // The paint after this clear is the fresh one to compare with. It also fills the store
        // again, leaving only this ring's pictures for the next case.
        KeptPictures::clear();
        EXPECT_EQ(shown, paint(c)) << c.name;
    }
}

TEST(BatteryRingTest, Pictures) {
    const BatteryRing::Sizes sizes[] = {BatteryRing::kWidgetRowSizes, BatteryRing::kDevicesCardSizes,
                                        BatteryRing::kDeviceRingSizes};
    // The empty sizes are filled in as the sheet is drawn, so each ring appears in all three.
    const BatteryRing rings[] = {
        {"airpods.pro", 9, false, false, {}},          {"iphone.gen3", 18, false, false, {}},
        {"applewatch.watchface", 52, true, false, {}}, {"ipad.gen2", 100, false, false, {}},
        {"iphone.gen3", 64, true, true, {}},           {"airpods", std::nullopt, true, false, {}},
    };
    constexpr double kCell = 62;
    constexpr double kSheetScale = 2;
    const int columns = static_cast<int>(std::size(rings));
    // Three sizes in two looks make six rows, and with six rings the sheet is 6 × 62 × 2 = 744
    // pixels each way.
    const int rows = static_cast<int>(std::size(sizes)) * 2;
    QImage sheet(
        QSize(static_cast<int>(columns * kCell * kSheetScale), static_cast<int>(rows * kCell * kSheetScale)),
        QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(kSheetScale);
    QPainter painter(&sheet);
    int row = 0;
    for (Appearance look : {Appearance::Light, Appearance::Dark}) {
        for (const BatteryRing::Sizes& size : sizes) {
            // These strips together cover the whole sheet, which is not cleared beforehand; a gap
            // would leave undefined pixels in the picture.
            painter.fillRect(QRectF(0, row * kCell, columns * kCell, kCell),
                             look == Appearance::Dark ? QColor(40, 42, 48) : QColor(244, 244, 246));
            for (int column = 0; column < columns; ++column) {
                BatteryRing ring = rings[column];
                ring.sizes = size;
                // Centres the ring in its cell: a ring of 46 gets (62 − 46) / 2 = 8 points on each
                // side, enough for its badge's overhang.
                const double offset = (kCell - size.size) / 2;
                ring.paint(painter, QPointF(column * kCell + offset, row * kCell + offset), look);
            }
            // Counts on across both looks, so the light rows come first and the dark ones below.
            ++row;
        }
    }
    painter.end();
    // The order of the rings, sizes and looks above is part of the approved picture; changing it
    // moves the cells and fails the comparison.
    expectMatchesApproved(sheet, "ui/battery-rings");
}

}  // namespace
