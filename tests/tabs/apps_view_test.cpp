/*
 * Checks the tab that lists the open applications: its rules for texts, colours and row geometry,
 * its sampling and quitting as a live widget, and its look against approved pictures. The rule
 * tests call static functions and need no widget. The widget tests build a model over fake
 * applications, a fake quitter and manual clocks, hand it to the view, and then read the fakes to
 * see what the view caused. The picture tests refresh the model once and freeze it before the view
 * takes it over, so the rows stay as prepared.
 */
#include "approved_image.h"
#include "battery/battery_monitor.h"
#include "platform/manual_scheduler.h"
#include "power/open_apps_fakes.h"
#include "power/significant_energy.h"
#include "tabs/apps_view.h"
#include "tabs/quit_button_style.h"
#include "tabs/view_render_support.h"
#include "test_support.h"
#include "ui/system_colors.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

BatterySnapshot withDesign(qint64 mAh) {
    BatterySnapshot snapshot;
    snapshot.designCapacitymAh = mAh;
    return snapshot;
}

// The energy is the capacity in Ah times 11.4, rounded to whole Wh: 4382 mAh gives 49.9548 and so
// 50, 6075 mAh gives 69.255 and so 69. A capacity of zero or less, or no snapshot, gives no figure
// instead of 0.
TEST(AppsViewRules, StoredEnergyFromTheDesignCapacity) {
    struct Case {
        std::optional<BatterySnapshot> snapshot;
        std::optional<qint64> wh;
    };
    const Case cases[] = {
        {withDesign(5000), 57},  // 5 × 11.4 = 57.0
        {withDesign(4382), 50},  // 49.9548
        {withDesign(6075), 69},
        {withDesign(0), std::nullopt},
        {withDesign(-10), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AppsView::storedEnergyWh(c.snapshot), c.wh);
}

TEST(AppsViewRules, TitleAndSubtitle) {
    ScopedLocale english(kEnglish);
    EXPECT_EQ(AppsView::title(0), "0 apps open");
    EXPECT_EQ(AppsView::title(1), "1 app open");
    EXPECT_EQ(AppsView::title(2), "2 apps open");
    struct Case {
        qint64 longOpen;
        std::optional<qint64> stored;
        const char* subtitle;
    };
    // The dot joins the two parts only when both are there. A count of 0 drops the first part, a
    // missing energy drops the second, and with neither a fixed sentence takes their place.
    const Case cases[] = {
        {3, 57, "3 open for over a week · your battery stores ≈57 Wh"},
        {0, 57, "your battery stores ≈57 Wh"},
        {2, std::nullopt, "2 open for over a week"},
        {0, std::nullopt, "Everything currently open on your desktop."},
    };
    for (const Case& c : cases) EXPECT_EQ(AppsView::headerSubtitle(c.longOpen, c.stored), QString::fromUtf8(c.subtitle));
}

TEST(AppsViewRules, EnergyFiguresTheirColoursAndTheQuitColumn) {
    ScopedLocale english(kEnglish);
    // A missing figure is a dash, which keeps it apart from a measured 0. A known one is rounded
    // to one decimal, 4.26 to 4.3.
    EXPECT_EQ(AppsView::energyFigure(std::nullopt), QString::fromUtf8("—"));
    EXPECT_EQ(AppsView::energyFigure(4.26), "4.3 Wh");
    struct Case {
        std::optional<double> wh;
        DynamicColor color;
    };
    // Each limit belongs to the band above it: 1.99 is still secondary while 2.0 is not, and 9.99
    // is plain while 10.0 is orange. A missing figure takes the quietest colour.
    const Case cases[] = {
        {std::nullopt, SystemColors::secondaryLabel}, {1.99, SystemColors::secondaryLabel},
        {2.0, SystemColors::label},                   {9.99, SystemColors::label},
        {10.0, SystemColors::orange},
    };
    // The -1 only labels the row without a figure in a failure message.
    for (const Case& c : cases) EXPECT_EQ(AppsView::energyColor(c.wh), c.color) << c.wh.value_or(-1);

    OpenApp app{1, "Mail", {}, {}, {}, false, false};
    EXPECT_TRUE(AppsView::offersQuit(app));
    // The two flags are raised one at a time, so each is shown to withhold the quit by itself.
    app.isSelf = true;
    EXPECT_FALSE(AppsView::offersQuit(app));
    app.isSelf = false;
    app.isFinder = true;
    EXPECT_FALSE(AppsView::offersQuit(app));
    // The name goes into the help text as it is, markup characters included.
    EXPECT_EQ(QuitButton::helpText("<b>Mail</b>"), QString::fromUtf8("Quit <b>Mail</b> (same as its own Quit)"));
}

TEST(AppsViewRules, RowsDividersAndTheQuitColumn) {
    const AppsViewMetrics m;
    const AppsListLayout one = AppsView::layOutList(368, {true}, {30}, m);
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_TRUE(one.rows[0].divider.isEmpty()) << "no divider under the only row";

    // The flags tell which rows have a line under the name: the first does and the second doesn't,
    // which is why the first must come out taller at the end.
    const AppsListLayout two = AppsView::layOutList(368, {true, false}, {30, 8}, m);
    ASSERT_EQ(two.rows.size(), 2);
    EXPECT_FALSE(two.rows[0].divider.isEmpty());
    EXPECT_TRUE(two.rows[1].divider.isEmpty());
    EXPECT_DOUBLE_EQ(two.rows[0].divider.left(), 44);
    // The divider runs to the full width of 368, while the quit column below stops short of it by
    // the row's padding.
    EXPECT_DOUBLE_EQ(two.rows[0].divider.right(), 368);
    EXPECT_DOUBLE_EQ(two.rows[1].row.top(), two.rows[0].divider.bottom());
    EXPECT_DOUBLE_EQ(two.rows[0].row.top(), m.listPadding);
    EXPECT_DOUBLE_EQ(two.height, two.rows[1].row.bottom() + m.listPadding);
    for (const AppsRowLayout& row : two.rows) {
        // The quit column keeps its 16 pt whether it shows a button or not, so figures line up.
        EXPECT_DOUBLE_EQ(row.quit.width(), 16);
        EXPECT_DOUBLE_EQ(row.quit.right(), 368 - m.rowHorizontalPadding);
        EXPECT_DOUBLE_EQ(row.energy.right(), row.quit.left() - m.rowSpacing);
        EXPECT_DOUBLE_EQ(row.icon.size().width(), 24);
        EXPECT_GE(row.energy.left() - row.name.right(), m.leastSpacer);
    }
    EXPECT_GT(two.rows[0].row.height(), two.rows[1].row.height()) << "the line under the name takes room";
}

// The launch moment is counted back from the present, so 9000 is an application opened two and a
// half hours ago and 700000 one opened a little over eight days ago.
RunningApp running(qint32 pid, const char* name, std::optional<double> wh, double secondsOpen) {
    RunningApp app;
    app.pid = pid;
    app.name = name;
    app.energyWh = wh;
    app.launched = Date::now().addingSeconds(-secondsOpen);
    return app;
}

class AppsViewTest : public ::testing::Test {
protected:
    // The model works on the fixture's own fakes, so a test can read apps.samples or
    // quitter.requests after the view has acted. A view made in a test body is gone before these
    // members are.
    std::unique_ptr<OpenAppsModel> makeModel() {
        return std::make_unique<OpenAppsModel>(apps, quitter, scheduler, clock, kFakeOwnPid);
    }
    AppsView* model_owner = nullptr;

    ManualClock clock;
    ManualUptime uptime;
    // Built from the clock and the uptime, so both have to be declared before it.
    ManualScheduler scheduler{clock, uptime};
    FakeApps apps;
    FakeQuitter quitter;
};

// Sampling needs the view shown and the panel open at the same time, and the test changes one of
// them at each step. Opening samples at once: the count goes from 0 to 1 to 2 though the scheduler
// is never advanced.
TEST_F(AppsViewTest, SamplesOnlyWhileOnScreenInTheOpenPanel) {
    apps.list = {running(10, "Mail", 1.0, 600)};
    quitter.running = {10};
    AppsView closed({}, makeModel(), false, false);
    // The widget gets its show and hide events without a window appearing on the screen.
    closed.setAttribute(Qt::WA_DontShowOnScreen);
    closed.show();
    EXPECT_EQ(closed.model().timer(), nullptr) << "a closed panel starts nothing";
    EXPECT_EQ(apps.samples, 0);

    closed.setPopoverOpen(true);
    EXPECT_NE(closed.model().timer(), nullptr);
    EXPECT_EQ(apps.samples, 1);
    closed.model().quit(closed.model().apps()[0]);
    EXPECT_FALSE(closed.model().quitting().isEmpty());

    closed.setPopoverOpen(false);
    EXPECT_EQ(closed.model().timer(), nullptr);
    EXPECT_TRUE(closed.model().quitting().isEmpty()) << "closing the panel ends the quit at once";

    closed.setPopoverOpen(true);
    EXPECT_EQ(apps.samples, 2) << "refreshed after the next opening";
    closed.hide();
    EXPECT_EQ(closed.model().timer(), nullptr) << "leaving the tab stops the sampling";
}

TEST_F(AppsViewTest, QuitButtonsOnlyWhereAQuitIsOffered) {
    // The name is deliberately not "Finder": the missing button must come from the flag, not from
    // the text.
    RunningApp finder = running(20, "Files", std::nullopt, 60);
    finder.isFileManager = true;
    apps.list = {running(10, "Mail", 1.0, 600), finder};
    AppsView view({}, makeModel(), true, false);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const QList<QAbstractButton*> buttons = view.findChildren<QAbstractButton*>("quit-button");
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(buttons[0]->toolTip().contains("Mail"));

    quitter.running = {10};
    buttons[0]->click();
    EXPECT_EQ(quitter.requests, QList<qint32>{10});
    // Deferred deletions wait for an event loop, and none runs here. Without this line the
    // replaced button would still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.findChildren<QAbstractButton*>("quit-button").isEmpty()) << "the row shows its spinner instead";
}

// The views' pictures, on prepared (frozen) models.
class AppsViewRender : public AppsViewTest {
protected:
    // The refresh has to come first, because it takes the list in and freezing then holds it. A
    // quit can still be asked of the frozen model, as the test with three applications does.
    std::unique_ptr<OpenAppsModel> prepared(const QList<RunningApp>& list) {
        apps.list = list;
        auto model = makeModel();
        model->refresh();
        model->setFrozen(true);
        return model;
    }

    // Every call replaces the monitor of the call before, so an earlier reference is dead after a
    // second call. The fixture owns the monitor because the view is only given its address.
    BatteryMonitor& monitor(qint64 designCapacitymAh) {
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [designCapacitymAh] { return std::optional<BatterySnapshot>(withDesign(designCapacitymAh)); };
        dependencies.hasBattery = true;
        dependencies.clock = &clock;
        dependencies.uptime = &uptime;
        dependencies.scheduler = &scheduler;
        monitor_ = std::make_unique<BatteryMonitor>(std::move(dependencies));
        return *monitor_;
    }

    ScopedLocale english{kEnglish};
    // As a member of the derived fixture it is destroyed before the clocks and the scheduler in
    // the base, whose addresses it was given.
    std::unique_ptr<BatteryMonitor> monitor_;
};

TEST_F(AppsViewRender, NoApplications) {
    AppsView view({}, prepared({}), true, false);
    expectMatchesApproved(renderView(view, 368, Appearance::Light), "tabs/apps-empty");
}

TEST_F(AppsViewRender, OneApplication) {
    AppsView view({&monitor(5000), nullptr}, prepared({running(10, "Mail", 0.31, 9000)}), true, false);
    EXPECT_EQ(view.headerSubtitle(), "your battery stores ≈57 Wh");
    expectMatchesApproved(renderView(view, 368, Appearance::Dark), "tabs/apps-one");
}

TEST_F(AppsViewRender, ThreeApplicationsOneQuittingUnderTheEnergyCard) {
    // The reading function returns nothing; the three users on the card are handed in through
    // stop. This object must outlive the view, which gets a pointer to it.
    SignificantEnergy energy([](qint64, double, qsizetype) { return QList<EnergyUser>{}; }, scheduler);
    energy.stop({{"Xcode", "Xcode", 12.0}, {"Safari", "Safari", 6.0}, {"Music", "Music", 3.0}});
    // At 700000 s this is the only row past a week, 604800 s, and so the "1 open" in the header.
    RunningApp finder = running(30, "Finder", 0.02, 700000);
    finder.isFileManager = true;
    auto model = prepared({running(10, "Safari", 1.25, 9000), running(20, "Xcode", 12.4, 3700), finder,
                           running(40, "A name long enough to be cut short before its figure", std::nullopt, 30)});
    quitter.running = {10};
    // The quit is asked before the view takes the model over, so the picture shows that row as
    // already quitting. After the move this pointer is empty.
    model->quit(model->apps()[1]);
    AppsView view({&monitor(4382), &energy}, std::move(model), true, true);
    EXPECT_EQ(view.headerSubtitle(), "1 open for over a week · your battery stores ≈50 Wh");
    expectMatchesApproved(renderView(view, 368, Appearance::Light), "tabs/apps-three");
}

}  // namespace
