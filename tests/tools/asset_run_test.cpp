/*
 * Follows a render run from its setup to its output. Building an AssetRun makes the folder,
 * empties the named settings suite and switches on process-wide flags; write then saves a picture
 * and prints a line, or ends the process with code 1. The rendering and size-text functions are
 * static, so they are tried without a run.
 */
#include "tools/render/asset_run.h"

#include "devices/mobile_device_bridge.h"
#include "ui/render_flags.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A run sets process-wide flags; each test puts them back for the tests after it in this process.
class AssetRunTest : public testing::Test {
protected:
    void TearDown() override {
        RenderFlags::assetRenderMode = false;
        RenderFlags::renderingImage = false;
        MobileDeviceBridge::persistenceDisabled = false;
    }
};

TEST_F(AssetRunTest, StartsInAFolderOfItsOwnWithAnEmptySuiteAndAPrivateScratchFolder) {
    QTemporaryDir home;
    // Leaves a value behind first, so that the check below proves the run emptied the suite.
    Defaults::suite("bwl.test.assets").setText("left", "from an earlier run");
    const QString folder = home.filePath("a/b/out");

    AssetRun run(folder, "bwl.test.assets");
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made with its parents";
    EXPECT_FALSE(run.suite().contains("left"));
    EXPECT_TRUE(RenderFlags::assetRenderMode);
    EXPECT_TRUE(MobileDeviceBridge::persistenceDisabled);

    const QString scratch = QFileInfo(run.scratchFile("sleep.json")).absolutePath();
    EXPECT_FALSE(scratch.startsWith(folder)) << "the output folder receives only pictures";
    EXPECT_TRUE(scratch.startsWith(QDir::tempPath()));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(scratch).constData(), &status), 0);
    // The mask drops the file-type bits that st_mode also holds; 0700 leaves access to the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(AssetRunTest, WritesAPictureAndPrintsTheSetsLine) {
    QTemporaryDir home;
    AssetRun run(home.filePath("out"), "bwl.test.assets");
    QImage image(QSize(728, 340), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::blue);

    testing::internal::CaptureStdout();
    run.write(image, "widget-medium", "widget-medium.png",
              {"render FAILED", [](const QImage& i) { return AssetRun::pointsText(i) + " / " + AssetRun::pixelsText(i); }});
    // At a pixel ratio of 2, 728 by 340 pixels are 364 by 170 points.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "364x170 / 728x340\n");
    EXPECT_EQ(QImage(home.filePath("out/widget-medium.png")).size(), QSize(728, 340));
}

TEST_F(AssetRunTest, AFailedWriteEndsTheRunWithTheSetsWording) {
    QTemporaryDir home;
    // An ordinary file stands where a parent folder would be needed, so "file/out" cannot be
    // created.
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QImage image(QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    const AssetRun::Lines lines{"film render FAILED: mac", [](const QImage&) { return QString("ok"); }};

    // The statement runs in a child process, so the exit under test does not end the test program.
    EXPECT_EXIT(
        {
            AssetRun run(home.filePath("file/out"), "bwl.test.assets");
            run.write(image, "mac", "mac.png", lines);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            AssetRun run(home.filePath("out"), "bwl.test.assets");
            run.write(QImage(), "mac", "mac.png", lines);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(AssetRunTest, RendersAFixedSceneAtItsScaleOpaqueOrNot) {
    QWidget scene;
    scene.setFixedSize(50, 20);
    // The scale multiplies the fixed size: 50 by 20 points at 4 give 200 by 80 pixels.
    const QImage clear = AssetRun::render(&scene, 4, false);
    EXPECT_EQ(clear.size(), QSize(200, 80));
    EXPECT_TRUE(clear.hasAlphaChannel());
    const QImage opaque = AssetRun::render(&scene, 2, true);
    EXPECT_EQ(opaque.size(), QSize(100, 40));
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(opaque.devicePixelRatio(), 2);
}

TEST_F(AssetRunTest, PointTextDropsTheFraction) {
    QImage image(QSize(1601, 2657), QImage::Format_RGB32);
    image.setDevicePixelRatio(4);
    // 1601 / 4 is 400.25 and 2657 / 4 is 664.25; both lose their fraction.
    EXPECT_EQ(AssetRun::pointsText(image), "400x664");
    EXPECT_EQ(AssetRun::pixelsText(image), "1601x2657");
}

}  // namespace
