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

// Qt queues a repaint of each widget it shows; where the window's first frame comes before the
// queue runs (an X server without a window manager), those paint the unchanged panel again.
TEST_F(ClassicPanelTest, ShowingLeavesNoRepaintQueuedForAfterTheFirstFrame) {
    controller.present(fixture.makeRoot(), kAnchor);
    ASSERT_NE(controller.panel(), nullptr);
    struct QueuedRepaints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::UpdateLater) ++count;
            return false;
        }
    } queued;
    qApp->installEventFilter(&queued);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    qApp->removeEventFilter(&queued);
    EXPECT_EQ(queued.count, 0);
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

// A root view whose content is `height` high.
std::unique_ptr<QWidget> rootOfHeight(int height) {
    auto root = std::make_unique<QWidget>();
    root->setMinimumSize(400, height);
    return root;
}

// The panel windows that exist, shown or not.
int panelWindowCount() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) count += qobject_cast<PanelWindow*>(window) ? 1 : 0;
    return count;
}

// What one classic opening put in its window, watched for its teardown.
struct Opening {
    QPointer<PanelWindow> window;
    QPointer<QWidget> backdrop;
    QPointer<HostingView> host;
    QPointer<QWidget> root;

    explicit Opening(const MenuPanelController& controller)
        : window(controller.panel()),
          backdrop(window ? window->contentView() : nullptr),
          host(controller.hostingView()),
          root(host ? host->rootView() : nullptr) {}
    bool contentGone() const { return backdrop.isNull() && host.isNull() && root.isNull(); }
};

TEST_F(ClassicPanelTest, ClosesOnceAndTearsDownOnTheNextTurn) {
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.present(fixture.makeRoot(), kAnchor);
    const Opening opening(controller);
    controller.close();
    controller.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller.onClose);
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isShown());
    EXPECT_TRUE(controller.isClosing());
    EXPECT_FALSE(controller.hasClickMonitors());
    EXPECT_FALSE(opening.window->isVisible());
    EXPECT_FALSE(opening.contentGone()) << "torn down before the next turn";
    nextTurn();
    EXPECT_FALSE(controller.isClosing());
    EXPECT_EQ(controller.hostingView(), nullptr);
    EXPECT_TRUE(opening.contentGone());
    // The emptied window is kept, hidden, for the next opening.
    ASSERT_FALSE(opening.window.isNull());
    EXPECT_EQ(opening.window->contentView(), nullptr);
    EXPECT_FALSE(opening.window->isVisible());
}

// Each opening brings its own backdrop, host and root view into the window the last one left,
// sized to the new content and placed at the new anchor, with the arrow on the new side.
TEST_F(ClassicPanelTest, AReopeningPutsNewContentInTheSameWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // First under a button low on the screen (the arrow on the bottom edge), then under kAnchor.
    const PanelAnchor low = PanelAnchor::fixed(QRect(screen.right() - 40, screen.bottom() - 24, 30, 24));
    int closes = 0;
    controller.onClose = [&] { ++closes; };
    controller.present(rootOfHeight(300), low);
    const Opening first(controller);
    ASSERT_FALSE(first.window.isNull());
    nextTurn();
    const QRect firstFrame = first.window->geometry();
    ASSERT_EQ(firstFrame.size(), QSize(400, 311));
    ASSERT_EQ(qobject_cast<ArrowBackdropView*>(first.backdrop.data())->arrowEdge(), PanelGeometry::ArrowEdge::Bottom);
    ASSERT_EQ(controller.hostingView()->geometry().top(), 0);
    controller.close();
    nextTurn();
    ASSERT_TRUE(first.contentGone());

    controller.onClose = [&] { ++closes; };
    auto root = rootOfHeight(200);
    const QWidget* secondRoot = root.get();
    controller.present(std::move(root), kAnchor);
    const Opening second(controller);
    EXPECT_EQ(second.window.data(), first.window.data()) << "a new window was made";
    EXPECT_TRUE(controller.isShown());
    EXPECT_TRUE(second.window->isVisible());
    EXPECT_EQ(second.root.data(), secondRoot);
    const auto* backdrop = qobject_cast<ArrowBackdropView*>(second.backdrop.data());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(second.window->findChildren<ArrowBackdropView*>().size(), 1);
    EXPECT_EQ(second.window->geometry(), QRect(315, 26, 400, 211));
    EXPECT_EQ(backdrop->geometry(), second.window->rect());
    EXPECT_EQ(backdrop->arrowEdge(), PanelGeometry::ArrowEdge::Top);
    EXPECT_EQ(backdrop->arrowX(), 200);
    EXPECT_EQ(second.host->geometry(), QRect(0, 11, 400, 200));
    EXPECT_TRUE(controller.hasClickMonitors());
    EXPECT_FALSE(second.window->ignoresMouseEvents());
    EXPECT_EQ(second.window->windowOpacity(), 1.0);
    // The focus is in this opening's content or nowhere, never in a widget of the last one.
    if (QWidget* focus = second.window->focusWidget()) {
        EXPECT_TRUE(second.backdrop->isAncestorOf(focus));
    }

    // The content follows its height in the kept window as in a new one.
    second.root->setMinimumHeight(260);
    for (int i = 0; i < 4; ++i) nextTurn();
    EXPECT_EQ(second.window->geometry(), QRect(315, 26, 400, 271));

    controller.close();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(controller.isShown());
    EXPECT_TRUE(controller.isClosing());
    nextTurn();
    EXPECT_FALSE(controller.isClosing());
    EXPECT_TRUE(second.contentGone());
    EXPECT_EQ(panelWindowCount(), 1);
}

// A focus loss weighed in one opening (the pointer was over the panel) is not decided against the
// next opening of the same window.
TEST_F(ClassicPanelTest, AFocusLossFromTheLastOpeningLeavesTheNextAlone) {
    controller.present(rootOfHeight(300), kAnchor);
    nextTurn();
    QCursor::setPos(controller.panel()->geometry().center());
    if (QCursor::pos() != controller.panel()->geometry().center())
        GTEST_SKIP() << "the platform cannot move the pointer";
    controller.windowDidResignKey();  // weighed for a moment
    controller.close();
    nextTurn();
    controller.present(rootOfHeight(300), kAnchor);
    nextTurn();
    // The focus goes elsewhere before the first loss is decided, and the panel is not told (so
    // that only the first loss is being weighed).
    PanelWindow* panel = controller.panel();
    panel->onResignKey = nullptr;
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return !panel->isActiveWindow(); }));
    runEventLoopFor(MenuPanelController::kFocusSettleMs * 2);
    EXPECT_TRUE(controller.isShown());
    QCursor::setPos(0, 0);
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
    const Opening last(controller);
    controller.close();
    EXPECT_TRUE(controller.isClosing());
    nextTurn();
    EXPECT_FALSE(controller.isClosing());
    EXPECT_EQ(controller.panel(), nullptr);
    // Every opening's content went, and one empty window is kept of the two the openings used.
    EXPECT_TRUE(last.contentGone());
    EXPECT_EQ(panelWindowCount(), 1);
    controller.present(fixture.makeRoot(), kAnchor);
    EXPECT_EQ(panelWindowCount(), 1);
    EXPECT_TRUE(controller.panel()->isVisible());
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
