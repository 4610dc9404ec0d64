// The panel on a real X server: it opens under its anchor, and a click on another program's
// window closes it. Run by run_under_xvfb.sh, which provides the server and a window manager.
#include "event_wait.h"
#include "panel/menu_panel_controller.h"
#include "panel/panel_geometry.h"
#include "panel/panel_test_support.h"
#include "platform/platform_version.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

namespace {

// Generous: a busy machine (a parallel test run) can be slow to map and focus windows.
constexpr int kWaitMs = 10000;

// Runs xdotool and gives its standard output, or nothing when it failed.
std::optional<QString> xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForFinished(kWaitMs) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Where the X server has the window: xdotool's "Position: x,y".
std::optional<QPoint> serverPosition(WId window) {
    const auto output = xdotool({"getwindowgeometry", QString::number(window)});
    if (!output) return std::nullopt;
    const auto match = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(*output);
    if (!match.hasMatch()) return std::nullopt;
    return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
}

// A window of another program to click on.
class ClickTarget {
public:
    static constexpr int kX = 900, kY = 400;
    ClickTarget() {
        process_.start(testpaths::panelX11Helper(), {QString::number(kX), QString::number(kY)});
        started_ =
            process_.waitForStarted(kWaitMs) &&
            xdotool({"search", "--sync", "--onlyvisible", "--name", "kestrin-click-target"}).has_value();
    }
    ~ClickTarget() {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }
    bool started() const { return started_; }

private:
    QProcess process_;
    bool started_ = false;
};

class PanelOnX11Test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    }
    ScopedPlatformVersion version{GetParam() ? 27 : 26};
    PanelFixture fixture;
};

TEST_P(PanelOnX11Test, OpensUnderItsAnchorAndClosesOnAClickElsewhere) {
    ClickTarget target;
    ASSERT_TRUE(target.started());

    MenuPanelController controller;
    int closes = 0;
    const QRect button(600, 0, 30, 24);
    if (GetParam()) {
        controller.buildStablePanel(fixture.makeRoot());
        controller.warmUp(PanelAnchor::fixed(button));
        ASSERT_TRUE(waitFor([&] { return controller.hasWarmedUp() && !controller.isWarmingUp(); }, kWaitMs));
    }
    controller.onClose = [&] { ++closes; };
    controller.present(fixture.makeRoot(), PanelAnchor::fixed(button));
    PanelWindow* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->isVisible() && panel->isActiveWindow(); }, kWaitMs))
        << "the panel never took the focus";
    runEventLoopFor(300);
    ASSERT_TRUE(panel->isActiveWindow()) << "something took the focus from the panel";

    const QScreen* screen = QGuiApplication::primaryScreen();
    const PanelGeometry::Placement expected = PanelGeometry::placeNextTo(
        QRectF(button), QRectF(screen->availableGeometry()), QRectF(screen->geometry()),
        PanelGeometry::bodyRect(QSizeF(panel->size()), PanelGeometry::ArrowEdge::Top).size());
    const std::optional<QPoint> onServer = serverPosition(panel->winId());
    ASSERT_TRUE(onServer.has_value());
    EXPECT_EQ(*onServer, expected.origin.toPoint());
    const double fitting = controller.hostingView()->fittingSize().height();
    EXPECT_EQ(panel->height(), GetParam() ? 664 : PanelGeometry::classicPanelHeight(fitting));

    // A click in the panel keeps it open.
    const QPoint inside = panel->geometry().center();
    ASSERT_TRUE(
        xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"}));
    runEventLoopFor(300);
    EXPECT_TRUE(controller.isShown());

    // A click on the other program's window closes it.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(ClickTarget::kX + 100),
                         QString::number(ClickTarget::kY + 100), "click", "1"}));
    EXPECT_TRUE(waitFor([&] { return !controller.isShown(); }, kWaitMs))
        << "a click elsewhere left the panel open";
    EXPECT_EQ(closes, 1);
}

// The classic panel opened again takes its window from the last opening: it opens where the new
// anchor says, clipped to the new shape (no compositor here; the third opening, at the same place
// as the second, keeps its shape), takes the focus again and closes again on a click elsewhere.
TEST(ClassicPanelOnX11Test, OpensAgainInTheKeptWindowAsInANewOne) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    ClickTarget target;
    ASSERT_TRUE(target.started());
    ScopedPlatformVersion version{26};
    PanelFixture fixture;
    MenuPanelController controller;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect low(300, screen.bottom() - 24, 30, 24);  // the arrow on the bottom edge
    const QRect high(600, 0, 30, 24);
    QPointer<PanelWindow> first;
    int opening = 0;
    for (const QRect& button : {low, high, high}) {
        SCOPED_TRACE(++opening);
        controller.present(fixture.makeRoot(), PanelAnchor::fixed(button));
        PanelWindow* panel = controller.panel();
        ASSERT_NE(panel, nullptr);
        if (first.isNull()) first = panel;
        EXPECT_EQ(panel, first.data()) << "a new window was made";
        ASSERT_TRUE(waitFor([&] { return panel->isVisible() && panel->isActiveWindow(); }, kWaitMs))
            << "the panel never took the focus";

        const QScreen* primary = QGuiApplication::primaryScreen();
        const PanelGeometry::Placement expected = PanelGeometry::placeNextTo(
            QRectF(button), QRectF(primary->availableGeometry()), QRectF(primary->geometry()),
            QSizeF(PanelGeometry::kPanelWidth, controller.hostingView()->fittingSize().height()));
        ASSERT_TRUE(waitFor([&] { return serverPosition(panel->winId()) == expected.origin.toPoint(); }, kWaitMs))
            << "the panel is not where its anchor puts it";
        EXPECT_EQ(panel->size(), expected.size.toSize());
        // Clipped to this opening's shape: the whole window, the arrow's band empty but for the
        // arrow on this opening's edge.
        const QRegion shape = panel->mask();
        const QRect bounds = shape.boundingRect();  // the outline's pixels, within one of the edges
        EXPECT_TRUE(panel->rect().contains(bounds));
        EXPECT_GE(bounds.width(), panel->width() - 2);
        EXPECT_GE(bounds.height(), panel->height() - 2);
        const int band = static_cast<int>(PanelGeometry::kArrowBand);
        const int arrowY = expected.edge == PanelGeometry::ArrowEdge::Top ? band - 2 : panel->height() - band + 1;
        const int bandY = expected.edge == PanelGeometry::ArrowEdge::Top ? 2 : panel->height() - 3;
        EXPECT_TRUE(shape.contains(QPoint(static_cast<int>(expected.arrowX), arrowY)));
        EXPECT_FALSE(shape.contains(QPoint(40, bandY)));

        ASSERT_TRUE(xdotool({"mousemove", QString::number(ClickTarget::kX + 100),
                             QString::number(ClickTarget::kY + 100), "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return !controller.isShown(); }, kWaitMs))
            << "a click elsewhere left the panel open";
        ASSERT_TRUE(waitFor([&] { return !controller.isClosing(); }, kWaitMs));
        runEventLoopFor(300);  // the reopening swallow's pause, as the status item has it
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PanelOnX11Test, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Stable" : "Classic"; });

}  // namespace
