/*
 * Computes where each part of the release-notes list goes, from font metrics and fixed sizes,
 * without drawing anything. layOut() walks down the page with a running y: header, intro, item
 * rows, footer, the optional banner and the button. It measures wrapped text at its real width
 * before it places what comes below. Once the total is known it moves the content down to share
 * out spare height, so a rectangle added above the button must join that last step too.
 */
#include "windows/whats_new_list_layout.h"

#include "ui/interface_font.h"
#include "ui/symbols.h"
#include "windows/whats_new_release.h"

#include <QFontMetricsF>

#include <algorithm>
#include <limits>

namespace {

constexpr int kWrapCentred = Qt::TextWordWrap | Qt::AlignHCenter;
constexpr int kWrapLeading = Qt::TextWordWrap | Qt::AlignLeft;

// An empty text takes no height, though the gap its caller adds above it remains.
double wrappedHeight(const QFont& font, const QString& text, double width, int flags) {
    if (text.isEmpty()) return 0;
    // The box is far taller than the text could be, so the width alone decides where lines break.
    const QRectF bounds(0, 0, width, std::numeric_limits<int>::max() / 2.0);
    return QFontMetricsF(font).boundingRect(bounds, flags, text).height();
}

double lineWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// Glyph, gap and label make up the content; layOutBanner() later takes the side margins off again
// and gets back the label's width for the text.
QSizeF starButtonSize(const WhatsNewListFonts& fonts, const QString& label, const WhatsNewListMetrics& m) {
    const double content = m.starGlyphSize + m.starButtonGlyphGap + lineWidth(fonts.starButton, label);
    return {content + 2 * m.starButtonSideMargin, lineHeight(fonts.starButton) + 2 * m.starButtonTopMargin};
}

// The banner's parts inside `frame`'s padding, starting at its top-left.
WhatsNewBannerLayout layOutBanner(double x, double y, double width, const WhatsNewListTexts& texts,
                                  const WhatsNewListFonts& fonts, const WhatsNewListMetrics& m) {
    WhatsNewBannerLayout banner;
    const double inner = width - 2 * m.bannerPadding;
    const QSizeF button = starButtonSize(fonts, texts.starButton, m);
    const double titleOneLine = lineWidth(fonts.bannerTitle, texts.bannerTitle);
    // With the standard sizes `inner` is 520 - 56 - 24 = 440. A button 130 wide leaves 440 - 76 -
    // 130 = 234 for the title on one line; a longer title switches to the narrow form, where the
    // text column is 382 wide.
    banner.wide = WhatsNewListLayouts::bannerFitsWide(inner, titleOneLine, button.width(), m);
    const double left = x + m.bannerPadding;
    const double top = y + m.bannerPadding;
    const double textLeft = left + m.badgeSize + m.bannerSpacing;
    double textWidth = 0;
    if (banner.wide)
        textWidth = inner - m.badgeSize - m.bannerSpacing - m.bannerSpacing - m.bannerMinGap -
                    m.bannerSpacing - button.width();
    else
        textWidth = inner - m.badgeSize - m.bannerSpacing - m.bannerSpacing;  // up to the closing spacer
    // A banner too small for its parts gets a zero width, not a negative one.
    textWidth = std::max(textWidth, 0.0);
    const double titleHeight =
        banner.wide ? lineHeight(fonts.bannerTitle)
                    : wrappedHeight(fonts.bannerTitle, texts.bannerTitle, textWidth, kWrapLeading);
    const double textHeight = wrappedHeight(fonts.bannerText, texts.bannerText, textWidth, kWrapLeading);
    const double textsHeight = titleHeight + m.bannerTextSpacing + textHeight;
    const double rowHeight = std::max({m.badgeSize, textsHeight, banner.wide ? button.height() : 0.0});
    // Badge, texts and a wide button are each centred on the row's height: texts 50 high beside a
    // badge of 34 put the badge 8 lower.
    const double textsTop = top + (rowHeight - textsHeight) / 2;
    banner.badge = QRectF(left, top + (rowHeight - m.badgeSize) / 2, m.badgeSize, m.badgeSize);
    banner.title =
        QRectF(textLeft, textsTop, banner.wide ? std::max(textWidth, titleOneLine) : textWidth, titleHeight);
    banner.text = QRectF(textLeft, textsTop + titleHeight + m.bannerTextSpacing, textWidth, textHeight);
    double contentHeight = rowHeight;
    if (banner.wide) {
        banner.button = QRectF(left + inner - button.width(), top + (rowHeight - button.height()) / 2,
                               button.width(), button.height());
    } else {
        // The indent of 46 equals the badge's 34 plus the spacing of 12, so the button lines up
        // with the texts; change these sizes together.
        banner.button = QRectF(left + m.narrowButtonIndent, top + rowHeight + m.narrowSpacing, button.width(),
                               button.height());
        contentHeight += m.narrowSpacing + button.height();
    }
    const QRectF inside = banner.button.adjusted(m.starButtonSideMargin, 0, -m.starButtonSideMargin, 0);
    banner.buttonGlyph =
        QRectF(inside.left(), inside.center().y() - m.starGlyphSize / 2, m.starGlyphSize, m.starGlyphSize);
    banner.buttonText =
        QRectF(banner.buttonGlyph.right() + m.starButtonGlyphGap, banner.button.top(),
               inside.right() - banner.buttonGlyph.right() - m.starButtonGlyphGap, banner.button.height());
    banner.frame = QRectF(x, y, width, contentHeight + 2 * m.bannerPadding);
    return banner;
}

}  // namespace

// The layout is measured with these fonts, so the list must be drawn with the same ones or its
// lines may not fit their boxes.
WhatsNewListFonts WhatsNewListFonts::standard() {
    WhatsNewListFonts f;
    f.title = interfaceFont(30, QFont::Bold);
    f.version = interfaceFont(12, QFont::Medium);
    f.intro = interfaceFont(12, QFont::Normal);
    f.itemTitle = interfaceFont(15, QFont::DemiBold);
    f.itemDetail = interfaceFont(12.5, QFont::Normal);
    f.footer = interfaceFont(10, QFont::Normal);
    f.bannerTitle = interfaceFont(14, QFont::DemiBold);
    f.bannerText = interfaceFont(11.5, QFont::Normal);
    f.starButton = interfaceFont(12.5, QFont::DemiBold);
    f.gotIt = interfaceFont(13, QFont::DemiBold);
    return f;
}

namespace WhatsNewListLayouts {

QRectF tileSymbolBox(const QRectF& tile, QSizeF symbolSize, const WhatsNewListMetrics& m) {
    const double widest = tile.width() - 2 * m.tileSymbolInset;
    // A tile of 32 with an inset of 3 leaves 26, so a symbol of 34 × 17 shrinks to 26 × 13 and
    // keeps its shape. The test against zero keeps a symbol without width from becoming the
    // divisor.
    if (symbolSize.width() > widest && symbolSize.width() > 0) symbolSize *= widest / symbolSize.width();
    return QRectF(tile.center() - QPointF(symbolSize.width(), symbolSize.height()) / 2, symbolSize);
}

bool bannerFitsWide(double innerWidth, double titleWidth, double buttonWidth, const WhatsNewListMetrics& m) {
    // The sum has to match what layOutBanner() takes off the text width in its wide form, or a
    // title judged to fit would overrun its column.
    const double needed = m.badgeSize + m.bannerSpacing + titleWidth + m.bannerSpacing + m.bannerMinGap +
                          m.bannerSpacing + buttonWidth;
    return needed <= innerWidth;
}

WhatsNewListLayout layOut(const WhatsNewRelease& release, const WhatsNewListTexts& texts, bool showsBanner,
                          const WhatsNewListFonts& fonts, const WhatsNewListMetrics& m) {
    WhatsNewListLayout layout;
    const double width = m.width;
    double y = m.topSpacer;

    // Header: symbol, title and (with a version) the version line.
    layout.symbol = QRectF((width - m.symbolSize) / 2, y, m.symbolSize, m.symbolSize);
    y += m.symbolSize + m.headerSpacing;
    const double titleHeight = wrappedHeight(fonts.title, texts.title, width, kWrapCentred);
    layout.title = QRectF(0, y, width, titleHeight);
    y += titleHeight;
    // Without a version neither the line nor its gap takes space, and the rectangle stays empty.
    if (!texts.version.isEmpty()) {
        y += m.headerSpacing;
        layout.version = QRectF(0, y, width, lineHeight(fonts.version));
        y += layout.version.height();
    }

    y += m.introTop;
    const double introWidth = width - 2 * m.introSide;
    layout.intro = QRectF(m.introSide, y, introWidth,
                          wrappedHeight(fonts.intro, release.intro, introWidth, kWrapCentred));
    y += layout.intro.height();

    y += m.itemsTop;
    const double rowWidth = width - 2 * m.itemsSide;
    const double textLeft = m.itemsSide + m.tileSize + m.tileToText;
    const double textWidth = rowWidth - m.tileSize - m.tileToText;
    for (qsizetype i = 0; i < release.items.size(); ++i) {
        // The gap goes between rows, so three rows have two, 26 points in all.
        if (i > 0) y += m.itemSpacing;
        const WhatsNewItem& item = release.items[i];
        WhatsNewRowLayout row;
        row.tile = QRectF(m.itemsSide, y, m.tileSize, m.tileSize);
        row.symbol = tileSymbolBox(row.tile, Symbols::size(item.symbol, m.tileSymbolSize), m);
        const double titleH = wrappedHeight(fonts.itemTitle, item.title, textWidth, kWrapLeading);
        const double detailH = wrappedHeight(fonts.itemDetail, item.detail, textWidth, kWrapLeading);
        row.title = QRectF(textLeft, y, textWidth, titleH);
        row.detail = QRectF(textLeft, y + titleH + m.titleToDetail, textWidth, detailH);
        // The taller side sets the row: a title of 18 and a detail of 15 need 36 with the gap of
        // 3, more than the tile's 32.
        y += std::max(m.tileSize, titleH + m.titleToDetail + detailH);
        layout.rows.append(row);
    }

    y += m.footerTop;
    const double footerWidth = width - 2 * m.footerSide;
    layout.footer = QRectF(m.footerSide, y, footerWidth,
                           wrappedHeight(fonts.footer, release.footer, footerWidth, kWrapCentred));
    y += layout.footer.height();

    if (showsBanner) {
        y += m.bannerTop;
        layout.banner = layOutBanner(m.bannerSide, y, width - 2 * m.bannerSide, texts, fonts, m);
        y += layout.banner->frame.height();
    }

    y += m.bottomSpacer;
    const double buttonHeight = lineHeight(fonts.gotIt) + 2 * m.buttonTextMargin;
    const double contentEnd = y + buttonHeight + m.buttonBottom;
    layout.fittingHeight = contentEnd;
    // The controller's kListMinimumHeight holds the same 560; change both together to keep window
    // and layout in step.
    layout.height = std::max(m.minimumHeight, contentEnd);

    // Extra height goes to the two spacers alike: everything above the lower spacer moves down by
    // half of it, the button sits at the bottom.
    const double shift = (layout.height - contentEnd) / 2;
    // Content of 500 in a height of 560 moves down by 30; content of 700 gives a shift of 0.
    auto moveDown = [shift](QRectF& r) { r.translate(0, shift); };
    moveDown(layout.symbol);
    moveDown(layout.title);
    moveDown(layout.version);
    moveDown(layout.intro);
    moveDown(layout.footer);
    for (WhatsNewRowLayout& row : layout.rows) {
        moveDown(row.tile);
        moveDown(row.symbol);
        moveDown(row.title);
        moveDown(row.detail);
    }
    if (layout.banner) {
        // The banner's rectangles are absolute, so one left out here would stay behind while its
        // frame moves.
        for (QRectF* r :
             {&layout.banner->frame, &layout.banner->badge, &layout.banner->title, &layout.banner->text,
              &layout.banner->button, &layout.banner->buttonGlyph, &layout.banner->buttonText})
            moveDown(*r);
    }
    // Placed from the final height, not from y, so it takes no part in the shift.
    layout.gotIt = QRectF(m.buttonSide, layout.height - m.buttonBottom - buttonHeight,
                          width - 2 * m.buttonSide, buttonHeight);
    return layout;
}

}  // namespace WhatsNewListLayouts
