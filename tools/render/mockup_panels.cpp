/*
 * Builds two complete panels as vertical stacks of five items: header, power display, keep-awake
 * card, energy card and details row. A stack function measures the items for a width; the panel's
 * height is the sum with the gaps, and painting runs the same function again to get the
 * rectangles, which it uses by index. The order in the stack functions and in the paint methods
 * therefore has to match. The panels differ in the power display, a card with a bar in one and a
 * filled hero surface in the other, and in the style passed to the shared keep-awake code. Layouts
 * are recomputed for each use, with no state carried between them.
 */
#include "tools/render/mockup_panels.h"

#include "ui/blur_layer.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>

// The level drives the fill widths and agrees with the percent MockHeader prints for the same
// flag: 0.64 with 64% when charging, 0.68 with 68% otherwise.
MockPowerSample MockPowerSample::of(bool charging) {
    if (charging) {
        return {QStringLiteral("Charging with 23,2 W"), QStringLiteral("Power adapter · 12,10 V"),
                QStringLiteral("bolt.fill"), 0.64};
    }
    return {QStringLiteral("Discharging with 31,9 W"), QStringLiteral("Battery · 12,10 V"),
            QStringLiteral("battery.100"), 0.68};
}

namespace {

// --- The power row shared by power card A and the hero card ---

constexpr double kSymbolFrameWidth = 26;
constexpr double kPowerTitlePixelSize = 17;
constexpr double kPowerStackSpacing = 2;
constexpr double kCardStackSpacing = 11;

QFont powerTitleFont() {
    return MockText::font(kPowerTitlePixelSize, QFont::DemiBold);
}
QFont captionFont(QFont::Weight weight = QFont::Normal) {
    return MockText::font(MockText::kCaption, weight);
}
QFont caption2Font(QFont::Weight weight = QFont::Normal) {
    return MockText::font(MockText::kCaption2, weight);
}
QFont calloutFont() {
    return MockText::font(MockText::kCallout);
}

// Holds positions only; the texts and symbol name come from the sample again at paint time, so a
// row must be painted with the sample it was laid out for.
struct PowerRow {
    QRectF symbol, title, subtitle;
    double height = 0;
};

// Uses the left and top of `content` only, so callers that just want the height can pass a
// rectangle of zero height at the origin. Neither the title nor the subtitle is wrapped or
// shortened.
PowerRow layOutPowerRow(const QRectF& content, const MockPowerSample& sample, double spacing) {
    PowerRow r;
    const QFont title = powerTitleFont();
    const QFont subtitle = captionFont();
    const double stack = MockText::lineHeight(title) + kPowerStackSpacing + MockText::lineHeight(subtitle);
    const QSizeF symbol = Symbols::size(sample.symbol, MockText::kTitle2);
    // The two text lines or the symbol, whichever is taller, decide the height; both are then
    // centred on its middle.
    r.height = std::max(stack, symbol.height());
    const double centreY = content.top() + r.height / 2;
    r.symbol = MockText::symbolBox(sample.symbol, MockText::kTitle2,
                                   QPointF(content.left() + kSymbolFrameWidth / 2, centreY));
    // The text starts after a fixed frame of 26 rather than after the symbol's own width, so it
    // does not shift when the symbol changes. With a spacing of 11 it begins 37 from the content's
    // left edge, with 12 it begins 38.
    const double textLeft = content.left() + kSymbolFrameWidth + spacing;
    r.title = QRectF(textLeft, centreY - stack / 2, MockText::width(title, sample.title), MockText::lineHeight(title));
    r.subtitle = QRectF(textLeft, r.title.bottom() + kPowerStackSpacing, MockText::width(subtitle, sample.subtitle),
                        MockText::lineHeight(subtitle));
    return r;
}

// Creates the same fonts as layOutPowerRow instead of receiving them; a font changed in one place
// must be changed in the other.
void paintPowerRow(QPainter& painter, const PowerRow& r, const MockPowerSample& sample, const QColor& symbol,
                   const QColor& title, const QColor& subtitle) {
    Symbols::draw(painter, sample.symbol, r.symbol, symbol);
    MockText::drawInLine(painter, powerTitleFont(), r.title, sample.title, title);
    MockText::drawInLine(painter, captionFont(), r.subtitle, sample.subtitle, subtitle);
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

double capsuleRadius(const QRectF& rect) {
    return std::min(rect.width(), rect.height()) / 2;
}

// The end points are in the painter's coordinates, not relative to the shape, so the gradient has
// to be built from the rectangle it will fill or stroke.
QLinearGradient vertical(const QRectF& rect, const QColor& top, const QColor& bottom) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QLinearGradient diagonal(const QRectF& rect, const QColor& start, const QColor& end) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return g;
}

QColor white(double opacity) {
    return withOpacity(Palette::white, opacity);
}
QColor black(double opacity) {
    return withOpacity(Palette::black, opacity);
}

// --- Power card A ---

constexpr double kMarkFractions[] = {0.2, 0.5, 0.8};

// Expects the width inside the card's padding, unlike heroHeight and awakeHeight, which take the
// full width and subtract their padding themselves. The result includes the padding above and
// below.
double powerCardAHeight(double contentWidth, const MockPowerSample& sample) {
    const PowerRow row = layOutPowerRow(QRectF(0, 0, contentWidth, 0), sample, kCardStackSpacing);
    return MockCard::height(row.height + kCardStackSpacing + MockupA::kBarHeight);
}

void paintPowerCardA(QPainter& painter, const QRectF& card, const MockTokens& t, bool charging) {
    const MockPowerSample sample = MockPowerSample::of(charging);
    MockCard{t}.paint(painter, card, [&](QPainter& p, const QRectF& content) {
        const PowerRow row = layOutPowerRow(content, sample, kCardStackSpacing);
        paintPowerRow(p, row, sample, charging ? t.green() : t.secondaryText(), t.text(), t.secondaryText());
        const QRectF bar(content.left(), content.top() + row.height + kCardStackSpacing, content.width(),
                         MockupA::kBarHeight);
        p.save();
        // The capsule clip keeps the level fill and the marks from showing outside the bar's
        // rounded ends. setClipPath replaces the current clip by default, so the surrounding save
        // and restore are what bring the caller's clip back.
        QPainterPath clip;
        clip.addRoundedRect(bar, capsuleRadius(bar), capsuleRadius(bar));
        p.setClipPath(clip);
        fillRounded(p, bar, capsuleRadius(bar), t.track());
        // Drawn over the track and under the marks, so the marks stay visible on both the filled
        // and the empty part. At level 0.64 a bar 300 wide is filled for 192.
        const QRectF fill = MockupA::chargeFill(bar, sample.level);
        fillRounded(p, fill, capsuleRadius(fill), t.green());
        for (const QRectF& mark : MockupA::marks(bar)) p.fillRect(mark, t.dark ? black(0.45) : white(0.95));
        p.restore();
    });
}

// --- The hero card of panel B ---

constexpr double kHeroPaddingX = 14;
constexpr double kHeroPaddingY = 16;
constexpr double kHeroRowSpacing = 12;
constexpr double kHeroShadowRadius = 12;
constexpr double kHeroShadowOffsetY = 5;
constexpr double kHeroOutlineWidth = 1;

// The accent colours the edge line and the charging band, `shadow` falls beneath the whole card,
// and the two glows surround the edge line.
struct HeroColours {
    QColor top, bottom, accent, shadow;
    Shadow inner, outer;
};

// Takes the palette's dark values directly and no tokens, so the hero looks the same in both
// appearances. Charging also widens the glows, from radii of 5 and 12 to 7 and 16.
HeroColours heroColours(bool charging) {
    if (charging) {
        const QColor accent = Palette::heroChargingAccent.dark;
        return {Palette::heroChargingStart.dark,
                Palette::heroChargingEnd.dark,
                accent,
                mockOpacity(accent, 0.25),
                {accent, 7, {}},
                {mockOpacity(accent, 0.6), 16, {}}};
    }
    const QColor accent = Palette::goodGreen.dark;
    return {Palette::mockupHeroTop,
            Palette::mockupHeroBottom,
            accent,
            black(0.3),
            {mockOpacity(accent, 0.85), 5, {}},
            {mockOpacity(accent, 0.45), 12, {}}};
}

// The hero does not sit in a MockCard, so its own paddings of 14 and 16 apply, and they must match
// the content rectangle paintHero cuts out.
double heroHeight(double width, const MockPowerSample& sample) {
    const PowerRow row = layOutPowerRow(QRectF(0, 0, width - 2 * kHeroPaddingX, 0), sample, kHeroRowSpacing);
    return row.height + 2 * kHeroPaddingY;
}

void paintHero(QPainter& painter, const QRectF& card, bool charging) {
    const MockPowerSample sample = MockPowerSample::of(charging);
    const HeroColours c = heroColours(charging);
    const double r = MockupB::kHeroCornerRadius;
    // Painted before the clip is set, because the shadow spreads beyond the card's edge and would
    // be cut off by it.
    paintSoftShadow(painter, card, r, c.shadow, kHeroShadowRadius, QPointF(0, kHeroShadowOffsetY));
    fillRounded(painter, card, r, diagonal(card, c.top, c.bottom));

    painter.save();
    // From here to the restore, drawing is confined to the rounded card. The fill rectangles have
    // square corners and full card height, and the glows spread sideways and past the top and
    // bottom.
    QPainterPath clip;
    clip.addRoundedRect(card, r, r);
    painter.setClipPath(clip);
    const MockupB::HeroFill fill = MockupB::heroFill(card, sample.level, charging);
    QLinearGradient charged(fill.charged.topLeft(), fill.charged.topRight());
    charged.setColorAt(0, white(0.035));
    charged.setColorAt(1, white(0.075));
    painter.fillRect(fill.charged, charged);
    // The band exists only while charging. It fades in from nothing to 0.16 of the accent,
    // strongest where it meets the charge edge.
    if (!fill.band.isEmpty()) {
        QLinearGradient band(fill.band.topLeft(), fill.band.topRight());
        band.setColorAt(0, mockOpacity(c.accent, 0));
        band.setColorAt(1, mockOpacity(c.accent, 0.16));
        painter.fillRect(fill.band, band);
    }
    // The wide outer glow goes first and the tighter inner one over it, both without offset so
    // that they stay centred on the edge line. The line itself follows, which keeps it crisp on
    // top of them.
    for (const Shadow& glow : {c.outer, c.inner}) {
        paintSoftShadow(painter, fill.edge, 0, glow.color, glow.radius, QPointF());
    }
    painter.fillRect(fill.edge, c.accent);
    // Comes after the glows, so it also dims the light that spills onto the uncharged side.
    painter.fillRect(fill.rest, black(0.16));
    painter.restore();

    // Drawn once the clip is gone and over the fills. The gradient from 0.3 to 0.02 white makes
    // the outline bright along the top and almost vanish at the bottom.
    strokeInside(painter, card, r, vertical(card, white(0.3), white(0.02)), kHeroOutlineWidth);
    const QRectF content = card.adjusted(kHeroPaddingX, kHeroPaddingY, -kHeroPaddingX, -kHeroPaddingY);
    paintPowerRow(painter, layOutPowerRow(content, sample, kHeroRowSpacing), sample, white(0.95), white(1),
                  white(0.66));
}

// --- The keep-awake cards ---

enum class AwakeStyle { A, B };

const QString kCup = QStringLiteral("cup.and.saucer.fill");
const QString kAwakeTitle = QStringLiteral("Keep Awake");
const QString kAwakeSubtitle = QStringLiteral("On until you turn it off.");
const QStringList kSegments{QStringLiteral("Off"), QStringLiteral("Screen"), QStringLiteral("Lid Closed")};
// An index into kSegments, counted from 0, so it marks "Screen". Reordering the list means
// changing this as well.
constexpr qsizetype kSelectedSegment = 1;
const QStringList kChips{QStringLiteral("Until off"), QStringLiteral("30m"), QStringLiteral("1h"), QStringLiteral("2h")};
// Marks "Until off", the choice that the subtitle "On until you turn it off." describes; the two
// should change together.
constexpr qsizetype kSelectedChip = 0;

constexpr double kTileSize = 30;
constexpr double kTileCornerRadius = 8;
constexpr double kTileShadowRadius = 5;
constexpr double kTileShadowOffsetY = 1;
constexpr double kCupPointSize = 13;
constexpr double kTitleStackSpacing = 1;
constexpr double kControlPadding = 3;
constexpr double kControlCornerRadius = 9;
constexpr double kSegmentPaddingY = 6.5;
constexpr double kSegmentCornerRadius = 7;
constexpr double kChipSpacing = 6;
constexpr double kChipPaddingX = 9;
constexpr double kChipPaddingY = 4;
constexpr double kOutlineWidth = 1;
constexpr double kGlossWidth = 0.8;

// The segments and chips are in the order of kSegments and kChips, and paintAwake relies on that
// to find the label for a rectangle by its index.
struct AwakeLayout {
    QRectF tile, title, subtitle, control;
    QList<QRectF> segments;
    QList<QRectF> chips;
    double height = 0;
};

// Only the selected segment of style B is bold. The weight depends on the selection, so the label
// is measured again with its own font when it is centred.
QFont segmentFont(AwakeStyle style, bool selected) {
    return captionFont(style == AwakeStyle::B && selected ? QFont::Bold : QFont::DemiBold);
}
QFont chipFont(AwakeStyle style) {
    return caption2Font(style == AwakeStyle::B ? QFont::Bold : QFont::DemiBold);
}

// Places three bands from the top down: tile with title, mode control, chips, with a gap of 11
// between them. The style matters for the label fonts alone, yet those set the control and chip
// heights, so the same style must be used for measuring and painting.
AwakeLayout layOutAwake(const QRectF& content, AwakeStyle style) {
    AwakeLayout l;
    const QFont title = calloutFont();
    const QFont subtitle = caption2Font();
    const double stack = MockText::lineHeight(title) + kTitleStackSpacing + MockText::lineHeight(subtitle);
    // The tile's 30 is the minimum; larger text lines make the row grow, and tile and text stay
    // centred on the same middle.
    const double rowHeight = std::max(kTileSize, stack);
    const double centreY = content.top() + rowHeight / 2;
    l.tile = QRectF(content.left(), centreY - kTileSize / 2, kTileSize, kTileSize);
    l.title = QRectF(l.tile.right() + kCardStackSpacing, centreY - stack / 2, MockText::width(title, kAwakeTitle),
                     MockText::lineHeight(title));
    l.subtitle = QRectF(l.title.left(), l.title.bottom() + kTitleStackSpacing, MockText::width(subtitle, kAwakeSubtitle),
                        MockText::lineHeight(subtitle));

    // Measured with the selected font for every segment, so they share one height even though the
    // selected one may have another weight.
    const double segmentHeight = 2 * kSegmentPaddingY + MockText::lineHeight(segmentFont(style, true));
    l.control = QRectF(content.left(), content.top() + rowHeight + kCardStackSpacing, content.width(),
                       segmentHeight + 2 * kControlPadding);
    // Equal shares of the control inside its padding of 3, whatever the label lengths: a control
    // 300 wide gives (300 - 6) / 3 = 98 for a segment.
    const double segmentWidth = (l.control.width() - 2 * kControlPadding) / kSegments.size();
    for (qsizetype i = 0; i < kSegments.size(); ++i) {
        l.segments.append(QRectF(l.control.left() + kControlPadding + i * segmentWidth,
                                 l.control.top() + kControlPadding, segmentWidth, segmentHeight));
    }

    const QFont chip = chipFont(style);
    const double chipHeight = MockText::lineHeight(chip) + 2 * kChipPaddingY;
    double x = content.left();
    const double chipTop = l.control.bottom() + kCardStackSpacing;
    // Chips are as wide as their label plus 9 on both sides and run on from the left with gaps of
    // 6. They do not wrap or shrink, so the content must be wide enough for all four.
    for (const QString& label : kChips) {
        const QRectF r(x, chipTop, MockText::width(chip, label) + 2 * kChipPaddingX, chipHeight);
        l.chips.append(r);
        x = r.right() + kChipSpacing;
    }
    l.height = chipTop + chipHeight - content.top();
    return l;
}

// Measures with proportional digits, as drawInLine does by default. Both must use the same mode or
// the text would sit off centre.
void drawCentred(QPainter& painter, const QFont& font, const QRectF& rect, const QString& text, const QColor& color) {
    const double w = MockText::width(font, text);
    const double h = MockText::lineHeight(font);
    MockText::drawInLine(painter, font, QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h), text,
                         color);
}

void paintAwake(QPainter& painter, const QRectF& card, const MockTokens& t, AwakeStyle style) {
    // Style A takes its colours from the tokens and so follows the appearance throughout. Style B
    // mixes in fixed palette colours for the tile and the selected labels.
    const bool b = style == AwakeStyle::B;
    MockCard{t}.paint(painter, card, [&](QPainter& p, const QRectF& content) {
        const AwakeLayout l = layOutAwake(content, style);
        // The cup tile.
        const QColor tileStart = b ? Palette::heroLowAccent.dark : mockOpacity(t.amberDeep(), 0.95);
        const QColor tileEnd = b ? Palette::mockupTileBottom : mockOpacity(t.amberDeep(), 0.72);
        const QColor tileShadow =
            b ? mockOpacity(Palette::mockupTileBottom, 0.4) : mockOpacity(t.amberDeep(), 0.35);
        // Shadow, tile and symbol are painted in this order, since each has to lie over the one
        // before.
        paintSoftShadow(p, l.tile, kTileCornerRadius, tileShadow, kTileShadowRadius, QPointF(0, kTileShadowOffsetY));
        fillRounded(p, l.tile, kTileCornerRadius, diagonal(l.tile, tileStart, tileEnd));
        Symbols::draw(p, kCup, MockText::symbolBox(kCup, kCupPointSize, l.tile.center()), white(1));
        MockText::drawInLine(p, calloutFont(), l.title, kAwakeTitle, t.text());
        MockText::drawInLine(p, caption2Font(), l.subtitle, kAwakeSubtitle, t.secondaryText());

        // The mode control.
        fillRounded(p, l.control, kControlCornerRadius, b ? black(t.pick(0.22, 0.07)) : t.track());
        // Stroked after the fill and inside its edge, so the outline is neither covered by the
        // fill nor wider than the laid-out control.
        strokeInside(p, l.control, kControlCornerRadius, b ? (t.dark ? white(0.06) : black(0.05)) : t.hairline(),
                     kOutlineWidth);
        for (qsizetype i = 0; i < l.segments.size(); ++i) {
            const QRectF& segment = l.segments[i];
            const bool selected = i == kSelectedSegment;
            // The selected segment gets a raised surface: a gold one with glow and gloss in style
            // B, a plain one with a soft shadow in style A. The others draw no surface and let the
            // control's background show.
            if (selected && b) {
                // The glow is drawn segment by segment, so it can fall on the neighbour before it;
                // the neighbour after it is labelled later and its text lies on top.
                paintSoftShadow(p, segment, kSegmentCornerRadius, mockOpacity(t.amberBottom(), t.pick(0.45, 0.55)),
                                4.5, QPointF(0, 1.5));
                fillRounded(p, segment, kSegmentCornerRadius, vertical(segment, t.amberTop(), t.amberBottom()));
                strokeInside(p, segment, kSegmentCornerRadius, vertical(segment, white(0.55), white(0.05)),
                             kGlossWidth);
            } else if (selected) {
                paintSoftShadow(p, segment, kSegmentCornerRadius, black(t.pick(0.3, 0.14)), 3, QPointF(0, 1));
                fillRounded(p, segment, kSegmentCornerRadius, t.dark ? white(0.17) : white(1));
            }
            // Gold needs its own label colour to be readable, so B's selected label uses the
            // palette's colour for text on gold, and A's uses the deep amber on its neutral
            // surface.
            const QColor label = selected ? (b ? Palette::onGold : t.amberDeep()) : t.secondaryText();
            drawCentred(p, segmentFont(style, selected), segment, kSegments[i], label);
        }

        // The duration chips.
        for (qsizetype i = 0; i < l.chips.size(); ++i) {
            const QRectF& chip = l.chips[i];
            const bool selected = i == kSelectedChip;
            const double r = capsuleRadius(chip);
            // Unlike the segments, chips have no common background, so the unselected ones need
            // the hairline outline to be seen as chips. Style A marks its selection with a tint
            // and a stronger outline, style B with the same gold treatment as its segment.
            if (b && selected) {
                paintSoftShadow(p, chip, r, mockOpacity(t.amberBottom(), 0.35), 3, QPointF(0, 1));
                fillRounded(p, chip, r, vertical(chip, t.amberTop(), t.amberBottom()));
                strokeInside(p, chip, r, vertical(chip, white(0.5), white(0.05)), kGlossWidth);
            } else if (selected) {
                fillRounded(p, chip, r, mockOpacity(t.amberDeep(), t.pick(0.16, 0.1)));
                strokeInside(p, chip, r, mockOpacity(t.amberDeep(), 0.55), kOutlineWidth);
            } else {
                strokeInside(p, chip, r, t.hairline(), kOutlineWidth);
            }
            const QColor label = selected ? (b ? Palette::onGold : t.amberDeep()) : t.secondaryText();
            drawCentred(p, chipFont(style), chip, kChips[i], label);
        }
    });
}

// Takes the card's outer width. The content is narrower by 26, the same rectangle MockCard passes
// to the paint callback.
double awakeHeight(double width, AwakeStyle style) {
    return MockCard::height(layOutAwake(QRectF(0, 0, width - 2 * MockCard::kPadding, 0), style).height);
}

// --- The panels' stacks ---

struct Stack {
    QList<double> heights;
    double spacing = 0;

    // Gaps lie between items only, so five items have four. The floor at 0 keeps an empty stack
    // from subtracting a gap. Heights 10, 20 and 30 with a spacing of 5 give 60 + 10 = 70.
    double total() const {
        double sum = 0;
        for (double h : heights) sum += h;
        return sum + spacing * std::max<qsizetype>(0, heights.size() - 1);
    }
    // Gives every item the full width and its own height, from the top down; heights 10, 20 and 30
    // with a spacing of 5 start at 0, 15 and 35. The height of `rect` is not used, so items are
    // neither stretched nor cut to fit it.
    QList<QRectF> rects(const QRectF& rect) const {
        QList<QRectF> out;
        double y = rect.top();
        for (double h : heights) {
            out.append(QRectF(rect.left(), y, rect.width(), h));
            y += h + spacing;
        }
        return out;
    }
};

// The order of the heights is the contract with MockupA::paint, which reads the rectangles by
// position. The power card is the one item that needs the content width; the others take the full
// width.
Stack stackA(const MockupA& m, double width) {
    const double content = width - 2 * MockCard::kPadding;
    return {{MockHeader{m.t, m.charging}.height(width), powerCardAHeight(content, MockPowerSample::of(m.charging)),
             awakeHeight(width, AwakeStyle::A), MockEnergy{m.t}.height(width), MockDetails{m.t}.height(width)},
            MockupA::kSpacing};
}

// Same order as in stackA, with the hero in second place; it receives the full width because it
// subtracts its own padding.
Stack stackB(const MockupB& m, double width) {
    return {{MockHeader{m.t, m.charging}.height(width), heroHeight(width, MockPowerSample::of(m.charging)),
             awakeHeight(width, AwakeStyle::B), MockEnergy{m.t}.height(width), MockDetails{m.t}.height(width)},
            MockupB::kSpacing};
}

}  // namespace

// --- MockupA ---

QRectF MockupA::chargeFill(const QRectF& bar, double level) {
    // A low level still shows at least kLeastFill of colour instead of disappearing. There is no
    // upper limit, so `level` is expected to be at most 1.
    return QRectF(bar.topLeft(), QSizeF(std::max(level * bar.width(), kLeastFill), bar.height()));
}

// The fraction gives a mark's left edge, not its centre. On a bar 300 wide starting at 0 the marks
// begin at 60, 150 and 240.
QList<QRectF> MockupA::marks(const QRectF& bar) {
    QList<QRectF> out;
    for (double fraction : kMarkFractions) {
        out.append(QRectF(bar.left() + fraction * bar.width(), bar.top(), kMarkWidth, bar.height()));
    }
    return out;
}

double MockupA::height(double width) const {
    return stackA(*this, width).total();
}

// Only the position and width of `rect` count. A caller that sizes its canvas from height() must
// use the same width there, or the stack may not fit.
void MockupA::paint(QPainter& painter, const QRectF& rect) const {
    const QList<QRectF> r = stackA(*this, rect.width()).rects(rect);
    MockHeader{t, charging}.paint(painter, r[0]);
    paintPowerCardA(painter, r[1], t, charging);
    paintAwake(painter, r[2], t, AwakeStyle::A);
    MockEnergy{t}.paint(painter, r[3]);
    MockDetails{t}.paint(painter, r[4]);
}

// --- MockupB ---

MockupB::HeroFill MockupB::heroFill(const QRectF& card, double level, bool charging) {
    // The parts meet at the charge edge. With a card 300 wide at level 0.64 the charged part ends
    // at 192, the band and the edge line end there too and lie within it, and the rest covers the
    // remaining 108.
    HeroFill f;
    const double chargedWidth = card.width() * level;
    f.charged = QRectF(card.topLeft(), QSizeF(chargedWidth, card.height()));
    // Otherwise the band stays a null rectangle, which paintHero recognises as empty. At low
    // levels its left side can fall outside the card, where paintHero's clip cuts it off.
    if (charging) {
        f.band = QRectF(f.charged.right() - kBandWidth, card.top(), kBandWidth, card.height());
    }
    f.edge = QRectF(f.charged.right() - kEdgeWidth, card.top(), kEdgeWidth, card.height());
    f.rest = QRectF(f.charged.right(), card.top(), card.width() - chargedWidth, card.height());
    return f;
}

double MockupB::height(double width) const {
    return stackB(*this, width).total();
}

// Reads the rectangles in the order stackB lists the heights, so an item added or moved there
// needs the same change here.
void MockupB::paint(QPainter& painter, const QRectF& rect) const {
    const QList<QRectF> r = stackB(*this, rect.width()).rects(rect);
    MockHeader{t, charging}.paint(painter, r[0]);
    paintHero(painter, r[1], charging);
    paintAwake(painter, r[2], t, AwakeStyle::B);
    MockEnergy{t}.paint(painter, r[3]);
    MockDetails{t}.paint(painter, r[4]);
}
