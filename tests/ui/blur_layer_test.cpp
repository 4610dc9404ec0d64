/*
 * Checks the blur and shadow drawing and the caches that keep finished pictures, mostly by
 * painting the same thing twice, once directly and once through the code under test, and demanding
 * equal pixels. The kept pictures live in state shared by the whole process, so the tests that
 * look into it clear it first. Their cases are in a deliberate order, since a later one may be
 * served by what an earlier one left behind. Whole and fractional positions and several scales are
 * mixed, because those decide whether a kept picture can be used again.
 */
#include "ui/blur_layer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// Alpha summed over the image stands for the amount of coverage, which a blur may move about but
// should not add to or take away from.
qint64 totalAlpha(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}

TEST(BlurLayerTest, BlurSpreadsCoverageWithoutLosingIt) {
    QImage square(100, 100, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so the square is complete and no
    // longer being painted on when it is blurred.
    QPainter(&square).fillRect(40, 40, 20, 20, Qt::black);

    const QImage soft = BlurLayer::blurred(square, 4);
    EXPECT_EQ(soft.size(), square.size());
    EXPECT_EQ(soft.format(), square.format());
    // The square is 400 opaque pixels, a total alpha of 400 * 255 = 102000. The 2 percent allowed
    // for rounding is therefore 2040.
    EXPECT_NEAR(static_cast<double>(totalAlpha(soft)), static_cast<double>(totalAlpha(square)),
                totalAlpha(square) * 0.02);
    // The square covers 40 to 59 in both directions. Pixel 36 lies outside its left edge, 41 just
    // inside, and 50 is about ten pixels from every side, further than a blur of 4 noticeably
    // reaches.
    EXPECT_GT(qAlpha(soft.pixel(36, 50)), 0) << "spread past the edge";
    EXPECT_LT(qAlpha(soft.pixel(41, 50)), 255) << "the edge softened";
    EXPECT_GT(qAlpha(soft.pixel(50, 50)), 245) << "the middle stays nearly solid";
    EXPECT_EQ(qAlpha(soft.pixel(5, 5)), 0);
    // A radius of 0 must give the picture back unchanged.
    EXPECT_EQ(BlurLayer::blurred(square, 0), square);
}

// A white square with a black shadow 10 below it, drawn at `scale`.
QImage shadowed(double scale) {
    QImage image(QSize(100, 100) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The scale is set on the painter and not as the image's pixel ratio, so the shadow code has
    // to take blur and offset from the painter's transform to look alike at both scales.
    painter.scale(scale, scale);
    const QRectF square(30, 30, 40, 40);
    // The shadow is given as colour, blur and offset, here 10 downwards. The drawing comes as a
    // callback and uses the same coordinates on the painter it is handed as on the outer one.
    paintWithShadows(painter, square, {{QColor(0, 0, 0, 200), 6, {0, 10}}},
                     [&](QPainter& layer) { layer.fillRect(square, Qt::white); });
    return image;
}

TEST(BlurLayerTest, ShadowFallsUnderTheDrawingAlikeAtAnyScale) {
    for (const double scale : {1.0, 2.0}) {
        const QImage image = shadowed(scale);
        // Takes positions in the drawing's own units and finds the matching image pixel, so the
        // same checks serve both scales.
        const auto at = [&](double x, double y) { return image.pixelColor(QPointF(x, y).toPoint() * scale); };
        EXPECT_EQ(at(50, 50), QColor(Qt::white)) << scale;
        // The square ends at 70, while its shadow, moved down by 10, reaches from 40 to 80. At 74
        // there is only shadow, which must be both strong and dark.
        EXPECT_GT(at(50, 74).alpha(), 100) << "below the square: " << scale;
        EXPECT_LT(at(50, 74).red(), 60) << scale;
        // The shadow's top edge is at 40, so 22 is 18 units away, too far for a blur of 6 to leave
        // any alpha.
        EXPECT_EQ(at(50, 22).alpha(), 0) << "nothing above it: " << scale;
    }
}

// A kept picture is what a fresh drawing would be, wherever the drawing lands within a pixel, and a
// new key draws anew.
TEST(BlurLayerTest, KeptShadowsDrawWhatAFreshDrawingDraws) {
    const QList<Shadow> shadows{{QColor(0, 0, 0, 160), 4, QPointF(0, 2)}};
    const auto text = [](const QString& words) {
        return [words](QPainter& p) {
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 60, 20), Qt::AlignCenter, words);
        };
    };
    // Both ways of drawing share everything but the call itself. The words serve as the key of the
    // kept picture, so a changed text is a changed key.
    const auto draw = [&](bool kept, const QPointF& at, const QString& words) {
        QImage image(QSize(160, 100) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(at);
        if (kept)
            paintWithKeptShadows(painter, QRectF(0, 0, 60, 20), shadows, words, text(words));
        else
            paintWithShadows(painter, QRectF(0, 0, 60, 20), shadows, text(words));
        painter.end();
        return image;
    };
    // The first place comes twice, so the second time a picture is already there to be used. The
    // third is moved by whole pixels. The last, at two pixels per unit, lands on 40.5 and 61.4,
    // between pixels, where a picture kept for a whole position would not match.
    for (const QPointF at : {QPointF(20, 30), QPointF(20, 30), QPointF(57, 41), QPointF(20.25, 30.7)}) {
        EXPECT_EQ(draw(true, at, "42 %"), draw(false, at, "42 %")) << at.x() << "," << at.y();
    }
    EXPECT_EQ(draw(true, QPointF(20, 30), "43 %"), draw(false, QPointF(20, 30), "43 %"));
    // Shows that the two texts really differ in pixels. Without this the check above would also
    // pass if the picture of "42 %" were shown for "43 %".
    EXPECT_NE(draw(false, QPointF(20, 30), "43 %"), draw(false, QPointF(20, 30), "42 %"));
}

// A tall rounded card: alike rows down its middle, distinct ones at its corners.
QImage tallCard(double scale) {
    QImage image(QSize(60, 300) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 200, 230));
    painter.setPen(QPen(QColor(255, 255, 255, 80), 1));
    // The half-unit position puts the one-unit outline exactly on whole units, from 4 to 5 at the
    // left. Between the corners, from about 22.5 to 278.5, the rows are all alike, and those are
    // what the runs can store once.
    painter.drawRoundedRect(QRectF(4.5, 10.5, 50, 280), 12, 12);
    return image;
}

TEST(RowRunsTest, ShowTheirPictureExactlyInAFractionOfItsMemory) {
    for (const double scale : {1.0, 2.0}) {
        const QImage card = tallCard(scale);
        const RowRuns runs = RowRuns::of(card);
        // The copy starts transparent, with the card's size, format and pixel ratio, so it can
        // only equal the card if the runs restore every row, the empty ones above and below
        // included.
        QImage drawn(card.size(), card.format());
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        runs.draw(painter, QPointF(0, 0));
        painter.end();
        EXPECT_EQ(drawn, card) << scale;
        // At scale 1 the card takes 60 * 300 * 4 = 72000 bytes, so its runs have to stay under
        // 24000.
        EXPECT_LT(runs.bytes(), card.sizeInBytes() / 3) << scale;
    }
}

// Over a translucent ground, as a view's picture lies over the views under it.
QImage ground(double scale) {
    QImage image(QSize(120, 90) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 120, 90), QColor(40, 40, 43, 250));
    // The lighter field is blended onto the first fill, so the ground has two different colours,
    // and a picture that had taken in some of its background would show.
    painter.fillRect(QRectF(10, 10, 100, 70), QColor(255, 255, 255, 60));
    return image;
}

// A kept single shape gives the pixels painting it does, at any scale, wherever it lands within a
// pixel; a drawing kept under the same key is not painted again, and another key paints anew.
TEST(KeptPicturesTest, AKeptShapeGivesThePixelsOfPaintingIt) {
    // Pictures left by other tests would spoil the counts of paintings below.
    KeptPictures::clear();
    struct Case {
        const char* name;
        double scale;
        QPointF at;
        QSizeF size;
        QColor color;
        bool kept;  // drawn from the picture of an earlier case
    };
    const QColor shade(0, 0, 0, 56);
    // The order matters, as each case marked as kept relies on an earlier one. A move by whole
    // pixels, from 12,9 to 31,17, can use the same picture; 12.5,9.25 cannot, nor can 12.25 at 2x,
    // which lands on pixel 24.5. The last case returns to the first 2x picture and shows that the
    // cases in between did not push it out.
    const Case cases[] = {
        {"1x", 1, {12, 9}, {70, 50}, shade, false},
        {"1x again", 1, {12, 9}, {70, 50}, shade, true},
        {"1x moved", 1, {31, 17}, {70, 50}, shade, true},
        {"1x between pixels", 1, {12.5, 9.25}, {70, 50}, shade, false},
        {"1x other colour", 1, {12, 9}, {70, 50}, QColor(255, 181, 52, 200), false},
        {"1x other size", 1, {12, 9}, {64, 50}, shade, false},
        {"2x", 2, {12, 9}, {70, 50}, shade, false},
        {"2x between pixels", 2, {12.25, 9}, {70, 50}, shade, false},
        {"1.25x", 1.25, {12, 9}, {70, 50}, shade, false},
        {"2x again", 2, {12, 9}, {70, 50}, shade, true},
    };
    for (const Case& c : cases) {
        const QRectF bounds(c.at, c.size);
        const auto shape = [&](QPainter& painter) {
            QPainterPath path;
            // The shape stays 1.5 units inside its bounds, so its softened edge is not cut off
            // where the kept picture ends.
            path.addRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
            painter.fillPath(path, c.color);
        };
        QImage fresh = ground(c.scale);
        QPainter freshPainter(&fresh);
        freshPainter.setRenderHint(QPainter::Antialiasing);
        shape(freshPainter);
        freshPainter.end();
        QImage kept = ground(c.scale);
        QPainter keptPainter(&kept);
        keptPainter.setRenderHint(QPainter::Antialiasing);
        int painted = 0;
        // The key names only the shape and its colour. The cases with another size, scale or
        // position within a pixel use the same key and still have to be painted anew, so paintKept
        // itself must tell those apart.
        paintKept(keptPainter, bounds, QStringLiteral("test-shape %1").arg(c.color.rgba()),
                  [&](QPainter& layer) {
                      ++painted;
                      shape(layer);
                  });
        keptPainter.end();
        EXPECT_EQ(kept, fresh) << c.name;
        // Equal pixels alone would not show whether the cache was used. The count does: no
        // painting for a kept picture, and exactly one for a new one.
        EXPECT_EQ(painted, c.kept ? 0 : 1) << c.name;
    }
    EXPECT_GT(KeptPictures::bytes(), 0);
}

// Part of a wide drawing, kept, where each row's gradient starts at the drawing's left edge: over
// the drawing painted whole it changes no pixel, at any scale and wherever it lies.
TEST(KeptPicturesTest, AKeptPartGivesThePixelsOfPaintingTheWhole) {
    KeptPictures::clear();
    const QRectF area(0, 0, 96, 40);
    const auto paint = [&](QPainter& painter) {
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, QColor(61, 102, 210));
        fill.setColorAt(1, QColor(42, 75, 174));
        painter.fillRect(area, fill);
        // Six translucent bands lie over one another, the widest from 34 to 52. All of them fit
        // into the kept part from 30 to 56, so the part holds the full build-up.
        for (int ring = 1; ring <= 6; ++ring)
            painter.fillRect(QRectF(40 - ring, 0, 6 + 2 * ring, 40), QColor(80, 220, 120, 30));
    };
    const QRectF part(30, 0, 26, 40);
    for (const double scale : {1.0, 2.0}) {
        // The first place returns at the end, when a picture for it may already be kept.
        for (const QPointF at : {QPointF(7, 5), QPointF(13, 2), QPointF(7, 5)}) {
            QImage whole = ground(scale);
            QPainter wholePainter(&whole);
            wholePainter.translate(at);
            paint(wholePainter);
            wholePainter.end();
            // Starts from the finished whole, so drawing the part over it must leave every pixel
            // as it is. That works because the gradient is opaque and hides what lies below; with
            // a translucent fill the second layer would show.
            QImage kept = whole;
            QPainter keptPainter(&kept);
            keptPainter.translate(at);
            // The whole area is passed along with the part because the gradient runs across the
            // area. Fitted to the part alone, it would start its colours at 30 and not at 0.
            paintKeptPart(keptPainter, part, area, QStringLiteral("test-part"), paint);
            keptPainter.end();
            EXPECT_EQ(kept, whole) << scale << " at " << at.x() << "," << at.y();
        }
    }
}

}  // namespace
