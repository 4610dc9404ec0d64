#include "ui/symbols.h"

#include "platform/localization.h"
#include "ui/blur_layer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

// Every symbol name the code draws or hands to a view. Add a name here with its drawing.
const char* const kSymbolsInUse[] = {
    "battery.0",
    "battery.25",
    "battery.50",
    "battery.75",
    "battery.100",
    "battery.100.bolt",
    "bolt.fill",
    "circle.fill",
    "heart.fill",
    "mug.fill",
    "powerplug.fill",
    "thermometer.high",
    // The other devices: rings, accessories and warnings.
    "iphone",
    "iphone.gen1",
    "iphone.gen2",
    "iphone.gen3",
    "ipad",
    "ipad.gen1",
    "ipad.gen2",
    "ipodtouch",
    "applewatch",
    "applewatch.watchface",
    "airpods",
    "airpods.pro",
    "airpodsmax",
    "beats.headphones",
    "headphones",
    "keyboard",
    "magicmouse",
    "trackpad",
    "dot.radiowaves.left.and.right",
    // The Devices tab and the devices card: the USB hint, the access notice, the warn control and
    // its menu, the card's chevron.
    "cable.connector",
    "exclamationmark.circle.fill",
    "bell",
    "bell.slash",
    "checkmark",
    "chevron.right",
    // The Apps tab and the energy card.
    "leaf.fill",
    "app.dashed",
    "xmark.circle.fill",
    // The History tab's empty states.
    "chart.xyaxis.line",
    // The Insights tab and the drawn icon ("laptopcomputer" has two colours).
    "chart.line.downtrend.xyaxis",
    "lightbulb",
    "lightbulb.fill",
    "checkmark.circle.fill",
    "exclamationmark.triangle.fill",
    "chart.bar",
    "moon.zzz.fill",
    "square.and.arrow.up",
    "ellipsis.circle",
    "laptopcomputer",
    // The Mac tab: thermometers, the hold notice, the safety net and the details' chevron.
    "thermometer.medium",
    "thermometer.low",
    "pause.circle.fill",
    "shield.lefthalf.filled",
    "info.circle",
    "chevron.right",
    // The Power tab.
    "bell.badge.fill",
    "sparkles",
    "powerplug",
    "exclamationmark.circle.fill",
    // The alert island: the cards' kinds and the close glyph (the others are listed above).
    "clock.fill",
    "checkmark.seal.fill",
    "xmark",
    // The desktop widget's empty states.
    "bolt.batteryblock",
    "desktopcomputer",
    // The launch windows: the onboarding's pages (with "heart.fill", "clock.fill", "iphone",
    // "bell.badge.fill", "sparkles" and "bolt.fill" above) and the star prompt.
    "chart.line.uptrend.xyaxis",
    "square.stack.3d.up.fill",
    "lock.fill",
    "wand.and.stars",
    "arrow.up",
    "hand.draw.fill",
    "star.fill",
    "star",
};

TEST(SymbolsTest, EverySymbolInUseHasAValidDrawing) {
    for (const char* name : kSymbolsInUse) {
        const QString path = testpaths::sourceDir() + "/resources/symbols/" + name + ".svg";
        ASSERT_TRUE(QFile::exists(path)) << "missing drawing: " << name;
        QSvgRenderer svg(path);
        EXPECT_TRUE(svg.isValid()) << name;
        EXPECT_GT(svg.viewBoxF().width(), 0) << name;
    }
}

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

TEST(SymbolsTest, DrawsInTheGivenColourAndAPlaceholderForAMissingName) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Symbols::draw(painter, "circle.fill", QRectF(0, 0, 40, 40), QColor(255, 0, 0));
    }
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));

    QImage missing(40, 40, QImage::Format_ARGB32);
    missing.fill(Qt::transparent);
    {
        QPainter painter(&missing);
        Symbols::draw(painter, "no.such.symbol", QRectF(0, 0, 40, 40), Qt::black);
    }
    EXPECT_GT(opaquePixels(missing), 40) << "a missing symbol stays visible";
    EXPECT_EQ(Symbols::aspectRatio("no.such.symbol"), 1.0);
}

// A device's symbol name comes from the widget's snapshot file: one that walks out of the folder
// must not draw the file it reaches.
TEST(SymbolsTest, ANameHoldingAPathIsNoSymbol) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile drawing(elsewhere.filePath("outside.svg"));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)");
    drawing.close();
    const QString outside =
        QDir(Localization::resourceFolder() + "/symbols").relativeFilePath(elsewhere.filePath("outside"));
    ASSERT_TRUE(outside.startsWith("../")) << outside.toStdString();

    // Names that reach an existing drawing by a path are no names either.
    const char* const refused[] = {"../symbols/bolt.fill", "./bolt.fill", "symbols/../bolt.fill", ".."};
    for (const char* name : refused) EXPECT_EQ(Symbols::filePath(name), QString()) << name;
    EXPECT_TRUE(Symbols::exists("battery.100.bolt"));

    EXPECT_FALSE(Symbols::exists(outside));
    EXPECT_EQ(Symbols::filePath(outside), QString());
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Symbols::draw(painter, outside, QRectF(0, 0, 40, 40), QColor(255, 0, 0));
    }
    EXPECT_NE(image.pixelColor(10, 20), QColor(255, 0, 0)) << "the file outside the folder was drawn";
    EXPECT_GT(opaquePixels(image), 40) << "the placeholder shows instead";
}

TEST(SymbolsTest, TwoColourDrawingsPaintEachGroupWithItsOwnBrush) {
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Symbols::drawPalette(painter, "laptopcomputer", QRectF(0, 0, 120, 120), QColor(255, 0, 0),
                             QColor(0, 0, 255));
    }
    int red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 255) continue;
            red += c == QColor(255, 0, 0) ? 1 : 0;
            blue += c == QColor(0, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 100) << "the body in the primary brush";
    EXPECT_GT(blue, 100) << "the screen in the secondary brush";

    // Drawn in one colour, the screen stays clear inside the body (it was painted black).
    QImage outline(120, 120, QImage::Format_ARGB32);
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        Symbols::draw(painter, "laptopcomputer", QRectF(0, 0, 120, 120), QColor(255, 0, 0));
    }
    EXPECT_EQ(outline.pixelColor(60, 50).alpha(), 0) << "the screen's middle";
    EXPECT_EQ(outline.pixelColor(60, 89), QColor(255, 0, 0)) << "the base";

    // A one-colour drawing takes the primary brush whole.
    QImage plain(40, 40, QImage::Format_ARGB32);
    plain.fill(Qt::transparent);
    {
        QPainter painter(&plain);
        Symbols::drawPalette(painter, "circle.fill", QRectF(0, 0, 40, 40), QColor(0, 255, 0),
                             QColor(0, 0, 255));
    }
    EXPECT_EQ(plain.pixelColor(20, 20), QColor(0, 255, 0));
}

// A symbol is rendered once for its name, size, scale and colour and then drawn from the kept
// picture: each draw gives the pixels a fresh rendering gives, and a draw that differs in any of
// them renders anew.
TEST(SymbolsTest, AKeptSymbolDrawsWhatAFreshOneDraws) {
    struct Draw {
        const char* name;
        const char* symbol;
        QRectF box;
        double scale;
        QBrush primary;
        QBrush secondary;
    };
    QLinearGradient gradient(0, 0, 0, 20);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    const Draw draws[] = {
        {"first", "bolt.fill", QRectF(3.25, 2.5, 11, 14), 1, QColor(52, 199, 89), {}},
        {"again", "bolt.fill", QRectF(3.25, 2.5, 11, 14), 1, QColor(52, 199, 89), {}},
        {"moved", "bolt.fill", QRectF(5.5, 1.75, 11, 14), 1, QColor(52, 199, 89), {}},
        {"colour", "bolt.fill", QRectF(5.5, 1.75, 11, 14), 1, QColor(255, 59, 48, 200), {}},
        {"size", "bolt.fill", QRectF(5.5, 1.75, 12, 15), 1, QColor(255, 59, 48, 200), {}},
        {"scale", "bolt.fill", QRectF(5.5, 1.75, 12, 15), 2, QColor(255, 59, 48, 200), {}},
        {"odd scale", "bolt.fill", QRectF(5.5, 1.75, 12, 15), 1.25, QColor(255, 59, 48, 200), {}},
        {"name", "thermometer.high", QRectF(5.5, 1.75, 12, 15), 2, QColor(255, 59, 48, 200), {}},
        {"outline", "laptopcomputer", QRectF(1, 1, 20, 16), 2, QColor(10, 20, 30), {}},
        {"two colours", "laptopcomputer", QRectF(1, 1, 20, 16), 2, QColor(10, 20, 30), QColor(0, 0, 255)},
        {"gradient", "laptopcomputer", QRectF(1, 1, 20, 16), 2, gradient, QColor(0, 0, 255)},
        {"outline again", "laptopcomputer", QRectF(1, 1, 20, 16), 2, QColor(10, 20, 30), {}},
    };
    const auto drawn = [](const Draw& draw) {
        QImage image(QSize(24, 20) * draw.scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(draw.scale);
        image.fill(QColor(240, 240, 240));
        QPainter painter(&image);
        Symbols::drawPalette(painter, draw.symbol, draw.box, draw.primary, draw.secondary);
        return image;
    };
    KeptPictures::clear();
    for (const Draw& draw : draws) {
        const QImage kept = drawn(draw);
        const qsizetype count = KeptPictures::count();
        const QImage again = drawn(draw);
        EXPECT_EQ(KeptPictures::count(), count) << draw.name << ": drawn from the kept picture";
        KeptPictures::clear();
        const QImage fresh = drawn(draw);
        EXPECT_EQ(kept, fresh) << draw.name;
        EXPECT_EQ(again, fresh) << draw.name;
        // The next draw finds this one's pictures kept.
        drawn(draw);
    }
}

}  // namespace
