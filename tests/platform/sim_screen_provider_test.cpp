/*
 * Checks the simulated screens, which come from screens.json in a fixture folder or, without that
 * file, from a fallback provider. The parsing is tested directly on JSON objects, the fallback and
 * the change signal on a live provider. The motion preference reads its flag from the same file
 * and can also be switched on by the environment.
 */
#include "platform/sim/sim_screen_provider.h"
#include "event_wait.h"
#include "file_access.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Stands in for Qt's screens when the fixture has no file.
class FixedScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> screens() const override { return {screen}; }
    std::optional<ScreenInfo> primary() const override { return screen; }
    // Differs from the file's default of true, so a test can tell which source answered.
    bool compositorRunning() const override { return false; }

    // Public so that a test can copy it before the provider takes ownership. Its available area
    // equals its frame, which means no panel.
    ScreenInfo screen{"qt", QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600), 0, {}};
};

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

TEST(SimScreenProvider, TheLaptopFixtureHasOneScreenWithACutoutUnderItsTopPanel) {
    SimScreenProvider provider(testpaths::fixtures() + "/platform/macbook",
                               std::make_unique<FixedScreens>());
    const QList<ScreenInfo> screens = provider.screens();
    ASSERT_EQ(screens.size(), 1);
    const ScreenInfo& screen = screens.first();
    EXPECT_EQ(screen.frame, QRectF(0, 0, 1512, 982));
    EXPECT_EQ(screen.availableFrame.top(), 33);
    EXPECT_EQ(screen.menuBarHeight(), 33);
    EXPECT_EQ(screen.topSafeAreaInset, 32);
    // The two areas beside the cutout end at 656 and start again at 856, so the cutout is 200
    // wide; 856 + 656 = 1512 reaches the right edge.
    EXPECT_EQ(screen.auxiliaryTopAreas, (QList<QRectF>{QRectF(0, 0, 656, 32), QRectF(856, 0, 656, 32)}));
    EXPECT_EQ(provider.primary(), screen);
    EXPECT_TRUE(provider.compositorRunning());
}

TEST(SimScreenProvider, ScreensFromTheFile) {
    // One frame has three numbers and one a negative width, so two of the four screens remain. The
    // last screen has faults in optional fields only, which are corrected or dropped while the
    // screen is kept.
    const QJsonObject file = json(R"({"screens": [
        {"id": "left", "frame": [-1920, 0, 1920, 1080]},
        {"id": "broken", "frame": [0, 0, 100]},
        {"id": "negative", "frame": [0, 0, -5, 100]},
        {"id": "main", "primary": true, "frame": [0, 0, 1512, 982], "available": [0, 25, 1512, 957],
         "topInset": -3, "auxiliaryTopAreas": [[0, 0, 10, 10], "nonsense"]}
    ]})");
    const QList<ScreenInfo> screens = SimScreenProvider::screensFrom(file);
    ASSERT_EQ(screens.size(), 2) << "malformed frames are left out";
    EXPECT_EQ(screens.at(0).availableFrame, screens.at(0).frame) << "no available area: the whole screen";
    EXPECT_EQ(screens.at(0).menuBarHeight(), 0);
    EXPECT_EQ(screens.at(1).topSafeAreaInset, 0) << "a negative inset counts as none";
    // The height is the gap between the top of the screen and the top of its available area: 25 -
    // 0.
    EXPECT_EQ(screens.at(1).menuBarHeight(), 25);
    EXPECT_EQ(screens.at(1).auxiliaryTopAreas, QList<QRectF>{QRectF(0, 0, 10, 10)});
    EXPECT_EQ(SimScreenProvider::primaryFrom(file)->id, "main");

    EXPECT_EQ(SimScreenProvider::primaryFrom(json(R"({"screens": [{"id": "a", "frame": [0, 0, 1, 1]},
                                                                   {"id": "b", "frame": [1, 0, 1, 1]}]})"))
                  ->id,
              "a")
        << "none marked: the first";
    // With no screens there is no primary one, rather than an empty screen.
    EXPECT_EQ(SimScreenProvider::primaryFrom(json(R"({"screens": []})")), std::nullopt);
}

TEST(SimScreenProvider, WithoutTheFileTheLinuxScreensAndAnEditIsAChange) {
    QTemporaryDir folder;
    auto fallback = std::make_unique<FixedScreens>();
    // Copied now because the pointer is moved into the provider on the next line.
    const ScreenInfo qtScreen = fallback->screen;
    SimScreenProvider provider(folder.path(), std::move(fallback));
    EXPECT_EQ(provider.screens(), QList<ScreenInfo>{qtScreen});
    EXPECT_EQ(provider.primary(), qtScreen);
    EXPECT_FALSE(provider.compositorRunning());

    int changes = 0;
    QObject::connect(&provider, &ScreenProvider::changed, [&] { ++changes; });
    ASSERT_TRUE(writeFile(folder.filePath("screens.json"), R"({"screens": [{"frame": [0, 0, 640, 480]}]})"));
    // The signal arrives some time after the write, and one edit may raise it more than once, so
    // the test waits for at least one.
    EXPECT_TRUE(waitFor([&] { return changes > 0; })) << "editing the file is the change signal";
    EXPECT_EQ(provider.primary()->frame, QRectF(0, 0, 640, 480));
    EXPECT_TRUE(provider.compositorRunning()) << "compositing unless the file says otherwise";
}

TEST(SimMotionPreference, TheFileFlagOrTheEnvironment) {
    QTemporaryDir folder;
    // Cleared first, as a value inherited from the shell would decide the result before the file
    // is considered.
    qunsetenv("KESTRIN_REDUCE_MOTION");
    SimMotionPreference preference(folder.path());
    EXPECT_FALSE(preference.reduceMotion()) << "no file: motion allowed";
    ASSERT_TRUE(writeFile(folder.filePath("screens.json"), R"({"screens": [], "reduceMotion": true})"));
    EXPECT_TRUE(preference.reduceMotion()) << "read at each call";
    ASSERT_TRUE(writeFile(folder.filePath("screens.json"), R"({"screens": [], "reduceMotion": false})"));
    EXPECT_FALSE(preference.reduceMotion());
    // The file still says false here, so the environment alone is enough to reduce motion.
    qputenv("KESTRIN_REDUCE_MOTION", "1");
    EXPECT_TRUE(preference.reduceMotion());
    // Removed again because the variable belongs to the whole process and would reach tests that
    // run later.
    qunsetenv("KESTRIN_REDUCE_MOTION");
}

}  // namespace
