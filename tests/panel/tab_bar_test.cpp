#include "panel/hosting_view.h"
#include "panel/panel_test_support.h"
#include "panel/pin_top_leading.h"
#include "panel/stable_tab_bar.h"
#include "panel/tab_band.h"
#include "platform/platform_version.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>

#include <cmath>
#include <numeric>

namespace {

using Tab = PopoverView::Tab;

TEST(StableTabBarTest, WidthsAreRoundedDownSharesOfTheRoom) {
    struct Case {
        const char* name;
        QList<double> natural;
        QList<double> expected;
    };
    const Case cases[] = {
        // 364 − 1 = 363 for two tabs: 121 and 242.
        {"two", {10, 20}, {121, 242}},
        // Equal shares of 364 − 5 = 359 round down to 59 each.
        {"six equal", {40, 40, 40, 40, 40, 40}, {59, 59, 59, 59, 59, 59}},
        {"one", {30}, {364}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(StableTabBar::tabWidths(c.natural), c.expected) << c.name;
}

TEST(StableTabBarTest, EnglishTitlesFillAtMostTheRoomAndIgnoreTheSelection) {
    const QList<double> widths = StableTabBar::tabWidths(PopoverView::tabOrder());
    ASSERT_EQ(widths.size(), 6);
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    EXPECT_LE(sum, 359);
    EXPECT_GT(sum, 359 - 6);  // only the rounding is lost
    for (double w : widths) EXPECT_EQ(w, std::floor(w));

    StableTabBar bar(PopoverView::tabOrder());
    QList<int> before;
    for (auto* item : bar.items()) before.append(item->width());
    for (Tab tab : PopoverView::tabOrder()) {
        bar.setSelection(tab);
        for (qsizetype i = 0; i < bar.items().size(); ++i) {
            EXPECT_EQ(bar.items()[i]->width(), before[i]);
            EXPECT_EQ(bar.items()[i]->isSelected(), PopoverView::tabOrder()[i] == tab);
        }
    }
    EXPECT_EQ(bar.size(), QSize(368, 24));
    EXPECT_EQ(bar.items().first()->height(), 20);
}

TEST(StableTabBarTest, SeparatorsBesideTheSelectedItemHide) {
    // Position 2 (Devices) selected: the separators left of 2 and left of 3 hide.
    const QList<bool> expected = {false, true, false, false, true, true};
    for (qsizetype position = 1; position < 6; ++position) {
        EXPECT_EQ(StableTabBar::separatorVisible(position, 2), expected[position]) << position;
    }
}

TEST(PinTopLeadingTest, AnswersTheProposalOrTheIdealSize) {
    EXPECT_EQ(PinTopLeading::answer(400, 653, QSizeF(400, 500)), QSizeF(400, 653));
    EXPECT_EQ(PinTopLeading::answer(std::nullopt, std::nullopt, QSizeF(400, 500)), QSizeF(400, 500));
    EXPECT_EQ(PinTopLeading::answer(336, std::nullopt, QSizeF(400, 500)), QSizeF(336, 500));
    EXPECT_EQ(PinTopLeading::answer(std::nullopt, std::nullopt, std::nullopt), QSizeF(0, 0));
    EXPECT_EQ(PinTopLeading::answer(120, 80, std::nullopt), QSizeF(120, 80));

    QWidget container;
    auto* layout = new PinTopLeading(&container);
    auto* view = new QWidget;
    view->setMinimumSize(10, 10);
    layout->addWidget(view);
    container.resize(400, 653);
    layOutOffscreen(&container);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 653));

    // A view of fixed size keeps its corner and sticks out of a narrower container.
    view->setFixedSize(400, 653);
    container.resize(336, 653);
    settleLayouts();
    EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 653));
}

// The root view in a borderless host of a given width and the panel's height, as the self-test
// measures it.
struct HostedRoot {
    PanelFixture fixture;
    HostingView host;
    explicit HostedRoot(int width) : host(fixture.makeRoot(), HostingView::Sizing::None) {
        host.resize(width, 653);
        layOutOffscreen(&host);
    }
};

TEST(TabBandTest, StablePanelKeepsTheBandAtItsInsetInEveryHostWidth) {
    ScopedPlatformVersion version(27);
    for (int width : {400, 336, 464}) {
        HostedRoot hosted(width);
        const std::optional<double> x = TabBand::tabBandMinX(&hosted.host);
        ASSERT_TRUE(x.has_value()) << width;
        EXPECT_LT(std::abs(*x - 16), 0.5) << width;
        // The stable bar is no segmented picker: the six wide viewports stand for the band.
        EXPECT_EQ(TabBand::findSegmentedControl(&hosted.host), nullptr);
        EXPECT_EQ(TabBand::collectWideScrollViews(&hosted.host).size(), 6);
    }
}

TEST(TabBandTest, ClassicRootCentresItselfAndMovesTheBand) {
    ScopedPlatformVersion version(26);
    const std::pair<int, double> cases[] = {{400, 16}, {336, -16}, {464, 48}};
    for (auto [width, expected] : cases) {
        HostedRoot hosted(width);
        ASSERT_NE(TabBand::findSegmentedControl(&hosted.host), nullptr);
        EXPECT_EQ(TabBand::tabBandMinX(&hosted.host), expected) << width;
    }
}

TEST(TabBandTest, NothingToMeasure) {
    QWidget empty;
    empty.resize(400, 300);
    EXPECT_FALSE(TabBand::tabBandMinX(&empty));
    // A narrow scroll view does not stand for the band.
    auto* narrow = new QAbstractScrollArea(&empty);
    narrow->setGeometry(20, 0, 299, 100);
    EXPECT_FALSE(TabBand::tabBandMinX(&empty));
    EXPECT_EQ(TabBand::collectScrollViews(&empty).size(), 1);
    auto* wide = new QAbstractScrollArea(&empty);
    wide->setGeometry(12, 0, 300, 100);
    EXPECT_EQ(TabBand::tabBandMinX(&empty), 12);
}

}  // namespace
