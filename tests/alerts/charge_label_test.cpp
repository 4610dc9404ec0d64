/*
 * Checks the charge label from its text to its pixels. ChargeLabel::make builds the styled percent
 * and optional time, joined strings them together, labelAlpha and opacity give the fade for a
 * moment, and composite draws the label into a rendered frame. The drawing tests build a synthetic
 * frame, composite onto it and compare raw bytes before and after, so any pixel altered outside
 * the glyphs shows up in the count or the bounds.
 */
#include "alerts/charge_label.h"
#include "test_support.h"

#include <QColorSpace>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QColor kAccent = QColor::fromRgbF(1.0f, 0.6f, 0.12f);

// Minutes become hours and two-digit minutes: 75 gives 1:15, 9 gives 0:09 and 605 gives 10:05.
// When the minutes are missing, zero or negative, the time is left out and the gap goes with it.
TEST(ChargeLabelTest, PercentAndTimeToFull) {
    struct Case {
        const char* name;
        qint64 percent;
        std::optional<qint64> minutes;
        const char* joined;
    };
    const Case cases[] = {
        {"percent and time", 41, 75, "41%  1:15"},
        {"no minutes", 41, std::nullopt, "41%"},
        {"zero minutes", 41, 0, "41%"},
        {"negative minutes", 41, -5, "41%"},
        {"whole hour", 5, 60, "5%  1:00"},
        {"under an hour", 99, 9, "99%  0:09"},
        {"ten hours", 100, 605, "100%  10:05"},
    };
    for (const Case& c : cases) {
        const ChargeLabel label = ChargeLabel::make(c.percent, c.minutes, kAccent, 1117);
        EXPECT_EQ(ChargeLabel::plainText(label.joined()), c.joined) << c.name;
        EXPECT_EQ(label.time.has_value(), c.minutes && *c.minutes > 0) << c.name;
    }
}

TEST(ChargeLabelTest, JoinedGapAndFonts) {
    const ChargeLabel label = ChargeLabel::make(41, 75, kAccent, 1117);
    const QList<ChargeText> joined = label.joined();
    ASSERT_EQ(joined.size(), 3);
    EXPECT_EQ(joined[1].text, "  ");
    EXPECT_EQ(joined[1].font, label.percent.font) << "the gap carries the percent's attributes";
    EXPECT_EQ(joined[1].color, kAccent);
    EXPECT_EQ(joined[2].color, QColor(Qt::white));
    EXPECT_EQ(label.percent.font.weight(), QFont::DemiBold);
    // 1117 × 0.0185 = 20.66, which rounds to 21. At a height of 400 the same factor gives 7.4, so
    // the minimum of 13 takes over.
    EXPECT_EQ(label.percent.font.pixelSize(), 21) << "0.0185 of 1117 points";
    EXPECT_EQ(ChargeLabel::make(41, 75, kAccent, 400).percent.font.pixelSize(), 13) << "never below 13";
}

// labelAlpha is the raw curve and may pass 1; opacity is the value to draw with. Opacity does more
// than cap the curve: at 5.5 s the raw value is 0.999996, yet the opacity is exactly 1.0.
TEST(ChargeLabelTest, OpacityFadesInHoldsAndFadesOut) {
    struct Case {
        double t;
        double alpha;
        double opacity;
    };
    // Window from 4.5 to 6.5 s.
    const Case cases[] = {
        {0.0, 0.0, 0.0}, {4.5, 0.0, 0.0}, {5.5, 0.999996, 1.0}, {6.5, 1.0, 1.0}, {7.0, 0.0, 0.0}, {9.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(labelAlpha(c.t, 4.5, 6.5), c.alpha, 1e-6) << c.t;
        EXPECT_EQ(ChargeLabel::opacity(c.t, 4.5, 6.5), c.opacity) << c.t;
    }
    // The spring overshoots 1 shortly after the window opens, which the opacity cuts at 1.
    EXPECT_GT(labelAlpha(4.8, 4.5, 6.5), 1.0);
    EXPECT_EQ(ChargeLabel::opacity(4.8, 4.5, 6.5), 1.0);
    // Halfway through the fade out.
    EXPECT_NEAR(labelAlpha(6.725, 4.5, 6.5), 0.5, 1e-3);
}

// A frame with additive light: colour bytes above alpha, as the charge renderer makes them.
QImage additiveFrame(int width, int height) {
    QImage frame(width, height, QImage::Format_RGBA8888_Premultiplied);
    frame.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    for (int y = 0; y < height; ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The ranges stay inside a byte, 40 to 239 here and 30 to 179 for green, so nothing
            // wraps. With alpha at 0 to 2, these colours could not survive a round trip through
            // unpremultiplied pixels, which lets the byte comparisons catch such a conversion.
            row[4 * x + 0] = static_cast<uchar>(x % 200 + 40);
            row[4 * x + 1] = static_cast<uchar>(y % 150 + 30);
            row[4 * x + 2] = 200;
            row[4 * x + 3] = static_cast<uchar>((x + y) % 3);  // mostly light, barely any veil
        }
    }
    return frame;
}

// The bounds start as a null rectangle, which a union ignores, so the first changed pixel sets
// them. They stay null when nothing changed, so check the count before trusting the bounds.
struct Changed {
    int count = 0;
    QRect bounds;
};

// Both images must have 4 bytes per pixel, and the second must be at least as large as the first,
// whose size drives the loops.
Changed changedPixels(const QImage& before, const QImage& after) {
    Changed changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (std::memcmp(before.constScanLine(y) + 4 * x, after.constScanLine(y) + 4 * x, 4) != 0) {
                ++changed.count;
                changed.bounds |= QRect(x, y, 1, 1);
            }
    return changed;
}

TEST(ChargeLabelTest, CompositeTouchesOnlyTheGlyphs) {
    const QImage frame = additiveFrame(800, 500);
    const ChargeLabel label = ChargeLabel::make(72, 84, kAccent, 500);
    const Vec2 center{0, 0};
    const Vec2 half{0.2f, 0.064f};

    // An alpha of 0 or below hands back the frame unchanged, not an empty result. Empty is what an
    // unsupported image gives.
    const auto unchanged = ChargeLabel::composite(frame, label, 1, center, half, 0);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(*unchanged, frame) << "alpha 0 returns the same bytes";
    EXPECT_EQ(ChargeLabel::composite(frame, label, 1, center, half, -1), frame);

    const auto drawn = ChargeLabel::composite(frame, label, 1, center, half, 1);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->format(), QImage::Format_RGBA8888_Premultiplied) << "never converted";
    const Changed changed = changedPixels(frame, *drawn);
    EXPECT_GT(changed.count, 100);
    // Under the notch: centred on the frame's middle, 0.046 of the height (23 px) below the top.
    EXPECT_NEAR(changed.bounds.center().x(), 400, 4);
    EXPECT_NEAR(changed.bounds.center().y(), 23, 4);
    EXPECT_LT(changed.bounds.width(), 140);
}

// Positions and half sizes are in frame heights, with x measured from the middle. Here 0.08 × 500
// = 40 px down and 0.2 × 500 = 100 px to each side of x = 400, which puts the ends at 300 and 500.
TEST(ChargeLabelTest, BesideAPillThePercentIsLeftAndTheTimeRight) {
    const QImage frame = additiveFrame(800, 500);
    const ChargeLabel label = ChargeLabel::make(72, 84, kAccent, 500);
    // A pill 200 px wide centred 40 px below the top: its ends at 300 and 500, gaps of 6 px.
    const auto drawn = ChargeLabel::composite(frame, label, 0, {0, 0.08f}, {0.2f, 0.02f}, 1);
    ASSERT_TRUE(drawn);
    const Changed left = changedPixels(frame.copy(0, 0, 400, 500), drawn->copy(0, 0, 400, 500));
    const Changed right = changedPixels(frame.copy(400, 0, 400, 500), drawn->copy(400, 0, 400, 500));
    ASSERT_GT(left.count, 0);
    ASSERT_GT(right.count, 0);
    EXPECT_LE(left.bounds.right(), 294);
    // The right half was copied out from x = 400, so that offset is added back before comparing
    // with 500 + 6.
    EXPECT_GE(right.bounds.left() + 400, 506);
    EXPECT_NEAR(left.bounds.center().y(), 40, 4);
    EXPECT_NEAR(right.bounds.center().y(), 40, 4);

    // Without a time the percent keeps its place on the left, and the right half must stay
    // untouched.
    const auto percentOnly =
        ChargeLabel::composite(frame, ChargeLabel::make(72, std::nullopt, kAccent, 500), 0, {0, 0.08f}, {0.2f, 0.02f}, 1);
    ASSERT_TRUE(percentOnly);
    EXPECT_EQ(changedPixels(frame.copy(400, 0, 400, 500), percentOnly->copy(400, 0, 400, 500)).count, 0);
}

TEST(ChargeLabelTest, OtherFormatsAreNotConverted) {
    QImage argb(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is filled before use.
    argb.fill(Qt::transparent);
    EXPECT_FALSE(ChargeLabel::composite(argb, ChargeLabel::make(1, 2, kAccent, 100), 1, {0, 0}, {0.1f, 0.1f}, 1));
    EXPECT_FALSE(ChargeLabel::composite(QImage(), ChargeLabel::make(1, 2, kAccent, 100), 1, {0, 0}, {0.1f, 0.1f}, 1));
}

}  // namespace
