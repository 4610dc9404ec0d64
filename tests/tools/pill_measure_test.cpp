/*
 * Checks how the edges of a white pill are found in one column of pixels, using small images
 * painted row by row. Each case compares the measured span and the two gaps derived from it.
 */
#include "tools/selftest/pill_measure.h"

#include <gtest/gtest.h>

namespace {

constexpr int kHeight = 20;

// A column of `kHeight` rows of a track grey with a white pill over the rows [first, last].
QImage column(int first, int last, double track = 0.9) {
    QImage image(3, kHeight, QImage::Format_ARGB32);
    for (int row = 0; row < kHeight; ++row) {
        const bool inPill = row >= first && row <= last;
        const QColor color = inPill ? QColor(Qt::white) : QColor::fromRgbF(track, track, track);
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, row, color);
    }
    return image;
}

TEST(PillMeasure, FindsThePillsEdgesFromTheMiddle) {
    using Span = PillMeasure::Span;
    const struct {
        const char* name;
        QImage image;
        int column;
        Span span;
        int upperGap;
        int lowerGap;
    } cases[] = {
        {"centred", column(4, 15), 1, {4, 15, kHeight}, 4, 4},
        {"lower", column(6, 17), 1, {6, 17, kHeight}, 6, 2},
        {"reaches the top", column(0, 15), 1, {0, 15, kHeight}, 0, 4},
        {"reaches the bottom", column(4, kHeight - 1), 1, {4, kHeight - 1, kHeight}, 4, 0},
        {"too faint to see", column(4, 15, 0.95), 1, {0, kHeight - 1, kHeight}, 0, 0},
        {"column outside the image", column(4, 15), 7, {0, kHeight - 1, kHeight}, 0, 0},
    };
    for (const auto& c : cases) {
        const Span span = PillMeasure::measure(c.image, c.column);
        EXPECT_EQ(span, c.span) << c.name;
        EXPECT_EQ(span.upperGap(), c.upperGap) << c.name;
        EXPECT_EQ(span.lowerGap(), c.lowerGap) << c.name;
    }
}

}  // namespace
