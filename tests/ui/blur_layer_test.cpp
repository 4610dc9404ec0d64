#include "ui/blur_layer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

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
    QPainter(&square).fillRect(40, 40, 20, 20, Qt::black);

    const QImage soft = BlurLayer::blurred(square, 4);
    EXPECT_EQ(soft.size(), square.size());
    EXPECT_EQ(soft.format(), square.format());
    EXPECT_NEAR(static_cast<double>(totalAlpha(soft)), static_cast<double>(totalAlpha(square)),
                totalAlpha(square) * 0.02);
    EXPECT_GT(qAlpha(soft.pixel(36, 50)), 0) << "spread past the edge";
    EXPECT_LT(qAlpha(soft.pixel(41, 50)), 255) << "the edge softened";
    EXPECT_GT(qAlpha(soft.pixel(50, 50)), 245) << "the middle stays nearly solid";
    EXPECT_EQ(qAlpha(soft.pixel(5, 5)), 0);
    EXPECT_EQ(BlurLayer::blurred(square, 0), square);
}

// A white square with a black shadow 10 below it, drawn at `scale`.
QImage shadowed(double scale) {
    QImage image(QSize(100, 100) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    const QRectF square(30, 30, 40, 40);
    paintWithShadows(painter, square, {{QColor(0, 0, 0, 200), 6, {0, 10}}},
                     [&](QPainter& layer) { layer.fillRect(square, Qt::white); });
    return image;
}

TEST(BlurLayerTest, ShadowFallsUnderTheDrawingAlikeAtAnyScale) {
    for (const double scale : {1.0, 2.0}) {
        const QImage image = shadowed(scale);
        const auto at = [&](double x, double y) { return image.pixelColor(QPointF(x, y).toPoint() * scale); };
        EXPECT_EQ(at(50, 50), QColor(Qt::white)) << scale;
        EXPECT_GT(at(50, 74).alpha(), 100) << "below the square: " << scale;
        EXPECT_LT(at(50, 74).red(), 60) << scale;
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
    for (const QPointF at : {QPointF(20, 30), QPointF(20, 30), QPointF(57, 41), QPointF(20.25, 30.7)}) {
        EXPECT_EQ(draw(true, at, "42 %"), draw(false, at, "42 %")) << at.x() << "," << at.y();
    }
    EXPECT_EQ(draw(true, QPointF(20, 30), "43 %"), draw(false, QPointF(20, 30), "43 %"));
    EXPECT_NE(draw(false, QPointF(20, 30), "43 %"), draw(false, QPointF(20, 30), "42 %"));
}

}  // namespace
