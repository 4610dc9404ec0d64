/*
 * Turns fixed sample texts and symbols into rectangles with font metrics, then draws them. Layout
 * is a separate step that both the height calculation and the painting run afresh, so a panel can
 * reserve space first and get the same geometry when it paints, provided the width and fonts
 * agree. Text rectangles are line boxes, and their top is turned into a baseline only when the
 * text is drawn. The energy and details pieces hand their drawing to the card container as a
 * callback that receives the padded content rectangle, while the header draws straight into the
 * rectangle it is given.
 */
#include "tools/render/mock_cards.h"

#include "ui/interface_font.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>

// The mock-ups' texts are fixed demonstration samples, drawn as written in every language.

namespace MockText {

QFont font(double pixelSize, QFont::Weight weight) {
    return interfaceFont(pixelSize, weight);
}

// Ascent plus descent, without the font's leading, so any gap between stacked lines has to come
// from an explicit spacing constant.
double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

double ascent(const QFont& font) {
    return QFontMetricsF(font).ascent();
}

// Pass the same `tabular` value here as to the drawing call: the two modes can give different
// advances, and a text placed by its right edge would then miss that edge.
double width(const QFont& font, const QString& text, bool tabular) {
    return tabular ? TabularText::width(font, text) : QFontMetricsF(font).horizontalAdvance(text);
}

// The point is the left end of the baseline, not the top of the line; callers holding a line box
// go through drawInLine. The colour reaches the tabular branch only through the pen, so the pen is
// set before the branch, and save and restore keep pen and font from leaking to the caller.
void draw(QPainter& painter, const QFont& font, const QPointF& baselineStart, const QString& text,
          const QColor& color, bool tabular) {
    painter.save();
    painter.setPen(color);
    if (tabular) {
        TabularText::draw(painter, font, baselineStart, text);
    } else {
        painter.setFont(font);
        painter.drawText(baselineStart, text);
    }
    painter.restore();
}

// Only the left and top of `rect` are read. Its width and height neither clip, wrap nor align the
// text, so centring or right alignment must already be in the rectangle's position.
void drawInLine(QPainter& painter, const QFont& font, const QRectF& rect, const QString& text, const QColor& color,
                bool tabular) {
    draw(painter, font, QPointF(rect.left(), rect.top() + ascent(font)), text, color, tabular);
}

// Callers that know an edge rather than a horizontal centre pass 0 for x and then shift the box
// with moveLeft or moveRight, which keep its size.
QRectF symbolBox(const QString& name, double pointSize, const QPointF& centre) {
    const QSizeF size = Symbols::size(name, pointSize);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

}  // namespace MockText

// A pen straddles its path, so the path moves in by half the width to keep the whole stroke within
// `rect`. The radius shrinks by the same amount to keep the curves concentric: width 1 on radius
// 14 gives a path inset by 0.5 with radius 13.5. The floor at 0 covers corners tighter than half
// the stroke.
void strokeInside(QPainter& painter, const QRectF& rect, double cornerRadius, const QBrush& brush, double width) {
    const double inset = width / 2;
    painter.save();
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double r = std::max(0.0, cornerRadius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), r, r);
    painter.restore();
}

// --- MockCard ---

QRectF MockCard::contentRect(const QRectF& card) {
    return card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

// The order is shadow, surface, hairline, content, each lying over the one before. The callback
// runs once, before this method returns, so callers may capture their locals by reference.
void MockCard::paint(QPainter& painter, const QRectF& card,
                     const std::function<void(QPainter&, const QRectF&)>& content) const {
    const QColor shadow = t.cardShadow();
    // The dark set's shadow colour has alpha 0, so the shadow pass is skipped there altogether.
    if (shadow.alpha() > 0) {
        paintSoftShadow(painter, card, kCornerRadius, shadow, kShadowRadius, QPointF(0, kShadowOffsetY));
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.cardFill());
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.restore();
    strokeInside(painter, card, kCornerRadius, t.hairline(), kHairlineWidth);
    content(painter, contentRect(card));
}

// --- MockHeader ---

QString MockHeader::timeText() const {
    // The time, caption and percent switch together on `charging`. The percents 64 and 68 match
    // the levels 0.64 and 0.68 in MockPowerSample::of, which set the bar and hero fills, so a
    // change to one side needs the other.
    return charging ? QStringLiteral("1h 12m") : QStringLiteral("3h 52m");
}

QString MockHeader::captionText() const {
    return charging ? QStringLiteral("Until full") : QStringLiteral("Remaining on battery");
}

QString MockHeader::percentText() const {
    return charging ? QStringLiteral("64%") : QStringLiteral("68%");
}

namespace {

const QString kTemperature = QStringLiteral("30,7 °C");
const QString kThermometer = QStringLiteral("thermometer.low");
const QString kBolt = QStringLiteral("bolt.fill");

QFont timeFont() {
    return MockText::font(MockHeader::kTimePixelSize, QFont::Bold);
}
QFont captionFont() {
    return MockText::font(MockText::kCaption);
}
QFont temperatureFont() {
    return MockText::font(MockHeader::kTemperaturePixelSize, QFont::DemiBold);
}
QFont percentFont() {
    return MockText::font(MockHeader::kPercentPixelSize, QFont::DemiBold);
}

// A text on `baseline` ending at `right`.
QRectF textBefore(double right, double baseline, const QFont& font, const QString& text, bool tabular) {
    // Taking the ascent off the baseline is the inverse of what drawInLine adds, so the text lands
    // exactly on `baseline` whatever its font size.
    const double w = MockText::width(font, text, tabular);
    return QRectF(right - w, baseline - MockText::ascent(font), w, MockText::lineHeight(font));
}

}  // namespace

// Works from the origin, and paint translates to the real position. The time and caption grow from
// the left and the other items from the right; nothing checks the space between, so `width` has to
// be large enough for both groups.
MockHeader::Layout MockHeader::layOut(double width) const {
    Layout l;
    const QFont time = timeFont();
    const QFont caption = captionFont();
    l.time = QRectF(0, 0, MockText::width(time, timeText()), MockText::lineHeight(time));
    l.caption = QRectF(0, l.time.bottom() + kStackSpacing, MockText::width(caption, captionText()),
                       MockText::lineHeight(caption));
    // The time's baseline is shared with the percent and the temperature, which is how texts of
    // 27, 26 and 15 pixels line up at their feet rather than at their tops.
    l.baseline = MockText::ascent(time);

    // The trailing group, from its end backwards.
    l.percent = textBefore(width, l.baseline, percentFont(), percentText(), true);
    // The edge the separator is measured from: the percent's left side, or the bolt's left side
    // once a bolt has been put in between. Without charging no gap is left for the bolt.
    double right = l.percent.left();
    if (charging) {
        l.bolt = MockText::symbolBox(kBolt, MockText::kTitle3, QPointF(0, l.percent.center().y()));
        l.bolt.moveRight(right - kBoltSpacing);
        right = l.bolt.left();
    }
    // The rise of 9 is half the height of 18, so the line stands on the baseline and reaches 18
    // above it. Its right edge keeps a gap of 9 to the item after it.
    l.separator = QRectF(right - kGroupSpacing - kSeparatorWidth, l.baseline - kSeparatorRise - kSeparatorHeight / 2,
                         kSeparatorWidth, kSeparatorHeight);
    l.temperature = textBefore(l.separator.left() - kGroupSpacing, l.baseline, temperatureFont(), kTemperature, true);
    l.thermometer = MockText::symbolBox(kThermometer, kThermometerPointSize, QPointF(0, l.temperature.center().y()));
    l.thermometer.moveRight(l.temperature.left() - kTemperatureSpacing);

    double bottom = l.caption.bottom();
    // The trailing items can reach lower than the caption, depending on the font metrics. The bolt
    // is still a null rectangle when not charging and is passed over.
    for (const QRectF& r : {l.percent, l.bolt, l.separator, l.temperature, l.thermometer}) {
        if (!r.isEmpty()) bottom = std::max(bottom, r.bottom());
    }
    l.height = bottom;
    return l;
}

// Lays out again from the rectangle's width, so it must be the width given to height(). The
// rectangle's own height is not read.
void MockHeader::paint(QPainter& painter, const QRectF& rect) const {
    const Layout l = layOut(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    MockText::drawInLine(painter, timeFont(), l.time, timeText(), t.text());
    MockText::drawInLine(painter, captionFont(), l.caption, captionText(), t.secondaryText());
    Symbols::draw(painter, kThermometer, l.thermometer, t.green());
    MockText::drawInLine(painter, temperatureFont(), l.temperature, kTemperature, t.green(), true);
    painter.fillRect(l.separator, mockOpacity(t.tertiaryText(), kSeparatorOpacity));
    if (charging) Symbols::draw(painter, kBolt, l.bolt, t.green());
    MockText::drawInLine(painter, percentFont(), l.percent, percentText(), t.text(), true);
    painter.restore();
}

// --- MockEnergy ---

const QList<MockEnergy::Row>& MockEnergy::rows() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. A share is a fraction of the track: 0.92 of 92 gives a bar 84.64 long.
    static const QList<Row> kRows{{QStringLiteral("Google Chrome"), 0.92},
                                  {QStringLiteral("Claude"), 0.58},
                                  {QStringLiteral("Arc"), 0.34}};
    return kRows;
}

namespace {

const QString kEnergyTitle = QStringLiteral("Using Significant Energy");
const QString kEnergyFootnote = QStringLiteral("Relative battery use right now");
constexpr double kTileOpacityDark = 0.18;
constexpr double kTileOpacityLight = 0.14;
constexpr double kBarStartOpacity = 0.85;

QFont energyTitleFont() {
    return MockText::font(MockText::kCallout, QFont::DemiBold);
}
QFont calloutFont(QFont::Weight weight = QFont::Normal) {
    return MockText::font(MockText::kCallout, weight);
}
QFont footnoteFont() {
    return MockText::font(MockText::kCaption2);
}

// Centres a line box vertically on `centreY`. When the right edge is what is known, the caller
// passes 0 for `left` and moves the result afterwards.
QRectF lineAt(double left, double centreY, const QFont& font, const QString& text, bool tabular = false) {
    const double h = MockText::lineHeight(font);
    return QRectF(left, centreY - h / 2, MockText::width(font, text, tabular), h);
}

// Half the shorter side is the largest radius that still fits, which makes the ends full half
// circles: 2.5 for a bar 5 high.
void fillCapsule(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    const double r = std::min(rect.width(), rect.height()) / 2;
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

}  // namespace

// Reads the left, right and top of `content` but never its bottom, which lets height() pass a
// rectangle of zero height.
MockEnergy::Layout MockEnergy::layOut(const QRectF& content) {
    Layout l;
    const QFont title = energyTitleFont();
    l.title = QRectF(content.left(), content.top(), MockText::width(title, kEnergyTitle), MockText::lineHeight(title));
    double y = l.title.bottom() + kSpacing;
    for (const Row& row : rows()) {
        RowLayout r;
        // The tile's middle is the common axis of the row; the name and the track are centred on
        // it, whatever the font's line height.
        const double centreY = y + kTileSize / 2;
        r.tile = QRectF(content.left(), y, kTileSize, kTileSize);
        r.name = lineAt(r.tile.right() + kSpacing, centreY, calloutFont(), row.name);
        // The spacer pushes every track to the content's trailing edge.
        r.track = QRectF(content.right() - kTrackWidth, centreY - kBarHeight / 2, kTrackWidth, kBarHeight);
        r.bar = QRectF(r.track.topLeft(), QSizeF(barWidth(row.share), kBarHeight));
        l.rows.append(r);
        // Advances past whichever of tile and name reaches lower. The gap added after the last row
        // also serves as the gap above the footnote.
        y = std::max(r.tile.bottom(), r.name.bottom()) + kSpacing;
    }
    const QFont footnote = footnoteFont();
    l.footnote = QRectF(content.left(), y, MockText::width(footnote, kEnergyFootnote), MockText::lineHeight(footnote));
    l.height = l.footnote.bottom() - content.top();
    return l;
}

// Removes the card's padding of 13 on both sides to get the content width, as contentRect does
// when painting, and MockCard::height adds the vertical padding back. No text wraps, so the width
// moves the tracks without changing the result.
double MockEnergy::height(double width) const {
    return MockCard::height(layOut(QRectF(0, 0, width - 2 * MockCard::kPadding, 0)).height);
}

void MockEnergy::paint(QPainter& painter, const QRectF& card) const {
    MockCard{t}.paint(painter, card, [this](QPainter& p, const QRectF& content) {
        const Layout l = layOut(content);
        MockText::drawInLine(p, energyTitleFont(), l.title, kEnergyTitle, t.text());
        // The layout appends its rows in the order of rows(), so one index serves the rectangle
        // and the name.
        for (qsizetype i = 0; i < l.rows.size(); ++i) {
            const RowLayout& r = l.rows[i];
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(mockOpacity(t.amber(), t.pick(kTileOpacityDark, kTileOpacityLight)));
            p.drawRoundedRect(r.tile, kTileCornerRadius, kTileCornerRadius);
            p.restore();
            Symbols::draw(p, kBolt, MockText::symbolBox(kBolt, kBoltPointSize, r.tile.center()), t.amber());
            MockText::drawInLine(p, calloutFont(), r.name, rows()[i].name, t.text());
            fillCapsule(p, r.track, t.track());
            // The gradient spans the filled bar, not the track, so even the shortest bar reaches
            // full amber at its right end.
            QLinearGradient bar(r.bar.topLeft(), r.bar.topRight());
            bar.setColorAt(0, mockOpacity(t.amber(), kBarStartOpacity));
            bar.setColorAt(1, t.amber());
            fillCapsule(p, r.bar, bar);
        }
        MockText::drawInLine(p, footnoteFont(), l.footnote, kEnergyFootnote, t.tertiaryText());
    });
}

// --- MockDetails ---

namespace {

const QString kInfo = QStringLiteral("info.circle");
const QString kChevron = QStringLiteral("chevron.right");
const QString kDetailsText = QStringLiteral("Battery details");
const QString kDetailsValue = QStringLiteral("99%");

struct DetailsLayout {
    QRectF info, text, value, chevron;
    double height = 0;
};

// Fills the row from both ends: symbol then text from the left, chevron then value from the right.
// The chevron has to be placed before the value, which ends 9 before it.
DetailsLayout layOutDetails(const QRectF& content) {
    DetailsLayout l;
    const QFont text = calloutFont(QFont::Medium);
    const QFont value = calloutFont(QFont::DemiBold);
    // The tallest of the text line and the two symbols sets the height, and its middle is the axis
    // the four items are centred on.
    const double h = std::max({MockText::lineHeight(text), Symbols::size(kInfo, MockText::kCallout).height(),
                               Symbols::size(kChevron, MockText::kCaption).height()});
    const double centreY = content.top() + h / 2;
    l.info = MockText::symbolBox(kInfo, MockText::kCallout, QPointF(0, centreY));
    l.info.moveLeft(content.left());
    l.text = lineAt(l.info.right() + MockDetails::kSpacing, centreY, text, kDetailsText);
    l.chevron = MockText::symbolBox(kChevron, MockText::kCaption, QPointF(0, centreY));
    l.chevron.moveRight(content.right());
    l.value = lineAt(0, centreY, value, kDetailsValue, true);
    l.value.moveRight(l.chevron.left() - MockDetails::kSpacing);
    l.height = h;
    return l;
}

}  // namespace

double MockDetails::height(double width) const {
    return MockCard::height(layOutDetails(QRectF(0, 0, width - 2 * MockCard::kPadding, 0)).height);
}

void MockDetails::paint(QPainter& painter, const QRectF& card) const {
    MockCard{t}.paint(painter, card, [this](QPainter& p, const QRectF& content) {
        const DetailsLayout l = layOutDetails(content);
        Symbols::draw(p, kInfo, l.info, t.secondaryText());
        // The weights here and on the next line repeat those used in layOutDetails. Changing one
        // alone would leave the boxes measured for another font, which shows first in the
        // right-aligned value.
        MockText::drawInLine(p, calloutFont(QFont::Medium), l.text, kDetailsText, t.text());
        MockText::drawInLine(p, calloutFont(QFont::DemiBold), l.value, kDetailsValue, t.green(), true);
        Symbols::draw(p, kChevron, l.chevron, t.tertiaryText());
    });
}
