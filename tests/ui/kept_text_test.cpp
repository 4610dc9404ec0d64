/*
 * Holds kept text lines to the exact pixels that QPainter's drawText gives and to the glyphs that
 * a fresh QTextLayout gives. Each test clears the shared store first, then compares drawings made
 * on equal images and watches the number of kept lines. The count shows what the pixels cannot:
 * whether a line was used again, laid out a second time, or not kept at all. Text the store cannot
 * hold has to come out right too, without leaving an entry.
 */
#include "ui/kept_text.h"

#include "ui/interface_font.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <functional>

namespace {

// Gives both ways of drawing the same ground, pen and hints. The font is left out on purpose: the
// drawText callbacks set it on the painter, while KeptText takes it as an argument.
QImage drawn(double scale, const std::function<void(QPainter&)>& paint) {
    QImage image(QSize(160, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(236, 236, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(30, 30, 34));
    paint(painter);
    return image;
}

// The fractional scales put glyphs between pixels, where a line placed slightly off would show.
const double kScales[] = {1, 1.25, 1.5, 2};

// Besides plain words there are a single digit, a trailing space, which counts towards the width
// when aligning, an accented capital, Korean and Chinese text that may need other fonts, and a
// line too long for the places below.
const QString kTexts[] = {
    QStringLiteral("Battery"),
    QStringLiteral("Lid Closed"),
    QStringLiteral("6"),
    QStringLiteral("9h 24m"),
    QStringLiteral("Off "),
    QStringLiteral("Écran"),
    QStringLiteral("배터리"),
    QStringLiteral("电池健康"),
    QStringLiteral("A fairly long title that cannot fit"),
};

// Each draw, from a line kept by an earlier draw, gives the pixels drawText gives; so does the next
// text, font or place, which a kept line of another would draw wrongly.
TEST(KeptTextTest, ALineDrawsWhatDrawTextDraws) {
    struct Place {
        const char* name;
        QRectF rect;
        int flags;
    };
    // The fractional rectangles test rounding, and the narrow ones test clipping, with and without
    // TextDontClip. Some places leave out TextSingleLine, since a text without line breaks must
    // come out the same either way.
    const Place places[] = {
        {"centred", QRectF(2, 3, 61, 20), Qt::AlignCenter | Qt::TextSingleLine},
        {"left", QRectF(4.5, 2.25, 120, 30), Qt::AlignLeft | Qt::AlignVCenter},
        {"right", QRectF(0.3, 0, 150.6, 33), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine},
        {"bottom", QRectF(1, 1, 140, 37), Qt::AlignHCenter | Qt::AlignBottom},
        {"narrow, clipped", QRectF(10, 5, 30, 12), Qt::AlignCenter | Qt::TextSingleLine},
        {"narrow, unclipped", QRectF(10, 5, 30, 12), Qt::AlignCenter | Qt::TextDontClip},
    };
    const QFont fonts[] = {interfaceFont(13, QFont::DemiBold), interfaceFont(11, QFont::Medium)};
    KeptText::clear();
    // The first round fills the store and the second draws everything again from it, after all
    // other texts and fonts have been used in between.
    for (int round = 0; round < 2; ++round) {
        for (const QFont& font : fonts) {
            for (const QString& text : kTexts) {
                const qsizetype before = KeptText::count();
                for (double scale : kScales) {
                    for (const Place& place : places) {
                        const QImage expected = drawn(scale, [&](QPainter& painter) {
                            painter.setFont(font);
                            painter.drawText(place.rect, place.flags, text);
                        });
                        const QImage kept = drawn(scale, [&](QPainter& painter) {
                            KeptText::draw(painter, font, place.rect, place.flags, text);
                        });
                        // Stops at the first difference, as one wrong line would otherwise fail
                        // for many of the scales and places that follow.
                        ASSERT_EQ(kept, expected)
                            << text.toStdString() << " " << place.name << " at " << scale << " weight "
                            << font.weight() << " round " << round;
                    }
                    // The count is taken before the loop over the scales, so in the first round it
                    // must be one higher after the first scale and stay there for the other three.
                    // A line is thus shared by all scales as well as all places. In the second
                    // round nothing may be added.
                    EXPECT_EQ(KeptText::count(), round == 0 ? before + 1 : before)
                        << text.toStdString() << ": one kept line for every place";
                    // The starting point is 3.3 in the first round and 3.55 in the second, so the
                    // kept line is also drawn at a fraction of a pixel it was not drawn at before.
                    const QPointF origin(3.3 + round * 0.25, 21.6);
                    const QImage expected = drawn(scale, [&](QPainter& painter) {
                        painter.setFont(font);
                        painter.drawText(origin, text);
                    });
                    const QImage kept =
                        drawn(scale, [&](QPainter& painter) { KeptText::draw(painter, font, origin, text); });
                    ASSERT_EQ(kept, expected) << text.toStdString() << " at a point at " << scale;
                }
            }
        }
    }
    // Nine texts in two fonts make 18 lines, however many drawings were made of them.
    EXPECT_EQ(KeptText::count(), std::size(kTexts) * std::size(fonts)) << "each line laid out once";
}

// What a kept line cannot hold is drawn by drawText itself.
TEST(KeptTextTest, WhatAKeptLineCannotHoldIsDrawnAsDrawTextDrawsIt) {
    struct Case {
        const char* name;
        QString text;
        QFont font;
        int flags;
    };
    QFont points = interfaceFont(13, QFont::Normal);
    // Setting a point size replaces any pixel size in a QFont. A point size depends on the
    // resolution of the device painted on, so such a line could not be shared freely.
    points.setPointSizeF(10);
    // Each case has one feature that a single kept line does not cover: wrapping, a tab, a line
    // break, a marked shortcut letter, a font sized in points, and text that runs from right to
    // left.
    const Case cases[] = {
        {"wrapped", "Two words", interfaceFont(13, QFont::Normal), Qt::AlignLeft | Qt::TextWordWrap},
        {"tab", "a\tb", interfaceFont(13, QFont::Normal), Qt::AlignLeft},
        {"lines", "one\ntwo", interfaceFont(13, QFont::Normal), Qt::AlignCenter},
        {"mnemonic", "&Quit", interfaceFont(13, QFont::Normal), Qt::AlignCenter | Qt::TextShowMnemonic},
        {"points", "Quit", points, Qt::AlignCenter},
        {"right to left", "שלום", interfaceFont(13, QFont::Normal), Qt::AlignRight},
    };
    KeptText::clear();
    for (const Case& c : cases) {
        const QRectF rect(2, 2, 60, 34);
        const QImage expected = drawn(1, [&](QPainter& painter) {
            painter.setFont(c.font);
            painter.drawText(rect, c.flags, c.text);
        });
        const QImage kept =
            drawn(1, [&](QPainter& painter) { KeptText::draw(painter, c.font, rect, c.flags, c.text); });
        EXPECT_EQ(kept, expected) << c.name;
    }
    // Drawing through drawText must not leave an entry behind, so the store is still empty after
    // all the cases.
    EXPECT_EQ(KeptText::count(), 0);
}

// A kept line's glyphs are those a fresh unwrapped layout gives, for every text and font, asked
// for again after others.
TEST(KeptTextTest, GlyphRunsAreThoseOfAFreshLayout) {
    // The reference layout, built without the store. QTextLayout wants its lines created between
    // beginLayout and endLayout, and the glyph runs are read after that. The huge line width,
    // together with NoWrap, keeps each text on one line.
    const auto fresh = [](const QFont& font, const QString& text) {
        QTextLayout layout(text, font);
        QTextOption unwrapped;
        unwrapped.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(unwrapped);
        layout.beginLayout();
        layout.createLine().setLineWidth(1e6);
        layout.endLayout();
        return layout.glyphRuns();
    };
    const QFont fonts[] = {interfaceFont(22, QFont::Bold), interfaceFont(13, QFont::Medium)};
    KeptText::clear();
    for (int round = 0; round < 2; ++round) {
        for (const QFont& font : fonts) {
            for (const QString& text : kTexts) {
                const QList<QGlyphRun> kept = KeptText::glyphRuns(font, text);
                const QList<QGlyphRun> expected = fresh(font, text);
                // Has to hold before the loop, which uses the same index for both lists. One text
                // can give several runs if its characters come from different fonts.
                ASSERT_EQ(kept.size(), expected.size()) << text.toStdString();
                for (qsizetype run = 0; run < kept.size(); ++run) {
                    EXPECT_EQ(kept[run].glyphIndexes(), expected[run].glyphIndexes()) << text.toStdString();
                    EXPECT_EQ(kept[run].positions(), expected[run].positions()) << text.toStdString();
                    // Glyph indexes mean something only within their own font, so equal indexes
                    // prove little unless the raw fonts match as well.
                    EXPECT_EQ(kept[run].rawFont(), expected[run].rawFont()) << text.toStdString();
                }
            }
        }
    }
    // Asking for glyph runs keeps lines just as drawing does, and the second round adds none.
    EXPECT_EQ(KeptText::count(), std::size(kTexts) * std::size(fonts));
}

}  // namespace
