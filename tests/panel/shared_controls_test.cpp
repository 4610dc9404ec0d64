/*
 * Checks the panel's shared controls by building small widget trees, laying them out or rendering
 * them to images, and comparing sizes, pixels, scroll positions and click counts. Render tests set
 * the appearance on the outermost widget first, then draw and sample the picture. The wordmark
 * test also depends on a process-wide store of kept pictures, which it clears itself to tell a
 * reused picture from a fresh one. The last test compares nothing and writes its pictures to disk
 * for a person to view.
 */
#include "approved_image.h"
#include "event_wait.h"
#include "panel/panel_test_support.h"
#include "panel/popover_footer.h"
#include "panel/tab_page.h"
#include "panel/tab_scroll_view.h"
#include "platform/render.h"
#include "ui/blur_layer.h"
#include "ui/card_background.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/panel_slider.h"
#include "ui/panel_switch.h"
#include "ui/reveal_in_scroll.h"
#include "ui/stat_row.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <iostream>

namespace {

TEST(StatRowTest, ALongValueWrapsOnTheRightAndKeepsItsGap) {
    StatRow row("Condition", "Service recommended soon by the maker", Palette::goodGreen);
    const QStringList oneLine = row.valueLines(600);
    EXPECT_EQ(oneLine, QStringList{"Service recommended soon by the maker"});
    const QStringList wrapped = row.valueLines(220);
    ASSERT_GT(wrapped.size(), 1);
    // Joining the lines with single spaces gives back the value, so wrapping breaks at spaces and
    // neither loses nor repeats a word.
    EXPECT_EQ(wrapped.join(' '), row.value());
    EXPECT_GT(row.heightForWidth(220), row.heightForWidth(600));
    // The label never gives way: the row's minimum keeps the label and the 12-pixel gap.
    EXPECT_GE(row.minimumSizeHint().width(),
              12 + QFontMetricsF(interfaceFont(12, QFont::Normal)).horizontalAdvance("Condition"));
}

TEST(CardBackgroundTest, DrawsItsFillBehindTheContentAndAShadowBelow) {
    QWidget holder;  // cards sit in a tab's column; the shadow falls on it
    holder.resize(240, 120);
    auto* label = new QLabel("Cycle count");
    auto* card = new CardBackground(label, 12, &holder);
    // The card covers rows 20 to 99. Rows 21 and 90 are therefore inside it, row 12 is above it,
    // and rows 101 and 110 are below, the first within the shadow and the second past its end.
    card->setGeometry(20, 20, 200, 80);
    ViewAppearance::set(&holder, Appearance::Dark);
    const QImage image = renderToImage(&holder, 1);
    ASSERT_FALSE(image.isNull());
    const QColor fill = Palette::cardFill.resolve(Appearance::Dark);
    // The translucent fill, over its own shadow, from the card's top edge to its bottom edge.
    for (const int y : {21, 90}) {
        // The lower bound leaves room for 8-bit rounding, where one step is about 0.004. The upper
        // one allows for the shadow underneath, which adds a little to the translucent fill's
        // alpha.
        EXPECT_GE(image.pixelColor(120, y).alphaF(), fill.alphaF() - 0.01) << y;
        EXPECT_LT(image.pixelColor(120, y).alphaF(), fill.alphaF() + 0.1) << y;
    }
    EXPECT_EQ(image.pixelColor(120, 12).alphaF(), 0);  // nothing above the card
    EXPECT_GT(image.pixelColor(120, 101).alphaF(), 0);  // the shadow, 1 below
    EXPECT_EQ(image.pixelColor(120, 110).alphaF(), 0);
    EXPECT_EQ(card->content(), label);
}

TEST(CardBackgroundTest, OnScreenAndInARenderTheCardLooksTheSame) {
    // On screen a repaint inside the card draws through the window's backing store; a render (an
    // exported report, a picture) draws through its own painter. Deep in a column and after a
    // repaint of its content only, the card must look the same both ways.
    QWidget holder;
    holder.resize(260, 220);
    auto* column = new QWidget(&holder);
    column->setGeometry(10, 60, 240, 150);
    auto* label = new QLabel("Cycle count");
    auto* card = new CardBackground(label, 12, column);
    // In the holder's coordinates the card starts at 10 + 20 = 30 across and 60 + 30 = 90 down.
    // The pixel sampled at the end, (130, 92), is thus 100 in from its left edge and two rows
    // below its top.
    card->setGeometry(20, 30, 200, 80);
    ViewAppearance::set(&holder, Appearance::Light);
    holder.show();
    // Lets the window appear and paint in full first, so that the text change below causes a
    // separate, smaller repaint.
    runEventLoopFor(100);
    label->setText("Cycles");
    runEventLoopFor(100);

    const QImage screen = holder.screen()->grabWindow(holder.winId()).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    // The screen shows the window's background, which the render does not bring along, so the
    // render is drawn over a fill of that colour before the two are compared. It is made at scale
    // 1, which lines up with a screen whose pixel ratio is 1.
    QImage rendered(screen.size(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(holder.palette().color(QPalette::Window));
    QPainter painter(&rendered);
    painter.drawImage(QPoint(0, 0), renderToImage(&holder, 1));
    painter.end();
    EXPECT_EQ(approvalMismatch(rendered, screen), QString());
    // The card's fill where the card is (and not only its shadow).
    const QColor fill = Palette::cardFill.resolve(Appearance::Light);
    const QColor top = rendered.pixelColor(130, 60 + 30 + 2);
    // Only lightness is compared, with some slack, because the translucent fill mixes with the
    // window colour behind it.
    EXPECT_NEAR(top.lightnessF(), fill.lightnessF(), 0.05);
}

TEST(RevealInScrollTest, OutsideATabScrollViewNothingHappens) {
    QWidget loose;
    EXPECT_EQ(RevealInScroll::keyFor(&loose), nullptr);
    RevealInScroll::reveal(&loose, "anything");  // does nothing, and does not fail

    // The section exists before the view does, so its key must be found through the view that
    // takes in the page afterwards.
    auto* page = new EmptyTabPage;
    auto* section = new QWidget(page);
    section->setObjectName("battery-details");
    TabScrollView view(page, QString());
    EXPECT_NE(RevealInScroll::keyFor(section), nullptr);
}

TEST(RevealInScrollTest, BringsTheElementToTheBottomEdge) {
    auto* page = new EmptyTabPage;
    // The page is made three times as tall as the 400-pixel view, so there is room to scroll the
    // section to the bottom edge.
    page->setMinimumHeight(1200);
    auto* section = new QWidget(page);
    section->setObjectName("battery-details");
    section->setGeometry(0, 700, 368, 100);
    TabScrollView view(page, QString());
    view.resize(368, 400);
    layOutOffscreen(&view);
    RevealInScroll::reveal(section, "battery-details");
    // The scroll value that puts the section's lower edge on the viewport's lower edge. With the
    // page at the top of the content and a viewport 400 high, that is 700 + 100 - 400 = 400.
    const int target = section->mapTo(view.widget(), QPoint(0, 100)).y() - view.viewport()->height();
    // The scroll may take some turns of the event loop to arrive. The wait's result is not used,
    // since the check after it reports the value actually reached.
    waitFor([&] { return view.verticalScrollBar()->value() == target; });
    EXPECT_EQ(view.verticalScrollBar()->value(), target);
}

TEST(PopoverFooterTest, TheCheckButtonFollowsCanCheck) {
    int checks = 0;
    int settings = 0;
    PopoverFooter footer(
        false, [&] { ++checks; }, [&] { ++settings; });
    EXPECT_FALSE(footer.checkButton()->isEnabled());
    EXPECT_TRUE(footer.settingsButton()->isEnabled());
    EXPECT_TRUE(footer.quitButton()->isEnabled());
    EXPECT_EQ(footer.checkButton()->toolTip(), "Check for Updates…");
    // A click on a disabled button does nothing in Qt, so the check count must stay at 0 while the
    // settings count goes up.
    footer.checkButton()->click();
    footer.settingsButton()->click();
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(settings, 1);
    footer.setCanCheck(true);
    footer.checkButton()->click();
    EXPECT_EQ(checks, 1);
    // The wordmark is kept as separate runs, so they are joined without a separator to show that
    // no letter or space slipped in or out between them.
    EXPECT_EQ(PopoverFooter::wordmarkRuns().join(QString()), "Brightwell");
}

// Left out, the check button takes no room: the footer narrows by it and the settings button keeps
// its place beside the quit button.
TEST(PopoverFooterTest, TheCheckButtonCanBeLeftOut) {
    PopoverFooter footer(
        true, [] {}, [] {});
    const int withCheck = footer.sizeHint().width();
    footer.resize(400, footer.sizeHint().height());
    footer.setShowsUpdateButton(true);  // lays the buttons out in the hidden footer
    const QRect settings = footer.settingsButton()->geometry();
    // Without a real layout both rectangles could be empty, and the comparison after hiding the
    // button would pass while proving nothing.
    ASSERT_GT(settings.width(), 0);
    footer.setShowsUpdateButton(false);
    EXPECT_TRUE(footer.checkButton()->isHidden());
    // The hint loses the button's own width and one gap, as the spacing beside a hidden button
    // goes too. The slack of 1 covers rounding.
    EXPECT_NEAR(footer.sizeHint().width(),
                withCheck - footer.checkButton()->sizeHint().width() - PopoverFooter::kSpacing, 1);
    EXPECT_EQ(footer.settingsButton()->geometry(), settings);
    footer.setShowsUpdateButton(true);
    EXPECT_FALSE(footer.checkButton()->isHidden());
    EXPECT_EQ(footer.sizeHint().width(), withCheck);
}

// The wordmark's plain-coloured run comes from a kept picture: over an opaque panel it gives the
// pixels a fresh paint gives, and another appearance or scale paints anew.
TEST(PopoverFooterTest, TheKeptWordmarkDrawsWhatAFreshOneDraws) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, grey(0.5));
    host.setPalette(palette);
    auto* footer = new PopoverFooter(
        true, [] {}, [] {}, &host);
    host.resize(400, footer->sizeHint().height());
    footer->resize(host.size());
    const auto drawn = [&](Appearance appearance, double scale) {
        ViewAppearance::set(&host, appearance);
        return renderToImage(&host, scale);
    };
    // The store outlives each test, so pictures left by an earlier one must not serve the first
    // draw.
    KeptPictures::clear();
    // Neighbouring entries differ in appearance alone, in scale alone, or in both: the first step
    // changes Light to Dark at scale 1, the second goes from 1 to 2 in Dark.
    const std::pair<Appearance, double> draws[] = {{Appearance::Light, 1}, {Appearance::Dark, 1},
                                                   {Appearance::Dark, 2},  {Appearance::Light, 1.5},
                                                   {Appearance::Light, 1}};
    for (const auto& [appearance, scale] : draws) {
        // From the second entry on, the store still holds the previous entry's picture here. If
        // that were wrongly reused, this image would differ from the fresh one drawn after the
        // clear below.
        const QImage kept = drawn(appearance, scale);
        const qsizetype count = KeptPictures::count();
        EXPECT_EQ(drawn(appearance, scale), kept) << scale;
        // An unchanged count shows that the repeat added no picture of its own.
        EXPECT_EQ(KeptPictures::count(), count) << scale << ": drawn from the kept pictures";
        KeptPictures::clear();
        EXPECT_EQ(drawn(appearance, scale), kept) << scale;
    }
}

// The shared controls side by side in both appearances, for a look.
TEST(SharedControlsRenderTest, WritesTheControlsSheet) {
    // The folder is relative to the directory the test runs in.
    const QString folder = QDir::current().absoluteFilePath("panel-renders");
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        // The background is set by hand for each appearance, so the translucent cards have an
        // opaque colour to lie on.
        palette.setColor(QPalette::Window, appearance == Appearance::Dark ? grey(0.17) : grey(0.97));
        sheet.setPalette(palette);
        auto* layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        auto* rows = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(12, 10, 12, 10);
        rowsLayout->addWidget(new StatRow("Cycle count", "312", SystemColors::label));
        rowsLayout->addWidget(new StatRow("Health", "91%", Palette::goodGreen));
        // The sheet is 368 wide, and margins of 16 and 12 on each side leave this long value and
        // its label at most 312 pixels.
        rowsLayout->addWidget(
            new StatRow("Condition", "Service recommended soon by the maker", Palette::warnAmber));
        layout->addWidget(new CardBackground(rows, 12));
        auto* slider = new PanelSlider({0, 100}, 25);
        slider->setValue(50);
        layout->addWidget(slider);
        auto* continuous = new PanelSlider({0, 100}, 0);
        continuous->setValue(80);
        // Disabled so that the sheet shows that look beside the enabled slider above.
        continuous->setEnabled(false);
        layout->addWidget(continuous);
        auto* switches = new QWidget;
        auto* switchesLayout = new QHBoxLayout(switches);
        // Gives six switches in one row: three sizes, each on and then off.
        for (ControlSize size : {ControlSize::Regular, ControlSize::Small, ControlSize::Mini}) {
            for (bool on : {true, false}) {
                auto* toggle = new PanelSwitch;
                toggle->setControlSize(size);
                toggle->setChecked(on);
                switchesLayout->addWidget(toggle);
            }
        }
        layout->addWidget(switches);
        ViewAppearance::set(&sheet, appearance);
        // The width is fixed and the height follows from the contents. The layout pass comes after
        // the resize, so the children have their final places when the sheet is drawn.
        sheet.resize(368, sheet.sizeHint().height());
        layOutOffscreen(&sheet);
        const QString path =
            folder + (appearance == Appearance::Dark ? "/controls-dark.png" : "/controls-light.png");
        // Drawn at scale 2, so the picture is 736 pixels wide. A failed write ends the test here,
        // so a path is printed only for a picture that was written.
        ASSERT_TRUE(writePng(renderToImage(&sheet, 2), path));
        std::cout << "[panel render] " << path.toStdString() << std::endl;
    }
}

}  // namespace
