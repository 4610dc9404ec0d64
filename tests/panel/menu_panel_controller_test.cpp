#include "panel/menu_panel_controller.h"
#include "event_wait.h"
#include "panel/arrow_backdrop_view.h"
#include "panel/panel_test_support.h"
#include "panel/tab_band.h"
#include "panel/tab_page.h"
#include "platform/platform_version.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace {

const PanelAnchor kAnchor = PanelAnchor::fixed(QRect(500, 0, 30, 24));

void nextTurn() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(PanelPolicyTest, StablePathAndShownRule) {
    struct Case {
        int major;
        QStringList arguments;
        bool stable;
    };
    const Case cases[] = {
        {26, {}, false},
        {27, {}, true},
        {30, {}, true},
        {26, {"--teststablepanel"}, true},
        {14, {"kestrin", "--teststablepanel"}, true},
        {26, {"--teststablepanel=1"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuPanelController::usesStablePanel(c.major, c.arguments), c.stable)
            << c.major << " " << c.arguments.join(' ').toStdString();
    }
    // No panel is never shown; the classic path owns a hidden panel; the stable path only an
    // active presentation.
    for (bool stable : {false, true}) {
        for (bool active : {false, true})
            EXPECT_FALSE(MenuPanelController::countsAsShown(stable, false, active));
    }
    EXPECT_TRUE(MenuPanelController::countsAsShown(false, true, false));
    EXPECT_FALSE(MenuPanelController::countsAsShown(true, true, false));
    EXPECT_TRUE(MenuPanelController::countsAsShown(true, true, true));
}

class ClassicPanelTest : public ::testing::Test {
protected:
    ScopedPlatformVersion version{26};
    PanelFixture fixture;
    MenuPanelController controller;
};

TEST_F(ClassicPanelTest, OpensSizedToItsContentUnderTheAnchor) {
    controller.present(fixture.makeRoot(), kAnchor);
    PanelWindow* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(controller.isShown());
    const QSize fitting = controller.hostingView()->fittingSize();
    EXPECT_EQ(fitting.width(), 400);
    EXPECT_EQ(panel->size(), QSize(400, fitting.height() + 11));
    EXPECT_EQ(panel->pos().y(), 26);
    EXPECT_EQ(panel->pos().x(), 515 - 200);
    auto* backdrop = qobject_cast<ArrowBackdropView*>(panel->contentView());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->arrowX(), 200);
    // Content starts under the arrow band.
    EXPECT_EQ(controller.hostingView()->geometry().top(), 11);
    EXPECT_TRUE(controller.hasClickMonitors());
}

TEST_F(ClassicPanelTest, EscapeCloses) {
    controller.present(fixture.makeRoot(), PanelAnchor::atPoint(QPoint(600, 0)));
    ASSERT_NE(controller.panel(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(controller.panel(), &escape);
    EXPECT_FALSE(controller.isShown());
}

TEST(PanelWindowTest, ClipsToItsShapeOnlyOnX11WithoutACompositor) {
    EXPECT_TRUE(PanelWindow::usesShapeMask("xcb", false)) << "transparent corners would paint black";
    EXPECT_FALSE(PanelWindow::usesShapeMask("xcb", true));
    EXPECT_FALSE(PanelWindow::usesShapeMask("wayland", false));
    EXPECT_FALSE(PanelWindow::usesShapeMask("offscreen", false));
}

TEST_F(ClassicPanelTest, FollowsItsContentsHeight) {
    controller.present(fixture.makeRoot(), kAnchor);
    PanelWindow* panel = controller.panel();
    const int before = panel->height();
    auto* page = panel->findChild<TabPage*>();
    ASSERT_NE(page, nullptr);
    // The Mac page's own content, padded 2 above and below, is under the content area's 520.
    const int natural = page->height();
    ASSERT_LT(natural + 4 + 40, 520);
    page->setMinimumHeight(natural + 40);
    for (int i = 0; i < 4; ++i) nextTurn();
    EXPECT_EQ(panel->height(), before + 40);
    page->setMinimumHeight(900);  // the content area stops at 520
    for (int i = 0; i < 4; ++i) nextTurn();
    EXPECT_EQ(panel->height(), before - (natural + 4) + 520);
}

TEST_F(ClassicPanelTest, ClosesOnceAndTearsDownOnTheNextTurn) {
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.present(fixture.makeRoot(), kAnchor);
    QPointer<PanelWindow> panel = controller.panel();
    controller.close();
    controller.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller.onClose);
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isShown());
    EXPECT_TRUE(controller.isClosing());
    EXPECT_FALSE(controller.hasClickMonitors());
    nextTurn();
    EXPECT_FALSE(controller.isClosing());
    EXPECT_EQ(controller.hostingView(), nullptr);
    EXPECT_TRUE(panel.isNull());
}

// Closing and opening again in one turn: the old panel's teardown must leave the new panel's
// host and closing state alone.
TEST_F(ClassicPanelTest, TeardownLeavesAPanelOpenedInTheSameTurnAlone) {
    controller.present(fixture.makeRoot(), kAnchor);
    controller.close();
    controller.present(fixture.makeRoot(), kAnchor);
    QPointer<HostingView> host = controller.hostingView();
    QPointer<PanelWindow> panel = controller.panel();
    ASSERT_FALSE(host.isNull());
    nextTurn();
    EXPECT_EQ(controller.hostingView(), host.data());
    EXPECT_EQ(controller.panel(), panel.data());
    EXPECT_FALSE(controller.isClosing());

    // Reopened and closed again within one turn: the first teardown must not end the second
    // close early.
    controller.close();
    controller.present(fixture.makeRoot(), kAnchor);
    controller.close();
    EXPECT_TRUE(controller.isClosing());
    nextTurn();
    EXPECT_FALSE(controller.isClosing());
    EXPECT_EQ(controller.panel(), nullptr);
}

TEST_F(ClassicPanelTest, FocusLossDuringTheOpeningDoesNotClose) {
    controller.present(fixture.makeRoot(), kAnchor);
    ASSERT_TRUE(controller.isPresenting());
    controller.windowDidResignKey();
    EXPECT_TRUE(controller.isShown());
    nextTurn();
    EXPECT_FALSE(controller.isPresenting());
    controller.windowDidResignKey();
    EXPECT_FALSE(controller.isShown());
}

// X11 may take the focus for a moment while a click in the panel is handled: with the pointer over
// the panel a loss counts only if the focus has not come back a moment later.
TEST_F(ClassicPanelTest, AFocusLossWithThePointerOverThePanelWaitsAMoment) {
    controller.present(fixture.makeRoot(), kAnchor);
    nextTurn();
    PanelWindow* panel = controller.panel();
    QCursor::setPos(panel->geometry().center());
    if (QCursor::pos() != panel->geometry().center()) GTEST_SKIP() << "the platform cannot move the pointer";
    controller.windowDidResignKey();
    EXPECT_TRUE(controller.isShown());
    QWidget other;  // the focus really went elsewhere
    other.show();
    other.activateWindow();
    waitFor([&] { return !controller.isShown(); }, MenuPanelController::kFocusSettleMs * 3);
    EXPECT_FALSE(controller.isShown());
    QCursor::setPos(0, 0);
}

static void pressAt(QWidget* receiver, QPointF global) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(receiver, &press);
}

// A click on the panel keeps it open, also when the panel's rectangle lags where the server has
// the window (a busy machine); a click in another of our windows closes it.
static void expectClicksOnThePanelKeepItOpen(MenuPanelController& controller) {
    QWidget other;
    other.setGeometry(1000, 600, 100, 100);
    PanelWindow* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    const QRect rect = panel->geometry();
    pressAt(panel, QPointF(rect.center()));
    EXPECT_TRUE(controller.isShown());
    QWidget* deepest = panel;
    while (QWidget* child = deepest->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) deepest = child;
    ASSERT_NE(deepest, panel);
    pressAt(deepest, QPointF(rect.right() + 50, rect.bottom() + 50));
    EXPECT_TRUE(controller.isShown()) << "a press on the panel's own widget closed it";
    pressAt(&other, QPointF(1005, 605));
    EXPECT_FALSE(controller.isShown());
}

TEST_F(ClassicPanelTest, AClickInThePanelKeepsItOpenAndOneInAnotherOfOurWindowsCloses) {
    controller.present(fixture.makeRoot(), kAnchor);
    nextTurn();
    expectClicksOnThePanelKeepItOpen(controller);
}

class StablePanelTest : public ::testing::Test {
protected:
    ScopedPlatformVersion version{27};
    PanelFixture fixture;
    MenuPanelController controller;
};

TEST_F(StablePanelTest, BuiltOnceWarmedUpInvisiblyAndKeptAcrossOpenings) {
    controller.buildStablePanel(fixture.makeRoot());
    QPointer<PanelWindow> panel = controller.panel();
    QPointer<HostingView> host = controller.hostingView();
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->size(), QSize(400, 664));
    EXPECT_EQ(host->geometry(), QRect(0, 11, 400, 653));
    EXPECT_FALSE(controller.isShown());  // prepared, not shown

    controller.warmUp(kAnchor);
    EXPECT_TRUE(controller.isWarmingUp());
    EXPECT_FALSE(panel->isVisible());
    nextTurn();
    EXPECT_FALSE(controller.isWarmingUp());
    EXPECT_TRUE(controller.hasWarmedUp());
    EXPECT_FALSE(panel->ignoresMouseEvents());

    auto* view = qobject_cast<PopoverView*>(host->rootView());
    ASSERT_NE(view, nullptr);
    int closes = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        controller.onClose = [&] { ++closes; };
        controller.present(fixture.makeRoot(), kAnchor);
        ASSERT_TRUE(controller.isShown()) << cycle;
        view->selectTab(cycle % 2 ? PopoverView::Tab::History : PopoverView::Tab::Apps);
        controller.tabDidChange();
        nextTurn();
        controller.close();
        ASSERT_FALSE(controller.isShown()) << cycle;
        ASSERT_EQ(controller.panel(), panel.data()) << cycle;
        ASSERT_EQ(controller.hostingView(), host.data()) << cycle;
        ASSERT_EQ(panel->height(), 664) << cycle;
    }
    EXPECT_EQ(closes, 100);
    EXPECT_EQ(controller.presentationGeneration(), 200);
    EXPECT_EQ(QApplication::topLevelWidgets().count(qobject_cast<QWidget*>(panel.data())), 1);
    const auto hosts = panel->findChildren<HostingView*>();
    EXPECT_EQ(hosts.size(), 1);
    EXPECT_LT(std::abs(*TabBand::tabBandMinX(host) - 16), 0.5);
}

TEST_F(StablePanelTest, AClickInThePanelKeepsItOpenAndOneInAnotherOfOurWindowsCloses) {
    controller.buildStablePanel(fixture.makeRoot());
    controller.warmUp(kAnchor);
    nextTurn();
    controller.present(fixture.makeRoot(), kAnchor);
    nextTurn();
    expectClicksOnThePanelKeepItOpen(controller);
}

TEST_F(StablePanelTest, CloseOutsideAPresentationDoesNothing) {
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.close();
    controller.buildStablePanel(fixture.makeRoot());
    controller.close();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(controller.onClose != nullptr);
}

// A root whose band (a wide scroll view) sits at a chosen x.
std::unique_ptr<QWidget> rootWithBandAt(int x) {
    auto root = std::make_unique<QWidget>();
    auto* band = new QAbstractScrollArea(root.get());
    band->setGeometry(x, 40, 368, 400);
    root->setMinimumSize(400, 653);
    return root;
}

TEST_F(StablePanelTest, ShiftsTheHostToBringTheBandToItsInset) {
    controller.buildStablePanel(rootWithBandAt(17));
    ASSERT_EQ(TabBand::tabBandMinX(controller.hostingView()), 17);
    controller.remeasure("test");
    EXPECT_EQ(controller.shellController()->hostLeading(), -1);
    EXPECT_EQ(TabBand::tabBandMinX(controller.hostingView()), 17);  // inside the host
    EXPECT_EQ(controller.hostingView()->geometry().left(), -1);
    // Measuring again (each opening and tab change does) leaves the shift as it is.
    controller.remeasure("again");
    EXPECT_EQ(controller.shellController()->hostLeading(), -1);
}

TEST_F(StablePanelTest, ABandAtItsInsetChangesNothing) {
    controller.buildStablePanel(rootWithBandAt(16));
    controller.remeasure("test");
    EXPECT_EQ(controller.shellController()->hostLeading(), 0);
}

}  // namespace
