/*
 * Checks the fixed material of the film pictures and how it is written out. Pills and widget
 * snapshots are compared field by field as plain values; one pill is then placed in a scene and
 * rendered, and single pixels are read to prove its margin and shadow. The writer tests build an
 * `AssetRun` on a temporary folder and compare the printed lines. They end by clearing
 * process-wide flags, so that tests running later in the same process do not inherit them.
 */
#include "tools/render/film_assets.h"

#include "alerts/sticky_pill_content.h"
#include "devices/mobile_device_bridge.h"
#include "tools/render/asset_run.h"
#include "ui/render_flags.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Tone = StickyAlert::Tone;

// The pills' texts, built from their interpolations: the low ones count down with their minutes
// and name the film's heaviest application.
TEST(FilmStickies, TextsToneAndDevice) {
    struct Case {
        const char* name;
        StickyAlert sticky;
        Tone tone;
        qint64 percent;
        std::optional<qint64> minutes;
        QString title;
        QString detail;
        std::optional<QString> deviceID;
    };
    // Expected for all the low pills below, whatever their percentage and minutes; only the title
    // follows the minutes, with 90 becoming 1h 30m.
    const QString advice = QString::fromUtf8("Safari is the heaviest right now — wrap up or plug in.");
    const Case cases[] = {
        {"low 14", FilmAssets::filmLowSticky(14, 22), Tone::low, 14, 22, "About 22m left", advice,
         std::nullopt},
        {"low 13", FilmAssets::filmLowSticky(13, 20), Tone::low, 13, 20, "About 20m left", advice,
         std::nullopt},
        {"low 12", FilmAssets::filmLowSticky(12, 18), Tone::low, 12, 18, "About 18m left", advice,
         std::nullopt},
        {"an hour", FilmAssets::filmLowSticky(40, 90), Tone::low, 40, 90, "About 1h 30m left", advice,
         std::nullopt},
        {"charging", FilmAssets::filmChargingSticky(), Tone::charging, 12, std::nullopt, "Charging", "",
         std::nullopt},
        {"airpods", FilmAssets::filmAirPodsSticky(), Tone::low, 18, std::nullopt, "AirPods Pro at 18%",
         "Put them in the case before they run out.", QString("airpods:film")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sticky.tone, c.tone);
        EXPECT_EQ(c.sticky.percent, c.percent);
        EXPECT_EQ(c.sticky.minutesLeft, c.minutes);
        EXPECT_EQ(c.sticky.title, c.title);
        EXPECT_EQ(c.sticky.detail, c.detail);
        EXPECT_EQ(c.sticky.deviceID, c.deviceID);
    }
    EXPECT_EQ(FilmAssets::filmAirPodsSticky().symbol, QString("airpods.pro"));
}

// Version B is version A charging: only the Mac's charge state and time to full differ.
TEST(FilmWidgetSnapshot, TheChargingVersionChangesOnlyTheMacsChargeState) {
    // One time for both snapshots; two separate readings of the clock could make them differ for a
    // reason unrelated to charging.
    const Date now = Date::now();
    const WidgetSnapshot a = FilmAssets::filmWidgetSnapshot(false, now);
    ASSERT_TRUE(a.mac);
    EXPECT_EQ(*a.mac, (WidgetSnapshot::Mac{72, false, false, 317, std::nullopt, 96}));
    ASSERT_EQ(a.devices.size(), 3);
    EXPECT_EQ(a.devices[1].kind, "watch");
    EXPECT_TRUE(a.devices[1].charging);

    WidgetSnapshot b = FilmAssets::filmWidgetSnapshot(true, now);
    EXPECT_EQ(*b.mac, (WidgetSnapshot::Mac{72, true, true, 317, 41, 96}));
    // With the Mac's part made equal, comparing the whole snapshots exposes a difference in any
    // other compared field.
    b.mac = a.mac;
    EXPECT_EQ(b, a);
}

// The pill 40 points inside a transparent scene, its shadows falling below it.
TEST(FilmPillScene, PillInATransparentMarginWithShadowsBelow) {
    const StickyAlert pill = FilmAssets::filmLowSticky(14, 22);
    const QSizeF points = StickyPillContent::size(pill);
    // 40 points on each of two opposite sides add 80 to both width and height.
    EXPECT_EQ(FilmAssets::filmPillSceneSize(pill), QSizeF(points.width() + 80, points.height() + 80));

    const std::unique_ptr<QWidget> scene = FilmAssets::filmPillScene(pill);
    const QImage image = AssetRun::render(scene.get(), FilmAssets::kFrameScale, false);
    // The width in points is rounded up first and then multiplied by the scale of 4; rounding
    // after scaling could give a different pixel count.
    EXPECT_EQ(image.width(), static_cast<int>(std::ceil(points.width() + 80)) * 4);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const int middle = image.width() / 2;
    EXPECT_EQ(qAlpha(image.pixel(middle, image.height() / 2)), 255);
    // As far above the pill as below it: the shadows drop, so only below is shaded.
    const int gap = 4 * 4;
    const int above = qAlpha(image.pixel(middle, 40 * 4 - gap));
    const int below = qAlpha(image.pixel(middle, static_cast<int>((40 + points.height()) * 4) + gap));
    // Asks for more than 20 alpha levels of 255 between the two, so a faint, even blur around the
    // pill would not pass.
    EXPECT_GT(below, above + 20);
}

// A frame the renderer gives nothing for ends the run with the film's wording, on standard output.
TEST(FilmFrameWriter, NoPictureIsTheFramesRenderFailure) {
    QTemporaryDir home;
    const QString transcript = home.filePath("stdout.txt");
    // The statement runs in a child process because it is expected to exit with status 1.
    // Redirecting standard output there leaves this process's own output alone. The last argument
    // matches only the error stream, so the wording is checked through the transcript file.
    EXPECT_EXIT(
        {
            std::freopen(QFile::encodeName(transcript).constData(), "w", stdout);
            AssetRun run(home.filePath("out"), "bwl.test.film");
            FilmAssets::writeFilmImage(run, QImage(), "pill-14");
        },
        testing::ExitedWithCode(1), "");
    QFile lines(transcript);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_EQ(lines.readAll(), "film render FAILED: pill-14\n");
    RenderFlags::assetRenderMode = false;
    RenderFlags::renderingImage = false;
    MobileDeviceBridge::persistenceDisabled = false;
}

TEST(FilmFrameWriter, LinesInWholePoints) {
    QTemporaryDir home;
    AssetRun run(home.filePath("out"), "bwl.test.film");
    // At four pixels a point this is 364.25 x 170.5 points; the printed 364x170 shows that
    // fractions are dropped, not rounded up.
    QImage image(QSize(1457, 682), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    testing::internal::CaptureStdout();
    FilmAssets::writeFilmImage(run, image, "widget-medium");
    // The name passed here has an extension, which the printed line leaves out, and the size is
    // printed as a single number of pixels.
    FilmAssets::writeAppIcon(run, "app-icon.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "widget-medium: 364x170 pt @4x\napp-icon: 1024\n");
    EXPECT_EQ(QImage(home.filePath("out/app-icon.png")).size(), QSize(1024, 1024));
    RenderFlags::assetRenderMode = false;
    RenderFlags::renderingImage = false;
    MobileDeviceBridge::persistenceDisabled = false;
}

}  // namespace
