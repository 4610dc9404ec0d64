#include "panel/hosting_view.h"
#include "panel/panel_test_support.h"
#include "panel/pin_top_leading.h"
#include "panel/segmented_tab_picker.h"
#include "panel/stable_tab_bar.h"
#include "panel/tab_band.h"
#include "platform/localization.h"
#include "platform/platform_version.h"
#include "platform/render.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>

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

// Titles of a made-up font: 6 pixels a letter at 13 pixels, in proportion below.
double letterWidths(const QString& title, int pixelSize) {
    return 6.0 * pixelSize / 13 * static_cast<double>(title.size());
}

TEST(SegmentedTabPickerTest, OneTitleSizeEqualSegmentsWhileTheyHoldTheTitles) {
    struct Case {
        const char* name;
        QStringList titles;
        double row;
        int size;
        QList<double> widths;
    };
    const Case cases[] = {
        // 60 each; the longest title (7 letters, 42) with its gap of 8 fits at the full size.
        {"short", {"Battery", "Apps", "Devices"}, 180, 13, {60, 60, 60}},
        // 9 letters: 54 + 8 at 13 pixels is too much, 49.8 + 8 at 12 fits.
        {"one long", {"Batterie", "Apps", "Einblicke"}, 180, 12, {60, 60, 60}},
        // 12 letters need 60.9 + 8 even at 11 pixels: shares of the row at the largest size whose
        // titles and gaps fit it (12: 171.7 + 24 of 200), the spare spread alike.
        {"too long", {"Appareils", "Alimentation", "Historique"}, 200, 12, {59.28, 75.89, 64.82}},
    };
    for (const Case& c : cases) {
        const SegmentedTabPicker::Fit fit = SegmentedTabPicker::fit(c.titles, c.row, letterWidths);
        EXPECT_EQ(fit.titlePixelSize, c.size) << c.name;
        ASSERT_EQ(fit.widths.size(), c.widths.size()) << c.name;
        for (qsizetype i = 0; i < fit.widths.size(); ++i)
            EXPECT_NEAR(fit.widths[i], c.widths[i], 0.01) << c.name << i;
    }
    EXPECT_EQ(SegmentedTabPicker::fit({}, 180, letterWidths), SegmentedTabPicker::Fit{});
}

// The columns of a title's letters in each item: dark enough to be text, not the faint track,
// the separators or the selected item's light pill.
QList<std::pair<int, int>> inkSpans(const QImage& image, const QList<TabSwitcherItem*>& items, double scale) {
    QList<std::pair<int, int>> spans;
    const int middle = image.height() / 2;
    const int band = static_cast<int>(4 * scale);
    for (const TabSwitcherItem* item : items) {
        const int left = static_cast<int>(item->geometry().left() * scale);
        const int right = static_cast<int>((item->geometry().right() + 1) * scale);
        int first = -1, last = -1;
        for (int x = left; x < right; ++x) {
            for (int y = middle - band; y <= middle + band; ++y) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                if (pixel.alpha() < 100 || pixel.lightness() > 120) continue;
                if (first < 0) first = x;
                last = x;
            }
        }
        spans.append({first, last});
    }
    return spans;
}

// Every language's tab bar, drawn: its titles in one size, none touching its neighbour (each
// picture is written to tab-bar-renders/ to be looked at).
TEST(TabBarsInEveryLanguage, OneTitleSizeAndAGapBetweenNeighbours) {
    const QString folder = QDir::current().absoluteFilePath("tab-bar-renders");
    QDir().mkpath(folder);
    constexpr double kScale = 2;
    constexpr int kLeastGap = static_cast<int>(4 * kScale);
    for (const QString& language : Localization::availableLanguages()) {
        Localization::setLanguage(language);
        SegmentedTabPicker classic(PopoverView::tabOrder());
        classic.resize(classic.sizeHint());
        classic.setSelection(PopoverView::Tab::History);
        StableTabBar stable(PopoverView::tabOrder());
        stable.setSelection(PopoverView::Tab::History);
        const std::pair<const char*, QWidget*> bars[] = {{"classic", &classic}, {"stable", &stable}};
        for (const auto& [name, bar] : bars) {
            const std::string label = language.toStdString() + " " + name;
            ViewAppearance::set(bar, Appearance::Light);
            const QList<TabSwitcherItem*> items = bar->findChildren<TabSwitcherItem*>();
            ASSERT_EQ(items.size(), 6) << label;
            for (const TabSwitcherItem* item : items)
                EXPECT_EQ(item->titlePixelSize(), items.first()->titlePixelSize()) << label << " one size";
            EXPECT_GE(items.first()->titlePixelSize(), 11) << label;
            const QImage picture = renderToImage(bar, kScale);
            writePng(picture, QStringLiteral("%1/tab-bar-%2-%3.png").arg(folder, language, name));
            const QList<std::pair<int, int>> spans = inkSpans(picture, items, kScale);
            for (qsizetype i = 0; i < spans.size(); ++i) {
                ASSERT_GE(spans[i].first, 0) << label << " title " << i << " drawn";
                if (i > 0) {
                    EXPECT_GE(spans[i].first - spans[i - 1].second, kLeastGap) << label << " before " << i;
                }
            }
        }
    }
    Localization::setLanguage(QString());
}

// Counts the paints of the widgets it watches.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The first item takes the focus whenever the panel opens; it draws no focus, so nothing repaints
// (a repaint of an item repaints the see-through panel behind it).
TEST(SegmentedTabPickerTest, AnItemTakingTheFocusPaintsNothingNew) {
    SegmentedTabPicker picker(PopoverView::tabOrder());
    picker.resize(picker.sizeHint());
    PaintCount count;
    TabSwitcherItem* first = picker.findChildren<TabSwitcherItem*>().first();
    for (QWidget* widget : {static_cast<QWidget*>(&picker), static_cast<QWidget*>(first)})
        widget->installEventFilter(&count);
    picker.show();
    while (count.paints == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Until a pass paints nothing more: the window may be exposed more than once.
    for (int before = -1; before != count.paints;) {
        before = count.paints;
        QCoreApplication::processEvents();
    }
    count.paints = 0;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(first, &focusIn);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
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
