/*
 * Checks that fillRectInBands paints exactly what one QPainter::fillRect of the same rectangle and
 * brush paints. Each combination of case, scale and clip is drawn twice on the same backdrop, once
 * whole and once in bands, and the images must be equal with no tolerance.
 */
#include "ui/banded_fill.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>

#include <functional>

namespace {

// A tall rectangle filled in bands gives the pixels of filling it whole, over an opaque picture and
// through a rounded clip, at whole and fractional scales.
TEST(BandedFillTest, GivesThePixelsOfOneFill) {
    // Translucent colours matter here: where two bands overlapped, the fill would blend twice and
    // leave a darker or lighter line, which an opaque colour would hide.
    QLinearGradient across(0, 0, 143.3, 0);
    across.setColorAt(0, QColor(255, 255, 255, 60));
    across.setColorAt(1, QColor(255, 255, 255, 10));
    QLinearGradient down(0, 0, 0, 120);
    down.setColorAt(0, QColor(30, 200, 90));
    down.setColorAt(1, QColor(10, 90, 200, 180));
    struct Case {
        const char* name;
        QRectF rect;
        QBrush brush;
    };
    const Case cases[] = {
        {"across", QRectF(0, 0, 143.3, 120), across},
        {"down, off whole points", QRectF(3.3, 2.6, 150, 111.7), down},
        {"plain", QRectF(143.3, 0, 224.7, 120), QColor(0, 0, 0, 51)},
        {"short", QRectF(10, 10, 50, 20), down},
    };
    // The 368 × 124 picture has whole pixel sizes at all of these, such as 460 × 155 at 1.25.
    const double scales[] = {1, 1.25, 1.5, 2, 3};
    for (const Case& c : cases) {
        for (double scale : scales) {
            for (bool clipped : {false, true}) {
                const auto drawn = [&](const std::function<void(QPainter&)>& fill) {
                    QImage image(QSize(368, 124) * scale, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(scale);
                    QPainter painter(&image);
                    QLinearGradient under(0, 0, 368, 124);
                    under.setColorAt(0, QColor(40, 120, 60));
                    under.setColorAt(1, QColor(200, 60, 30));
                    painter.fillRect(QRectF(0, 0, 368, 124), under);
                    painter.setRenderHint(QPainter::Antialiasing);
                    // Shifts the fill off the pixel rows at some scales: 1.5 points are 1.875
                    // pixels at 1.25 and 4.5 at 3, but exactly 3 at 2. The clip set below moves
                    // with it.
                    painter.translate(0, 1.5);
                    if (clipped) {
                        QPainterPath card;
                        card.addRoundedRect(QRectF(0, 0, 368, 120), 18, 18);
                        painter.setClipPath(card);
                    }
                    fill(painter);
                    return image;
                };
                const QImage whole = drawn([&](QPainter& painter) { painter.fillRect(c.rect, c.brush); });
                const QImage banded =
                    drawn([&](QPainter& painter) { fillRectInBands(painter, c.rect, c.brush); });
                EXPECT_EQ(banded, whole) << c.name << " at " << scale << (clipped ? " clipped" : "");
            }
        }
    }
}

}  // namespace
