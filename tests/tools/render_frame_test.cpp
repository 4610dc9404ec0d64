/*
 * Tests the helpers behind the render switches: picking words out of a command line, reading
 * numbers, formatting sizes, writing PNGs, and building the menu bar sheets with their report
 * lines. The helpers answer bad input with an empty optional, or with a failure line and exit
 * status 1, so the tests pair good input with bad. Only the sheet test stores settings, in a suite
 * of its own that it removes again.
 */
#include "tools/render/render_frame.h"
#include "tools/render/menu_bar_renders.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(RenderFrameTest, CommandWordsFollowTheFirstSwitch) {
    const QStringList line{"kestrin", "--rendermenubar", "a.png", "--light", "--rendermenubar", "b.png"};
    // The two numbers are the required and the optional words. One of each takes two words after
    // the first switch; the second occurrence is ignored, and "--light" counts as a word although
    // it looks like a switch.
    EXPECT_EQ(RenderFrame::commandWords(line, "--rendermenubar", 1, 1), (QStringList{"a.png", "--light"}));
    EXPECT_EQ(RenderFrame::commandWords(line, "--renderinsideglyph", 1), std::nullopt);
    EXPECT_EQ(RenderFrame::commandWords({"kestrin", "--rendermenubar"}, "--rendermenubar", 1), std::nullopt)
        << "a missing required word skips the command";
    // Optional words are taken only as far as the line goes: up to three were allowed here and one
    // was there.
    EXPECT_EQ(RenderFrame::commandWords({"kestrin", "--x", "out"}, "--x", 1, 2), QStringList{"out"});
    EXPECT_EQ(RenderFrame::wordAt({"out"}, 1), std::nullopt);
}

TEST(RenderFrameTest, NumberWords) {
    EXPECT_EQ(RenderFrame::realWord("0.46"), 0.46);
    EXPECT_EQ(RenderFrame::realWord("-2"), -2.0);
    // The whole word has to be a number, so a trailing letter or an empty word gives nothing
    // instead of the part that could be read.
    EXPECT_EQ(RenderFrame::realWord("0.4x"), std::nullopt);
    EXPECT_EQ(RenderFrame::realWord(""), std::nullopt);
    EXPECT_EQ(RenderFrame::integerWord("+7"), 7);
    EXPECT_EQ(RenderFrame::integerWord("-12"), -12);
    EXPECT_EQ(RenderFrame::integerWord("1.0"), std::nullopt);
    EXPECT_EQ(RenderFrame::integerWord(" 3"), std::nullopt);
    // Twenty digits do not fit a 64-bit integer; overflow gives no value, not a clamped or wrapped
    // one.
    EXPECT_EQ(RenderFrame::integerWord("99999999999999999999"), std::nullopt);
}

TEST(RenderFrameTest, SizeTextUsesShortestDecimals) {
    EXPECT_EQ(RenderFrame::sizeText(QSizeF(400, 622.5)), "(400.0, 622.5)");
    EXPECT_EQ(RenderFrame::sizeText(QSizeF(413, 48)), "(413.0, 48.0)");
    // Each number is written with the fewest digits that read back as the same double, and whole
    // numbers keep a ".0".
    EXPECT_EQ(RenderFrame::sizeText(QSizeF(0.1, 1.0 / 3)), "(0.1, 0.3333333333333333)");
}

TEST(RenderFrameTest, WritesThePngOrReportsTheFailure) {
    QTemporaryDir folder;
    QImage image(QSize(8, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);

    const auto png = RenderFrame::encodePNG(image);
    ASSERT_TRUE(png);
    // pHYs is the PNG chunk that carries the pixel density.
    EXPECT_FALSE(png->contains("pHYs")) << "no properties beside the picture";
    EXPECT_EQ(QImage::fromData(*png, "PNG").pixelColor(3, 2), QColor(Qt::red));

    const QString path = folder.filePath("picture.png");
    const auto written = RenderFrame::writeRendered(image, path, "ok", "failed");
    EXPECT_EQ(written.line, "ok");
    EXPECT_EQ(written.exitStatus, 0);
    EXPECT_EQ(QImage(path).size(), QSize(8, 4));

    // The writer does not create the missing parent folder, so the write fails and leaves nothing
    // behind.
    const auto noFolder =
        RenderFrame::writeRendered(image, folder.filePath("missing/picture.png"), "ok", "failed");
    EXPECT_EQ(noFolder.line, "failed") << "a file that cannot be written is a failure";
    EXPECT_EQ(noFolder.exitStatus, 1);
    EXPECT_FALSE(QFile::exists(folder.filePath("missing/picture.png")));

    // The path is writable and already holds the first picture, so it is the empty image alone
    // that fails.
    const auto noImage = RenderFrame::writeRendered(QImage(), path, "ok", "failed");
    EXPECT_EQ(noImage.exitStatus, 1);
}

TEST(MenuBarRendersTest, StateWordForcesOnlyThePowerFlags) {
    BatterySnapshot charging;
    charging.percent = 70;
    charging.isCharging = true;
    charging.isPluggedIn = true;
    charging.timeToFullMinutes = 40;
    charging.livePowerW = 30;
    struct Case {
        std::optional<QString> word;
        bool plugged;
        bool isCharging;
    };
    // The reading starts out plugged in and charging, so only "battery" and "plugged" have to
    // change a flag. Without a word the reading passes through as it is.
    const Case cases[] = {{std::nullopt, true, true},
                          {QString("battery"), false, false},
                          {QString("plugged"), true, false},
                          {QString("charging"), true, true},
                          {QString("Charging"), true, true}};
    for (const Case& c : cases) {
        const auto result = MenuBarRenders::menuBarStateOverride(c.word, charging);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->isPluggedIn, c.plugged) << c.word.value_or("none").toStdString();
        EXPECT_EQ(result->isCharging, c.isCharging) << c.word.value_or("none").toStdString();
        // Time and power stay as read, even in the "battery" row where both flags are cleared.
        EXPECT_EQ(result->timeToFullMinutes, 40);
        EXPECT_EQ(result->livePowerW, 30.0);
    }
    // A valid word cannot make up a reading: with no snapshot there is no result.
    EXPECT_EQ(MenuBarRenders::menuBarStateOverride(QString("charging"), std::nullopt), std::nullopt);
}

TEST(MenuBarRendersTest, SheetsAndTheirLines) {
    // A random suite name keeps the test away from stored settings and from other runs.
    Defaults store = Defaults::suite("test.render." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings settings(store);
    settings.setMetrics({MenuBarSettings::Metric::Percentage, MenuBarSettings::Metric::Time});
    // Metrics are printed as quoted names in the order they were set; the empty list further down
    // prints as a bare pair of brackets.
    EXPECT_EQ(MenuBarRenders::menuBarSuccessLine(QSizeF(170, 60), settings, "out.png"),
              "rendered menubar (170.0, 60.0) [icon=gauge metrics=[\"percentage\", \"time\"] smart=false] -> "
              "out.png");
    settings.setMetrics({});
    settings.setIconStyle(MenuBarSettings::IconStyle::Inside);
    settings.setSmart(true);
    EXPECT_EQ(MenuBarRenders::menuBarSuccessLine(QSizeF(1, 2.5), settings, "x"),
              "rendered menubar (1.0, 2.5) [icon=inside metrics=[] smart=true] -> x");

    BatterySnapshot snapshot;
    snapshot.percent = 64;
    const QImage sheet = MenuBarRenders::menuBarSheet(snapshot, settings);
    ASSERT_FALSE(sheet.isNull());
    // The sheet has more pixels than points, so its size is compared below in device-independent
    // units.
    EXPECT_EQ(sheet.devicePixelRatio(), MenuBarRenders::kLabelScale);
    // Two cells of the label with 7 pt above and below each.
    EXPECT_GT(sheet.deviceIndependentSize().height(), 2 * 14.0);
    store.removePersistentDomain();

    const QImage glyphs = MenuBarRenders::insideGlyphRows(MenuBarRenders::insideGlyphs());
    // Seven widths of 39, six gaps of 18 and a margin of 16 at each end come to 413 points.
    EXPECT_EQ(glyphs.deviceIndependentSize(), QSizeF(16 + 7 * 39 + 6 * 18 + 16, 48));
}

}  // namespace
