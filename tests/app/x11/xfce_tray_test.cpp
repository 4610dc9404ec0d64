// The status item in Xfce's real panel: run by run_in_xfce_panel.sh, which starts Xvfb, a window
// manager, a session bus and the panel with its Status Tray. The program on the simulated laptop
// (62 %, on battery) must show up in the tray as a square picture at the tray's icon size, and a
// right click must show its menu; without a session bus, as an XEmbed tray icon.
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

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

// The panel's strip once it shows the item's level (or after the wait), saved in the build folder.
QImage waitForItem(const char* name) {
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
    strip.save(testpaths::buildDir() + "/" + name);
    return strip;
}

// The band of the screen below the desktop panel where Brightwell's panel opens beside the tray:
// Xvfb's black root under the desktop panel (the welcome window, centred, starts further down);
// by default the top right corner.
struct Corner {
    int top = 0;  // the first row below the desktop panel and its border
    int from = -100;  // the columns looked at: from this one (negative: from the right edge) to the end

    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    static bool lit(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) > 60; }
    // The corner while nothing but the desktop panel shows there.
    static Corner find() {
        const QImage image = screen();
        Corner corner{kPanelHeight};
        while (corner.top < kPanelHeight + 8 && lit(image, image.width() - 50, corner.top)) ++corner.top;
        return corner;
    }
    // The topmost lit row below the panel: its first column and its number of lit pixels.
    std::optional<std::pair<double, int>> topmostRow() const {
        const QImage image = screen();
        for (int y = top; y < top + 24; ++y) {
            int count = 0;
            double sum = 0;
            for (int x = from < 0 ? image.width() + from : from; x < image.width(); ++x) {
                if (lit(image, x, y)) {
                    ++count;
                    sum += x;
                }
            }
            if (count > 0) return std::pair{sum / count, count};
        }
        return std::nullopt;
    }
    bool anythingShows() const { return topmostRow().has_value(); }
    // The middle of the topmost lit row while it is as narrow as the tip of the panel's arrow. A
    // wide one is something else: the desktop's menu, which a loaded machine may still show after
    // its entry was chosen.
    std::optional<double> arrowTip() const {
        constexpr int kTipWidth = 12;
        const auto row = topmostRow();
        if (!row || row->second > kTipWidth) return std::nullopt;
        return row->first;
    }
    // Waits until the panel shows (or not), for up to five seconds.
    std::optional<double> waitForPanel(bool shown) const {
        QDeadlineTimer deadline(5000);
        std::optional<double> tip = arrowTip();
        while (tip.has_value() != shown && !deadline.hasExpired()) {
            QThread::msleep(100);
            tip = arrowTip();
        }
        return tip;
    }
};

// A click at `at`; then the pointer leaves for the empty screen below, so no tooltip of the item
// shows in the corner where the panel is looked for.
void click(const QPoint& at, int button) {
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                                  QString::number(button), "mousemove", "10", "500"});
}

// Whether a tray holds the screen's XEmbed tray selection.
bool xembedTrayIsThere() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    static const char kSelection[] = "_NET_SYSTEM_TRAY_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kSelection - 1, kSelection), nullptr),
        &std::free);
    if (!atom) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

// Starts the program on the simulated laptop in the script's scratch home; without the session bus
// (where the panel's StatusNotifierItem host is) it falls back to an XEmbed tray icon.
void startProgram(QProcess& program, bool sessionBus) {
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
    if (!sessionBus) env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch + "/no-bus");
    program.setProcessEnvironment(env);
    program.start(testpaths::program(), {});
    ASSERT_TRUE(program.waitForStarted());
}

TEST(XfceTray, ShowsTheItemAsASquareAtTheTraysIconSizeAndItsMenuOnARightClick) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of the script";
    QProcess program;
    startProgram(program, true);
    if (HasFatalFailure()) return;

    const QRgb background = panelStrip().pixel(QGuiApplication::primaryScreen()->geometry().width() - 4, 16);
    const QImage strip = waitForItem("xfce-tray.png");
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

    // A right click shows the item's menu; its first entry opens the panel beside the item (at the
    // screen's left, where this tray is), and the next click on the item closes it.
    const QPoint centre = item.center();
    const auto rightClick = [&centre] {
        QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                                      "click", "3"});
        QThread::msleep(1000);
    };
    Corner band = Corner::find();
    band.from = 0;
    ASSERT_FALSE(band.anythingShows()) << "something shows below the panel before the menu";
    rightClick();
    QProcess::execute("xdotool", {"key", "Down", "Return", "mousemove", "500", "500"});
    const std::optional<double> tip = band.waitForPanel(true);
    ASSERT_TRUE(tip) << "Open Brightwell from the menu did not open the panel";
    std::printf("[info] opened from the menu, the arrow's tip is at x %.1f, the item's middle at %d\n", *tip,
                centre.x());
    EXPECT_NEAR(*tip, centre.x(), 3) << "the panel opened away from the item";
    QThread::msleep(500);
    click(centre, 1);
    EXPECT_FALSE(band.waitForPanel(false)) << "a click on the item did not close the panel";
    QThread::msleep(500);

    // Its last entry, Quit, ends the program.
    rightClick();
    const QImage withMenu = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    withMenu.save(testpaths::buildDir() + "/xfce-tray-menu.png");
    QProcess::execute("xdotool", {"key", "Up", "Return"});
    const bool quit = program.waitForFinished(5000);
    EXPECT_TRUE(quit) << "Quit from the menu; see xfce-tray-menu.png in the build folder";
    // A user who starts it from a terminal, with a host to show the item, reads nothing there (the
    // simulated laptop's own "[qa] " lines aside).
    QStringList errors = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    errors.removeIf([](const QString& line) { return line.startsWith("[qa] "); });
    EXPECT_TRUE(errors.isEmpty()) << "standard error:\n" << errors.join('\n').toStdString();
    if (quit) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        return;
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
}

// Without the session bus the item is an XEmbed tray icon: in the script's light panel, whose tray
// sits at the screen's right edge, it shows its picture on the panel's own background (not a black
// box), every button opens or closes the panel, and the panel's arrow points at the icon's middle.
TEST(XfceTray, XEmbedIconShowsAnswersEveryButtonAndGetsTheArrow) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of the script";
    // The panel's Status Tray takes the XEmbed selection a moment after its watcher is on the bus,
    // and the program picks the XEmbed tray only when one is there as it starts.
    QDeadlineTimer trayDeadline(kWaitMs);
    while (!xembedTrayIsThere() && !trayDeadline.hasExpired()) QThread::msleep(100);
    ASSERT_TRUE(xembedTrayIsThere()) << "the panel's tray never took the XEmbed selection";
    QProcess program;
    startProgram(program, false);
    if (HasFatalFailure()) return;

    const QRgb background = panelStrip().pixel(4, 16);
    const QImage strip = waitForItem("xfce-tray-xembed.png");
    ASSERT_TRUE(hasLevel(strip)) << "no battery level in the panel; see xfce-tray-xembed.png in the build folder";
    const QRect item = itemExtent(strip, background);
    std::printf("[info] the tray icon takes %d x %d pixels at (%d, %d)\n", item.width(), item.height(), item.x(),
                item.y());
    EXPECT_GT(item.x(), strip.width() - 40) << "the fixture's tray is at the right edge";
    int black = 0;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x) black += qGray(strip.pixel(x, y)) < 12;
    EXPECT_LT(black, item.width() * item.height() / 10) << "the icon's background is not the panel's";

    const QPoint centre = item.center();
    const Corner corner = Corner::find();
    ASSERT_FALSE(corner.anythingShows()) << "something shows below the tray before a click";
    click(centre, 3);
    const std::optional<double> tip = corner.waitForPanel(true);
    ASSERT_TRUE(tip) << "a right click did not open the panel";
    std::printf("[info] the arrow's tip is at x %.1f, the icon's middle at %d\n", *tip, centre.x());
    EXPECT_NEAR(*tip, centre.x(), 3) << "the arrow points beside the icon";
    QThread::msleep(500);
    click(centre, 2);
    EXPECT_FALSE(corner.waitForPanel(false)) << "a middle click did not close the panel";
    QThread::msleep(500);
    click(centre, 2);
    EXPECT_TRUE(corner.waitForPanel(true)) << "a middle click did not open the panel";
    QThread::msleep(500);
    click(centre, 1);
    EXPECT_FALSE(corner.waitForPanel(false)) << "a left click did not close the panel";

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    std::fputs(program.readAllStandardError().constData(), stderr);
}

// WCAG's relative luminance of an sRGB colour and the contrast of two.
double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of the item's drawing, its level aside, with the panel around it.
double labelContrast(const QImage& strip, QRgb background) {
    const QRect item = itemExtent(strip, background);
    double strongest = 1;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            if (!isLevelGreen(strip.pixel(x, y))) strongest = std::max(strongest, contrast(strip.pixel(x, y), background));
    return strongest;
}

// Xfce as a new user gets it: the panel's dark mode on, and xsettings (from the system's stock
// channel) naming the theme "Xfce", which has no dark variant (nor is it installed), so GTK draws
// the panel light. The label must be dark on it; a theme with a dark variant set through xfconf
// turns the panel dark, and the label follows within a second, long before xfconfd writes its file.
TEST(XfceTray, TheLabelReadsOnTheStockLightPanelAndFollowsXfconf) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of the script";
    for (const char* tool : {"xfsettingsd", "xfconf-query"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    QProcess settings;  // the XSETTINGS manager: the panel's GTK takes its theme from it
    settings.start("xfsettingsd", {"--disable-wm-check"});
    ASSERT_TRUE(settings.waitForStarted());
    const auto themeName = [] {
        QProcess query;
        query.start("xfconf-query", {"-c", "xsettings", "-p", "/Net/ThemeName"});
        query.waitForFinished();
        return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    };
    if (themeName() != "Xfce") GTEST_SKIP() << "the system's xsettings channel does not name the theme Xfce";
    QThread::msleep(1500);  // the panel redraws in the theme xfsettingsd hands it
    QProcess program;
    startProgram(program, true);
    if (HasFatalFailure()) return;

    // The panel's colour at its right end, and the label's contrast with it.
    const auto look = [](const QImage& strip, const char* when) {
        const QRgb panel = strip.pixel(QGuiApplication::primaryScreen()->geometry().width() - 4, 16);
        const double labelOnPanel = labelContrast(strip, panel);
        std::printf("[info] %s the panel is %s; the label's contrast with it is %.1f:1\n", when,
                    qPrintable(QColor(panel).name()), labelOnPanel);
        return std::pair{qGray(panel), labelOnPanel};
    };
    const auto [lightPanel, onLight] = look(waitForItem("xfce-tray-stock-light.png"), "at first");
    ASSERT_GT(lightPanel, 160) << "the stock panel is not light; see xfce-tray-stock-light.png";
    EXPECT_GE(onLight, 4.5) << "see xfce-tray-stock-light.png in the build folder";

    // Adwaita has a dark variant: with dark mode on, the panel turns dark.
    QProcess::execute("xfconf-query", {"-c", "xsettings", "-p", "/Net/ThemeName", "-s", "Adwaita"});
    QThread::msleep(1000);
    const QImage dark = panelStrip();
    dark.save(testpaths::buildDir() + "/xfce-tray-stock-dark.png");
    const auto [darkPanel, onDark] = look(dark, "then");
    EXPECT_LT(darkPanel, 100) << "the panel did not turn dark; see xfce-tray-stock-dark.png";
    EXPECT_GE(onDark, 4.5) << "the label did not follow within a second";

    QProcess::execute("xfconf-query", {"-c", "xsettings", "-p", "/Net/ThemeName", "-s", "Xfce"});
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    settings.terminate();
    settings.waitForFinished(5000);
}

}  // namespace
