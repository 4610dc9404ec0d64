/*
 * Tests the notes list at two levels: the layout, computed from a release and its texts without a
 * widget, and the view, which draws and takes clicks by that layout. The click and colour checks
 * take their positions from the view's layout, so they follow it when it changes. Star state lives
 * in scratch settings handed to each view. The last test compares whole pages with approved
 * images.
 */
#include "windows/whats_new_view.h"
#include "approved_image.h"
#include "mouse_clicks.h"
#include "platform/render.h"
#include "test_support.h"
#include "ui/render_flags.h"
#include "windows/whats_new_list_layout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>

namespace {

// The suite name is unique on each call, so two calls never share a star state. A caller that
// wants the stored values removed must keep the object and do so itself.
Defaults scratchDefaults() {
    return Defaults::suite("test.whatsnewview." + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Fixed texts keep the layout tests independent of the language in use. An empty version gives an
// empty version text, for which the layout leaves the line out.
WhatsNewListTexts englishTexts(QString version = "0.3.28") {
    return {QString::fromUtf8("What’s new in Brightwell"),
            version.isEmpty() ? QString() : "Version " + version,
            "Enjoying Brightwell?",
            "A star on GitHub takes two seconds and helps other Linux users find it.",
            "Star on GitHub",
            "Got it"};
}

TEST(WhatsNewListLayout, TheBannerGoesNarrowWhenItsTitleAndButtonDoNotFitOnOneLine) {
    const WhatsNewListMetrics m;
    EXPECT_TRUE(WhatsNewListLayouts::bannerFitsWide(440, 140, 130, m));
    // A title of 280 and a button of 130 leave 30 of the 440, too little for the badge and the
    // gaps. The title of 140 above leaves 170.
    EXPECT_FALSE(WhatsNewListLayouts::bannerFitsWide(440, 280, 130, m));

    const auto release = WhatsNewRelease::lookup("0.3.28");
    WhatsNewListTexts texts = englishTexts();
    const WhatsNewListLayout wide = WhatsNewListLayouts::layOut(*release, texts, true);
    ASSERT_TRUE(wide.banner);
    EXPECT_TRUE(wide.banner->wide);
    // On one line the button and the badge share a vertical centre.
    EXPECT_NEAR(wide.banner->button.center().y(), wide.banner->badge.center().y(), 0.5);

    texts.bannerTitle = "Gefällt dir Brightwell wirklich so richtig gut, jeden Tag?";
    const WhatsNewListLayout narrow = WhatsNewListLayouts::layOut(*release, texts, true);
    ASSERT_TRUE(narrow.banner);
    EXPECT_FALSE(narrow.banner->wide);
    EXPECT_GT(narrow.banner->button.top(), narrow.banner->badge.bottom())
        << "the button goes under the texts";
    // In the narrow form the button is indented by 46 from the badge's left edge.
    EXPECT_DOUBLE_EQ(narrow.banner->button.left(), narrow.banner->badge.left() + 46);
}

// The symbol is centred in the tile and keeps 3 free at each side, so it can be 26 wide in a tile
// of 32. A symbol of 35.5 by 17 is scaled by 26 / 35.5 to about 26 by 12.5, which keeps its
// proportions. A smaller one keeps its size: 17 in 32 leaves 7.5 on each side.
TEST(WhatsNewListLayout, ARowsSymbolStaysInsideItsTile) {
    const QRectF tile(28, 100, 32, 32);
    struct Case {
        const char* name;
        QSizeF symbol;
        QRectF box;
    };
    const Case cases[] = {
        {"square, as drawn", {17, 17}, {35.5, 107.5, 17, 17}},
        {"a battery, narrowed to the inset", {35.5, 17}, {31, 116 - 13 * 17 / 35.5, 26, 26 * 17 / 35.5}},
        {"just fits", {26, 13}, {31, 109.5, 26, 13}},
    };
    for (const Case& c : cases) {
        const QRectF box = WhatsNewListLayouts::tileSymbolBox(tile, c.symbol);
        // The scaled sizes are fractions in floating point, so they are compared within a tiny
        // tolerance.
        EXPECT_NEAR(box.left(), c.box.left(), 1e-9) << c.name;
        EXPECT_NEAR(box.top(), c.box.top(), 1e-9) << c.name;
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9) << c.name;
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9) << c.name;
    }
    // In the laid-out list: 0.3.28's battery sits inside its tile.
    const auto release = WhatsNewRelease::lookup("0.3.28");
    const WhatsNewListLayout layout = WhatsNewListLayouts::layOut(*release, englishTexts(), false);
    ASSERT_FALSE(layout.rows.isEmpty());
    EXPECT_TRUE(layout.rows[0].tile.contains(layout.rows[0].symbol)) << "battery.75percent";
    EXPECT_EQ(layout.rows[0].symbol.center(), layout.rows[0].tile.center());
}

TEST(WhatsNewListLayout, ShortNotesFillTheMinimumHeightWithTheButtonAtTheBottom) {
    const auto release = WhatsNewRelease::lookup("0.3.31");
    const WhatsNewListLayout layout = WhatsNewListLayouts::layOut(*release, englishTexts(""), false);
    EXPECT_LT(layout.fittingHeight, 560);
    // The fitting height is what the content needs; the height is that or 560, whichever is
    // larger.
    EXPECT_EQ(layout.height, 560);
    EXPECT_TRUE(layout.version.isEmpty()) << "no version, no version line";
    // The button spans the 520 of the window less 28 at each side, and its lower edge stays 26
    // above the bottom.
    EXPECT_DOUBLE_EQ(layout.gotIt.width(), 464);
    EXPECT_DOUBLE_EQ(layout.gotIt.bottom(), 560 - 26);
    EXPECT_GT(layout.symbol.top(), 30) << "the upper spacer takes half the extra height";
}

TEST(WhatsNewView, TheBannerShowsUntilTheUserHasStarredAndItsButtonOnlyStars) {
    Defaults defaults = scratchDefaults();
    const auto release = WhatsNewRelease::lookup("0.3.29");
    int closes = 0;
    int pagesOpened = 0;
    WhatsNewView view(
        "0.3.29", *release, [&] { ++closes; }, false, [&] { ++pagesOpened; }, defaults);
    EXPECT_TRUE(view.showsBanner());
    // Starring stores the starred flag and opens the page. The prompt's round is left unset,
    // because settling it belongs to closing the notes.
    view.star();
    EXPECT_EQ(defaults.boolean("starPromptStarred"), true);
    EXPECT_EQ(pagesOpened, 1);
    EXPECT_EQ(closes, 0) << "starring never closes the notes";
    EXPECT_FALSE(defaults.integer("starPromptRound").has_value());

    // A new view on the same settings finds the stored star and leaves the banner out. The first
    // view keeps its height with the banner, which is why the two can be compared.
    WhatsNewView rebuilt(
        "0.3.29", *release, [] {}, false, {}, defaults);
    EXPECT_FALSE(rebuilt.showsBanner());
    EXPECT_LT(rebuilt.fittingSize().height(), view.fittingSize().height()) << "the layout closes up";

    // Without the release's banner flag there is no banner, even with fresh settings where nothing
    // was starred.
    const auto plain = WhatsNewRelease::lookup("0.3.30");
    EXPECT_FALSE(WhatsNewView(
                     "0.3.30", *plain, [] {}, false, {}, scratchDefaults())
                     .showsBanner());
    defaults.removePersistentDomain();
}

// The result of pressAndRelease tells whether the view took the press. A press on the background
// is left over so that the window can be moved by it, and a button acts only when press and
// release are both on it.
TEST(WhatsNewView, ItsButtonsTakeThePressAndTheRestMovesTheWindow) {
    Defaults defaults = scratchDefaults();
    const auto release = WhatsNewRelease::lookup("0.3.28");
    int closes = 0;
    int pagesOpened = 0;
    WhatsNewView view(
        "0.3.28", *release, [&] { ++closes; }, false, [&] { ++pagesOpened; }, defaults);
    ASSERT_TRUE(view.layout().banner);
    const QPointF gotIt = view.layout().gotIt.center();
    const QPointF star = view.layout().banner->button.center();
    const QPointF background(10, 10);

    EXPECT_FALSE(pressAndRelease(view, background, background)) << "left to the window, which moves";
    EXPECT_FALSE(pressAndRelease(view, background, gotIt)) << "a drag that ends on a button presses nothing";
    EXPECT_EQ(closes, 0);
    // The press is taken because it began on a button, though releasing it on the other one
    // triggers neither.
    EXPECT_TRUE(pressAndRelease(view, star, gotIt));
    EXPECT_EQ(pagesOpened + closes, 0) << "a press that leaves its button presses nothing";
    EXPECT_TRUE(pressAndRelease(view, star, star));
    EXPECT_EQ(pagesOpened, 1);
    EXPECT_TRUE(pressAndRelease(view, gotIt, gotIt));
    EXPECT_EQ(closes, 1);
    defaults.removePersistentDomain();
}

TEST(WhatsNewView, DrawsTheListOnItsDarkGradient) {
    const auto release = WhatsNewRelease::lookup("0.2.3");
    WhatsNewView view(
        "0.2.3", *release, [] {}, false, {}, scratchDefaults());
    // The width is fixed, while the height may grow with the notes from the minimum of 560.
    EXPECT_EQ(view.width(), 520);
    EXPECT_GE(view.height(), 560);
    // At scale 2 the 520 wide view gives 1040 pixels, so layout positions are doubled before a
    // pixel is read.
    const QImage image = renderToImage(&view, 2);
    ASSERT_EQ(image.width(), 1040);
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_GT(corner.blue(), corner.green()) << "violet at the top left";
    const QRectF button = view.layout().gotIt;
    // The sample is 8 pixels in from the left edge at half height, beside the centred label, so it
    // hits the plain fill.
    const QColor buttonFill = image.pixelColor(int(button.left() * 2 + 8), int(button.center().y() * 2));
    EXPECT_EQ(buttonFill, QColor(Qt::white)) << "the white \"Got it\" button";
}

TEST(WhatsNewViewRender, ABannerReleaseAndTheShowcaseAtTwiceTheScale) {
    // Numbers and dates are formatted by the locale, so it is fixed to make the images the same on
    // each machine.
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The flag is global, so its value is kept and put back at the end for the tests that run
    // later.
    const bool assetRender = RenderFlags::assetRenderMode;
    RenderFlags::assetRenderMode = true;  // the preview's still frame
    const auto banner = WhatsNewRelease::lookup("0.3.28");
    WhatsNewView list(
        "0.3.28", *banner, [] {}, false, {}, scratchDefaults());
    expectMatchesApproved(renderToImage(&list, 2), "windows/whats-new-0.3.28@2x");
    const auto showcase = WhatsNewRelease::lookup("0.4.0");
    WhatsNewView page("0.4.0", *showcase, [] {}, false, {}, scratchDefaults(), {false, {}});
    expectMatchesApproved(renderToImage(&page, 2), "windows/whats-new-0.4.0@2x");
    RenderFlags::assetRenderMode = assetRender;
}

}  // namespace
