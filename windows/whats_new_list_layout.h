#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

struct WhatsNewRelease;

// Sizes of the release-notes list, in points.
struct WhatsNewListMetrics {
    double width = 520;
    double minimumHeight = 560;
    double topSpacer = 30;
    double bottomSpacer = 22;
    double symbolSize = 32;
    double headerSpacing = 9;
    double introSide = 42, introTop = 16;
    double itemsSide = 28, itemsTop = 20, itemSpacing = 13;
    double tileSize = 32, tileCorner = 9, tileToText = 13, titleToDetail = 3;
    // A row's symbol is drawn 17 high; a wide one (a battery, sliders) is narrowed to keep this
    // much of the tile clear at its sides.
    double tileSymbolSize = 17, tileSymbolInset = 3;
    double footerSide = 36, footerTop = 16;
    double bannerSide = 28, bannerTop = 18, bannerPadding = 12, bannerCorner = 14;
    double badgeSize = 34, bannerSpacing = 12, bannerTextSpacing = 2, bannerMinGap = 6;
    double narrowSpacing = 10, narrowButtonIndent = 46;
    double starButtonSideMargin = 12, starButtonTopMargin = 7, starButtonGlyphGap = 5, starGlyphSize = 11;
    double buttonSide = 28, buttonBottom = 26, buttonTextMargin = 12, buttonCorner = 12;
};

// The fonts of the list (the interface font by pixel size).
struct WhatsNewListFonts {
    QFont title, version, intro, itemTitle, itemDetail, footer, bannerTitle, bannerText, starButton, gotIt;
    static WhatsNewListFonts standard();
};

// The texts the list shows besides the release's own.
struct WhatsNewListTexts {
    QString title, version, bannerTitle, bannerText, starButton, gotIt;
};

struct WhatsNewRowLayout {
    QRectF tile, symbol, title, detail;  // `symbol`: where the item's symbol is drawn in its tile
};

struct WhatsNewBannerLayout {
    bool wide = true;
    QRectF frame, badge, title, text, button, buttonGlyph, buttonText;
};

struct WhatsNewListLayout {
    QRectF symbol, title, version, intro, footer, gotIt;
    QList<WhatsNewRowLayout> rows;
    std::optional<WhatsNewBannerLayout> banner;
    double fittingHeight = 0;  // what the content needs, before the 560-point minimum
    double height = 0;
};

namespace WhatsNewListLayouts {

// The box of a symbol of `symbolSize` (its drawing's width and height at the row's symbol size)
// centred in a row's tile, narrowed where it would come closer than the inset to the tile's sides.
QRectF tileSymbolBox(const QRectF& tile, QSizeF symbolSize, const WhatsNewListMetrics& m = {});

// Whether the banner's one-line layout fits in `innerWidth`: the badge, the first text on one line,
// the smallest gap and the button side by side.
bool bannerFitsWide(double innerWidth, double titleWidth, double buttonWidth,
                    const WhatsNewListMetrics& m = {});

// The list's rectangles for a release, with the banner when `showsBanner`. The spacers share any
// height beyond the content's, so the header moves down and the button stays at the bottom.
WhatsNewListLayout layOut(const WhatsNewRelease& release, const WhatsNewListTexts& texts, bool showsBanner,
                          const WhatsNewListFonts& fonts = WhatsNewListFonts::standard(),
                          const WhatsNewListMetrics& m = {});

}  // namespace WhatsNewListLayouts
