#include "ui/interface_font.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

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

// Wrapped heights are kept for the font, the text and the width: asked again after a change of
// any one of them, the answer is that of a fresh layout, not the one kept for the others.
TEST(WrappedText, AChangeOfFontTextOrWidthMeasuresAnew) {
    const auto laidOut = [](const QFont& font, const QString& text, double width) {
        QTextLayout layout(text, font);
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return std::ceil(height);
    };
    const QFont small = interfaceFont(11, QFont::Normal);
    const QString shortText = QStringLiteral("On until you turn it off.");
    const QString longText = QStringLiteral("Keep the screen on, or run with the lid closed, for as long as it takes.");
    struct Case {
        QFont font;
        QString text;
        double width;
    };
    const Case cases[] = {
        {small, shortText, 300},
        {small, shortText, 300},  // asked again: the kept answer
        {small, shortText, 90},   // another width: more lines
        {interfaceFont(20, QFont::Normal), shortText, 90},
        {interfaceFont(20, QFont::Bold), shortText, 90},
        {small, longText, 90},
        {small, shortText, 300},
    };
    QList<double> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 at %2 px, %3 wide").arg(c.text).arg(c.font.pixelSize()).arg(c.width).toStdString());
        heights.append(WrappedText::height(c.font, c.text, c.width));
        EXPECT_EQ(heights.last(), laidOut(c.font, c.text, c.width));
    }
    EXPECT_LT(heights[0], heights[2]) << "the narrower width wraps";
    EXPECT_LT(heights[2], heights[3]) << "the larger font is taller";
    EXPECT_LT(heights[2], heights[5]) << "the longer text takes more lines";
    EXPECT_EQ(WrappedText::height(small, QString(), 90), 0);
}

}  // namespace
