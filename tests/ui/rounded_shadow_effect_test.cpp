#include "ui/rounded_shadow_effect.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The shadow blurred over the whole shape, the slow way.
QImage wholeBlur(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale) {
    const double reach = BlurLayer::reach(shadow.radius);
    const QRectF shape(QPointF(shadow.offset), size);
    const QRectF area = shape.adjusted(-reach, -reach, reach, reach);
    QImage image(static_cast<int>(std::ceil(area.width() * scale)), static_cast<int>(std::ceil(area.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter target(&image);
    target.translate(-area.topLeft());
    BlurLayer layer(target, area);
    layer.painter().setPen(Qt::NoPen);
    layer.painter().setBrush(shadow.color);
    layer.painter().drawRoundedRect(shape, cornerRadius, cornerRadius);
    layer.blur(shadow.radius);
    layer.drawInto(target);
    target.end();
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(RoundedShadowEffectTest, TheKeptPictureIsTheShadowOfTheWholeShape) {
    struct Case {
        const char* name;
        QSizeF size;
        double cornerRadius;
        Shadow shadow;
        double scale;
    };
    const QColor grey(0, 0, 0, 72);
    const Case cases[] = {
        {"a tall card at 2x", {368, 329}, 14, {grey, 3, {0, 1}}, 2},
        {"a wide strip at 1x", {300, 40}, 12, {grey, 3, {0, 1}}, 1},
        {"at one and a half", {201.5, 97.25}, 14, {grey, 3, {0, 1}}, 1.5},
        {"a large blur and offset", {240, 180}, 20, {QColor(30, 80, 200, 150), 16, {2, 6}}, 2},
        {"too small to leave anything out", {30, 24}, 10, {grey, 3, {0, 1}}, 2},
        {"no blur", {120, 90}, 8, {grey, 0, {0, 1}}, 2},
    };
    for (const Case& c : cases) {
        QPointF origin;
        const QImage kept = RoundedShadowEffect::picture(c.size, c.cornerRadius, c.shadow, c.scale, &origin);
        const QImage whole = wholeBlur(c.size, c.cornerRadius, c.shadow, c.scale);
        const double reach = BlurLayer::reach(c.shadow.radius);
        EXPECT_EQ(origin, c.shadow.offset - QPointF(reach, reach)) << c.name;
        ASSERT_EQ(kept.size(), whole.size()) << c.name;
        EXPECT_EQ(kept.devicePixelRatio(), c.scale) << c.name;
        EXPECT_LE(largestDifference(kept, whole), 1) << c.name;
    }
}

}  // namespace
