/*
 * Checks the picture comparison that other tests use against approved images. A mismatch comes
 * back as a text giving the reason, and an empty text means the pictures agree. Small differences
 * pass at two levels: a slight shift within a pixel, and a small share of pixels that differ
 * outright.
 */
#include "approved_image.h"

#include <gtest/gtest.h>

namespace {

QImage plain(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(ApprovedImage, MatchesWithinTheToleranceAndTellsWhyNot) {
    const QImage approved = plain(100, 100, QColor(200, 200, 200));

    QImage faint = approved;
    // Off by 15 in red alone, which does not count as a differing pixel.
    faint.setPixelColor(5, 5, QColor(215, 200, 200));  // within the channel tolerance
    QImage fewPixels = approved;
    fewPixels.setPixelColor(1, 1, Qt::black);  // 1 of 10000: an edge pixel moved
    QImage manyPixels = approved;
    for (int x = 0; x < 100; ++x) manyPixels.setPixelColor(x, 50, Qt::black);

    EXPECT_EQ(approvalMismatch(approved, approved), "");
    EXPECT_EQ(approvalMismatch(faint, approved), "");
    EXPECT_EQ(approvalMismatch(fewPixels, approved), "");
    // One row of 100 among 10000 pixels is 1 %, above the 0.2 % limit, which allows 20 pixels
    // here. The single black pixel above is 0.01 % and passes.
    EXPECT_EQ(approvalMismatch(manyPixels, approved).toStdString(), "100 pixels differ (1.000 %, at most 0.200 % may)");
    EXPECT_EQ(approvalMismatch(plain(100, 90, Qt::white), approved).toStdString(),
              "size 100×90 instead of the approved 100×100");
    EXPECT_EQ(approvalMismatch(QImage(), approved).toStdString(), "the render is empty");
    // Another pixel format of the same picture is the same picture.
    EXPECT_EQ(approvalMismatch(approved.convertToFormat(QImage::Format_RGB32), approved), "");
}

TEST(ApprovedImage, TheDifferenceMarksOnlyDifferingPixels) {
    const QImage approved = plain(10, 10, QColor(0, 0, 255));
    // QImage shares its data until written to, so setting a pixel here leaves the approved picture
    // as it was.
    QImage actual = approved;
    actual.setPixelColor(3, 4, Qt::green);
    const QImage difference = approvalDifference(actual, approved, 24);
    EXPECT_EQ(difference.pixelColor(3, 4), QColor(255, 0, 0));
    EXPECT_NE(difference.pixelColor(0, 0), QColor(255, 0, 0));
}

}  // namespace
