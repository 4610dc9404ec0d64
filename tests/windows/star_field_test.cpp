#include "windows/star_field.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(StarField, TheGeneratorAdvancesFirstAndWrapsAt64Bits) {
    // From the largest state the next one wraps: max × a + c = c − a (mod 2^64).
    StarField::Generator generator(std::numeric_limits<std::uint64_t>::max());
    const std::uint64_t expected = 1442695040888963407ULL - 6364136223846793005ULL;
    const double value = generator.next();
    EXPECT_EQ(generator.state(), expected);
    EXPECT_DOUBLE_EQ(value, static_cast<double>((expected >> 33) % 10000) / 10000);

    StarField::Generator zero(0);
    EXPECT_DOUBLE_EQ(zero.next(), static_cast<double>((1442695040888963407ULL >> 33) % 10000) / 10000);
}

TEST(StarField, FortyTwoDotsTheSameOnEveryDrawAndScaledToTheSize) {
    const QList<StarField::Dot> small = StarField::dots(QSizeF(440, 400));
    ASSERT_EQ(small.size(), 42);
    EXPECT_EQ(small, StarField::dots(QSizeF(440, 400)));
    const QList<StarField::Dot> large = StarField::dots(QSizeF(880, 800));
    for (qsizetype i = 0; i < small.size(); ++i) {
        const StarField::Dot& dot = small.at(i);
        EXPECT_GE(dot.centre.x(), 0);
        EXPECT_LT(dot.centre.x(), 440);
        EXPECT_GE(dot.centre.y(), 0);
        EXPECT_LT(dot.centre.y(), 400 * 0.62) << "only the upper 62 %";
        EXPECT_GE(dot.radius, 0.5);
        EXPECT_LT(dot.radius, 1.6);
        EXPECT_GE(dot.opacity, 0.12);
        EXPECT_LT(dot.opacity, 0.47);
        EXPECT_DOUBLE_EQ(large.at(i).centre.x(), 2 * dot.centre.x());
        EXPECT_DOUBLE_EQ(large.at(i).centre.y(), 2 * dot.centre.y());
        EXPECT_DOUBLE_EQ(large.at(i).radius, dot.radius) << "the dots keep their size";
    }

    // The first dot takes the generator's first four draws: x, y, radius, opacity.
    StarField::Generator generator;
    const double x = generator.next();
    const double y = generator.next();
    const double r = generator.next();
    const double o = generator.next();
    EXPECT_DOUBLE_EQ(small.first().centre.x(), x * 440);
    EXPECT_DOUBLE_EQ(small.first().centre.y(), y * 400 * 0.62);
    EXPECT_DOUBLE_EQ(small.first().radius, r * 1.1 + 0.5);
    EXPECT_DOUBLE_EQ(small.first().opacity, o * 0.35 + 0.12);
}

TEST(StarField, TwoDrawsPaintTheSamePixels) {
    QImage first(220, 200, QImage::Format_ARGB32_Premultiplied);
    QImage second(first.size(), first.format());
    for (QImage* image : {&first, &second}) {
        image->fill(Qt::black);
        QPainter painter(image);
        painter.setRenderHint(QPainter::Antialiasing);
        StarField::paint(painter, image->size());
    }
    EXPECT_EQ(first, second);
}

}  // namespace
