// The status item in Xfce's real panel: run by run_in_xfce_panel.sh, which starts Xvfb, a window
// manager, a session bus and the panel with its Status Tray. The program on the simulated laptop
// (62 %, on battery) must show up in the tray as a square picture at the tray's icon size, and a
// right click must show its menu.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

constexpr int kPanelHeight = 32;  // the fixture's panel, across the top of the screen
constexpr int kWaitMs = 20000;

bool isLevelGreen(QRgb pixel) {
    return qGreen(pixel) > 150 && qRed(pixel) < 120 && qBlue(pixel) < 150;
}

// The bounding box of the pixels in the panel's strip that are not the panel's own colour.
QRect itemExtent(const QImage& strip, QRgb background) {
    QRect box;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb pixel = strip.pixel(x, y);
            const int distance = std::abs(qRed(pixel) - qRed(background)) +
                                 std::abs(qGreen(pixel) - qGreen(background)) +
                                 std::abs(qBlue(pixel) - qBlue(background));
            if (distance > 48) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool hasLevel(const QImage& strip) {
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (isLevelGreen(strip.pixel(x, y))) return true;
    return false;
}

QImage panelStrip() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0).toImage().copy(0, 0, screen->geometry().width(), kPanelHeight);
}

TEST(XfceTray, ShowsTheItemAsASquareAtTheTraysIconSizeAndItsMenuOnARightClick) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of the script";
    const QString scratch = qEnvironmentVariable("KESTRIN_XFCE_SCRATCH");
    ASSERT_FALSE(scratch.isEmpty());
    const QDir source(testpaths::fixtures() + "/platform/macbook");
    QDir().mkpath(scratch + "/fixture");
    for (const QString& file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), scratch + "/fixture/" + file);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "state", "cache", "runtime"})
        env.insert(QString("XDG_%1_%2").arg(QString(folder).toUpper(), folder == QString("runtime") ? "DIR" : "HOME"),
                   scratch + "/" + folder);
    env.insert("HOME", scratch);
    env.insert("KESTRIN_PLATFORM", "sim:" + scratch + "/fixture");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(testpaths::program(), {});
    ASSERT_TRUE(program.waitForStarted());

    const QRgb background = panelStrip().pixel(QGuiApplication::primaryScreen()->geometry().width() - 4, 16);
    QImage strip;
    QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        strip = panelStrip();
        if (hasLevel(strip)) break;
        QThread::msleep(200);
    }
    // Let the tray settle on the last picture, then look again.
    QThread::msleep(500);
    strip = panelStrip();
    strip.save(testpaths::buildDir() + "/xfce-tray.png");
    ASSERT_TRUE(hasLevel(strip)) << "no battery level in the panel; see xfce-tray.png in the build folder";

    const QRect item = itemExtent(strip, background);
    std::printf("[info] the item takes %d x %d pixels at (%d, %d)\n", item.width(), item.height(), item.x(),
                item.y());
    // The tray's default icon size is 22 pixels (a few more with the pictures' rim); the label at its
    // own width scaled into it would be a strip about 22 x 6.
    EXPECT_GE(item.width(), 16);
    EXPECT_LE(item.width(), 26);
    EXPECT_GE(item.height(), 16) << "the picture keeps its height in the tray";
    EXPECT_LE(item.height(), 26);

    // A right click shows the item's menu; its last entry, Quit, ends the program.
    const QPoint centre = item.center();
    QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                                  "click", "3"});
    QThread::msleep(1000);
    const QImage withMenu = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    withMenu.save(testpaths::buildDir() + "/xfce-tray-menu.png");
    QProcess::execute("xdotool", {"key", "Up", "Return"});
    const bool quit = program.waitForFinished(5000);
    EXPECT_TRUE(quit) << "Quit from the menu; see xfce-tray-menu.png in the build folder";
    if (quit) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        return;
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
}

}  // namespace
