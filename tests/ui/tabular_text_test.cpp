#include "ui/interface_font.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage blank() {
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Text without digits in a few fonts, one after the other, and with a painter set right to left:
// the advance of a run is measured once and kept, so one kept for another font would show here as
// a width that differs from the font's, or as pixels that differ from the painter's own drawing.
TEST(TabularText, RunsWithoutDigitsDrawAndMeasureAsThePainterDoes) {
    struct Case {
        double pixelSize;
        QFont::Weight weight;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {11, QFont::Normal, Qt::LeftToRight},
        {17, QFont::Normal, Qt::LeftToRight},
        {17, QFont::Bold, Qt::LeftToRight},
        {11, QFont::Normal, Qt::RightToLeft},
    };
    for (const QString& text : {QStringLiteral("min"), QStringLiteral(" · Wh")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("%1 at %2 px, weight %3, %4")
                             .arg(text)
                             .arg(c.pixelSize)
                             .arg(int(c.weight))
                             .arg(c.direction == Qt::RightToLeft ? "right to left" : "left to right")
                             .toStdString());
            const QFont font = interfaceFont(c.pixelSize, c.weight);
            const QPointF origin(6.25, 28);
            QImage expected = blank();
            {
                QPainter painter(&expected);
                painter.setLayoutDirection(c.direction);
                painter.setFont(font);
                painter.drawText(origin, text);
            }
            QImage tabular = blank();
            {
                QPainter painter(&tabular);
                painter.setLayoutDirection(c.direction);
                TabularText::draw(painter, font, origin, text);
            }
            EXPECT_TRUE(tabular == expected);
            const double advance = QFontMetricsF(font).horizontalAdvance(text);
            EXPECT_DOUBLE_EQ(TabularText::width(font, text), advance);
            EXPECT_DOUBLE_EQ(MeasuredText::advance(font, text), advance);
        }
    }
}

// Text that fits is kept whole; text that does not is cut as the font's metrics cut it.
TEST(MeasuredText, ElidesOnlyWhatDoesNotFit) {
    const QFont font = interfaceFont(12, QFont::Normal);
    const QString text = QStringLiteral("Used the most on battery");
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    EXPECT_EQ(MeasuredText::elided(font, text, advance), text);
    EXPECT_EQ(MeasuredText::elided(font, text, advance / 2),
              QFontMetricsF(font).elidedText(text, Qt::ElideRight, advance / 2));
    EXPECT_NE(MeasuredText::elided(font, text, advance / 2), text);
}

// Digits stand in cells as wide as the widest digit, whatever their own advance.
TEST(TabularText, DigitsTakeEqualCells) {
    const QFont font = interfaceFont(13, QFont::Normal);
    EXPECT_DOUBLE_EQ(TabularText::width(font, "1111"), TabularText::width(font, "8080"));
    EXPECT_DOUBLE_EQ(TabularText::width(font, "11 min"), TabularText::width(font, "00 min"));
}

}  // namespace
