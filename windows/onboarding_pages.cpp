/*
 * Measures and paints the five onboarding pages with functions that keep no state between calls.
 * height() reports how tall a page is at a given width and paint() draws it from a given top; the
 * two share text blocks and metrics, so a change of spacing or order on one side has to be made on
 * the other. Scene carries the figures and the animated values, Metrics the sizes. The battery
 * page takes its positions from batteryLayout(), which switches to another arrangement when there
 * is no battery.
 */
#include "windows/onboarding_pages.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "tabs/app_icon_view.h"
#include "tabs/this_mac_view.h"
#include "ui/dynamic_color.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "windows/charge_hero.h"
#include "windows/launch_text.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace OnboardingPages {

namespace {

using LaunchText::Block;
using LaunchText::Style;

// A hairline stroked inside a shape's edge sits half its width in.
constexpr double kHairline = 1;
constexpr double kInsideStroke = kHairline / 2;

const QString kArrowSymbol = QStringLiteral("arrow.up");
const QString kHandSymbol = QStringLiteral("hand.draw.fill");

// The block takes the whole width it is given and centres its lines inside, so callers draw it at
// the left edge of that area instead of working out where the text begins.
Block centred(const QString& text, const QFont& font, double width) {
    return Block{text, font, width, Qt::AlignHCenter, 0};
}

Block leading(const QString& text, const QFont& font, double width) {
    return Block{text, font, width, Qt::AlignLeft, 0};
}

// Rounded up so that a fractional text height is not cut short: 21.3 counts as 22. Measuring and
// painting both stack blocks with this value; using the raw height in one of them would make the
// page's height and its drawing drift apart.
double blockHeight(const Block& block) {
    return std::ceil(LaunchText::size(block).height());
}

// Rounded up because findText() uses the result as the width to wrap at, and a value rounded down
// could push the last word onto another line.
double blockWidth(const Block& block) {
    return std::ceil(LaunchText::size(block).width());
}

void drawBlock(QPainter& painter, const Block& block, const QPointF& topLeft, const QColor& color) {
    LaunchText::draw(painter, block, topLeft, color);
}

QRectF centredRect(double width, double top, const QSizeF& size) {
    return QRectF((width - size.width()) / 2, top, size.width(), size.height());
}

// --- Welcome -----------------------------------------------------------------------------------

Block welcomeTitle(double width, const Metrics& m) {
    return centred(localized(QStringLiteral("Brightwell")),
                   LaunchText::sized(m.welcomeTitleSize, QFont::Bold), width);
}

Block welcomeText(double width) {
    return centred(
        localized(QStringLiteral(
            "Everything about your laptop’s battery.\nBeautiful, native, all in your status area.")),
        LaunchText::font(Style::title3), width);
}

// Adds up the same items and gaps that paintWelcome() walks through: hero, title, text.
double welcomeHeight(double width, const Metrics& m) {
    return m.welcomeHero.height() + m.welcomeSpacing + blockHeight(welcomeTitle(width, m)) +
           m.welcomeTextSpacing + blockHeight(welcomeText(width));
}

void paintWelcome(QPainter& painter, double width, double top, const Scene& scene, const Metrics& m) {
    ChargeHero::paint(painter, centredRect(width, top, m.welcomeHero), scene.heroFill);
    // From here y is the top of the next item, moved on by the height of the item just drawn plus
    // the gap below it.
    double y = top + m.welcomeHero.height() + m.welcomeSpacing;
    const Block title = welcomeTitle(width, m);
    drawBlock(painter, title, QPointF(0, y), Palette::launchWhite(1));
    y += blockHeight(title) + m.welcomeTextSpacing;
    drawBlock(painter, welcomeText(width), QPointF(0, y), Palette::launchWhite(0.85));
}

// --- Battery -----------------------------------------------------------------------------------

Block batteryTitle(double width, const Metrics& m) {
    return centred(localized(QStringLiteral("Meet your battery")),
                   LaunchText::sized(m.batteryTitleSize, QFont::Bold), width);
}

QFont statLabelFont() {
    return LaunchText::font(Style::caption);
}
QFont statValueFont() {
    return LaunchText::font(Style::title2, QFont::DemiBold);
}
QFont ringNumberFont(const Metrics& m) {
    return LaunchText::sized(m.ringNumberSize, QFont::Bold);
}
// One of the verdicts contains an emoji, so the font is passed through withEmoji(). The verdict is
// measured and drawn with this same font by way of verdictBlock().
QFont verdictFont() {
    return LaunchText::withEmoji(LaunchText::font(Style::title3, QFont::Medium));
}

// `digits` marks a value that counts up. It is measured and drawn through TabularText, the others
// as ordinary text; the two must go together or the measured column would not fit what is drawn.
struct Stat {
    QString label;
    QString value;
    bool digits = false;
};

// A figure counting up with `count` (0-1); "—" for one that is not known.
QString countingFigure(std::optional<qint64> figure, double count) {
    if (!figure) return unknownValueText();
    // A count of 240 at 0.5 shows 120. At 1 the rounding lands on the exact figure.
    return QString::number(std::llround(static_cast<double>(*figure) * count));
}

// Only the cycle count follows `count`; condition and temperature are passed on at their final
// value and appear through the column's fade. statsHeight() relies on there being three entries.
QList<Stat> stats(const OnboardingFigures& figures, double count) {
    return {
        {localized(QStringLiteral("Cycle count")), countingFigure(figures.cycleCount, count), true},
        {localized(QStringLiteral("Condition")), figures.condition, false},
        {localized(QStringLiteral("Temperature")), figures.temperature, false},
    };
}

double statHeight(const Metrics& m) {
    return LaunchText::lineHeight(statLabelFont()) + m.statLineSpacing +
           LaunchText::lineHeight(statValueFont());
}

// Takes the final figures at a count of 1, so the column keeps one width during the animation.
// Measured from the running number, it would widen as 9 became 10 and 99 became 100, and the
// centred ring beside it would move each time.
double statsWidth(const OnboardingFigures& finalFigures) {
    double widest = 0;
    for (const Stat& stat : stats(finalFigures, 1)) {
        widest = std::max(widest, LaunchText::lineWidth(statLabelFont(), stat.label));
        const double value = stat.digits ? TabularText::width(statValueFont(), stat.value)
                                         : LaunchText::lineWidth(statValueFont(), stat.value);
        widest = std::max(widest, value);
    }
    return std::ceil(widest);
}

// Three rows with two gaps between them, matching the entries of stats(); another entry there
// needs both factors raised.
double statsHeight(const Metrics& m) {
    return 3 * statHeight(m) + 2 * m.statsSpacing;
}

Block verdictBlock(const QString& verdict, double width) {
    return centred(verdict, verdictFont(), width);
}

// A computer without a battery: the plug, and the words the panel uses for it.
const QString kNoBatterySymbol = QStringLiteral("powerplug.fill");

Block noBatteryTitle(double width, const Metrics& m) {
    return centred(ThisMacView::noBatteryTitle(), LaunchText::sized(m.batteryTitleSize, QFont::Bold), width);
}

// The width is capped so that the lines stay short on a wide page. noBatteryLayout() applies the
// same cap to its rectangle, which keeps the centred text in the middle of the page.
Block noBatteryText(double width, const Metrics& m) {
    return centred(ThisMacView::noBatteryText(), LaunchText::font(Style::title3),
                   std::min(width, m.noBatteryTextWidth));
}

// Fills the same structure as a page with a battery: `ring` holds the plug and `verdict` the
// explanation, while `stats` is left as constructed. Because the lowest item is in `verdict` in
// both cases, height() can read its bottom edge without asking which layout it got.
BatteryLayout noBatteryLayout(double width, double top, const Metrics& m) {
    BatteryLayout layout;
    const QSizeF plug = Symbols::size(kNoBatterySymbol, m.noBatteryPlugSize);
    layout.ring = QRectF((width - plug.width()) / 2, top, plug.width(), plug.height());
    const double titleTop = layout.ring.bottom() + m.batterySpacing;
    layout.title = QRectF(0, titleTop, width, blockHeight(noBatteryTitle(width, m)));
    const Block text = noBatteryText(width, m);
    const double textWidth = std::min(width, m.noBatteryTextWidth);
    layout.verdict = QRectF((width - textWidth) / 2, layout.title.bottom() + m.noBatterySpacing, textWidth,
                            blockHeight(text));
    return layout;
}

// Takes no Scene, so neither the reveal nor the arc has an effect on this page.
void paintNoBattery(QPainter& painter, double width, double top, const Metrics& m) {
    const BatteryLayout layout = noBatteryLayout(width, top, m);
    Symbols::draw(painter, kNoBatterySymbol, layout.ring, Palette::launchWhite(0.85));
    drawBlock(painter, noBatteryTitle(width, m), layout.title.topLeft(), Palette::launchWhite(1));
    drawBlock(painter, noBatteryText(width, m), layout.verdict.topLeft(), Palette::launchWhite(0.85));
}

// Draws the faint full circle first, then the gradient arc over it, then the number and its
// caption as one stack in the middle. The save and restore keep the pen and brush changes from
// reaching whatever is painted next.
void paintRing(QPainter& painter, const QRectF& ring, const Scene& scene, const Metrics& m) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::launchWhite(0.2), m.ringLineWidth));
    painter.drawEllipse(ring);
    // The figure's share is scaled by the animation: 0.8 with an arc of 0.5 draws 0.4 of the
    // circle. The clamp holds the result to one turn if an animated value runs past either end.
    const double progress = std::clamp(scene.figures.ringProgress * scene.arc, 0.0, 1.0);
    // Nothing is drawn at 0, where the round cap could otherwise leave a dot at the top.
    if (progress > 0) {
        QLinearGradient gradient(ring.topLeft(), ring.bottomRight());
        gradient.setColorAt(0, Palette::onboardingRingStart);
        gradient.setColorAt(1, Palette::onboardingRingEnd);
        QPen arc(QBrush(gradient), m.ringLineWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // From the top, clockwise (Qt's angles run counter-clockwise in sixteenths of a degree).
        constexpr int kTop = 90 * 16;
        constexpr double kFullTurn = 360 * 16;
        // A full turn is 5760 units, so a progress of 0.25 spans 1440 and ends at three o'clock.
        painter.drawArc(ring, kTop, -static_cast<int>(std::lround(progress * kFullTurn)));
    }

    // The number follows `reveal` while the arc follows `arc`, so the two can run at different
    // paces. A health of 87 at a reveal of 0.5 gives 43.5 and shows as 44. The percent sign is
    // part of the localized format, which lets a translation place it differently.
    const QString number =
        scene.figures.ringNumber
            ? localized(QStringLiteral("%lld%%"),
                        {std::llround(static_cast<double>(*scene.figures.ringNumber) * scene.reveal)})
            : unknownValueText();
    const QFont numberFont = ringNumberFont(m);
    const QFont captionFont = LaunchText::font(Style::caption);
    const double numberHeight = LaunchText::lineHeight(numberFont);
    // Number, gap and caption are centred together, so the number itself sits a little above the
    // ring's middle.
    const double stackHeight = numberHeight + m.ringTextSpacing + LaunchText::lineHeight(captionFont);
    const double top = ring.center().y() - stackHeight / 2;
    painter.setPen(Palette::launchWhite(1));
    const double numberWidth = TabularText::width(numberFont, number);
    // Text is placed by its baseline, hence the ascent added to the stack's top. The width was
    // measured with the same tabular figures that are drawn here; a plain text width could put the
    // number off centre.
    TabularText::draw(painter, numberFont,
                      QPointF(ring.center().x() - numberWidth / 2, top + QFontMetricsF(numberFont).ascent()),
                      number);
    drawBlock(painter, centred(localized(QStringLiteral("Health")), captionFont, ring.width()),
              QPointF(ring.left(), top + numberHeight + m.ringTextSpacing), Palette::launchWhite(0.7));
    painter.restore();
}

// Fades and slides the whole column in with `reveal`. The column rectangle is the resting place;
// the slide is a painter translation on top of it, so layout and height stay the same throughout.
void paintStats(QPainter& painter, const QRectF& column, const Scene& scene, const Metrics& m) {
    painter.save();
    painter.setOpacity(std::clamp(scene.reveal, 0.0, 1.0));
    // The offset shrinks from statsSlide at a reveal of 0 to nothing at 1. Unlike the opacity it
    // is not clamped, so a reveal above 1 would carry the column past its resting place.
    painter.translate(m.statsSlide * (1 - scene.reveal), 0);
    double y = column.top();
    for (const Stat& stat : stats(scene.figures, scene.reveal)) {
        const QFont label = statLabelFont();
        const QFont value = statValueFont();
        // The column is exactly as wide as its widest text, so the extra width keeps a label that
        // fills it from wrapping.
        drawBlock(painter, leading(stat.label, label, column.width() + m.statsSlide),
                  QPointF(column.left(), y), Palette::launchWhite(0.7));
        const double valueTop = y + LaunchText::lineHeight(label) + m.statLineSpacing;
        painter.setPen(Palette::launchWhite(1));
        const QPointF baseline(column.left(), valueTop + QFontMetricsF(value).ascent());
        if (stat.digits) {
            TabularText::draw(painter, value, baseline, stat.value);
        } else {
            painter.setFont(value);
            painter.drawText(baseline, stat.value);
        }
        // Each row moves on by the same step that statsHeight() adds up, whatever its text.
        y += statHeight(m) + m.statsSpacing;
    }
    painter.restore();
}

// --- Features ----------------------------------------------------------------------------------

Block featuresTitle(double width, const Metrics& m) {
    return centred(localized(QStringLiteral("Everything your battery needs")),
                   LaunchText::sized(m.featuresTitleSize, QFont::Bold), width);
}

// Three rows and two gaps hold six cards in two columns. The number of features is not consulted,
// so a seventh card would be painted below the height reported for the page.
double featureGridHeight(const Metrics& m) {
    return 3 * m.featureCard.height() + 2 * m.featureRowSpacing;
}

// The card's size is fixed and its content is centred on the card's middle, so text that wraps to
// more lines grows equally upwards and downwards.
void paintFeatureCard(QPainter& painter, const QRectF& card, const OnboardingFeature& feature,
                      const Metrics& m) {
    painter.save();
    const QPainterPath shape = AppIconView::continuousRoundedRect(card, m.featureCornerRadius);
    painter.fillPath(shape, Palette::launchWhite(0.14));
    painter.setPen(QPen(Palette::launchWhite(0.18), kHairline));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half line as the rectangle, which keeps the stroke parallel
    // to the filled edge around the corners.
    painter.drawPath(AppIconView::continuousRoundedRect(
        card.adjusted(kInsideStroke, kInsideStroke, -kInsideStroke, -kInsideStroke),
        m.featureCornerRadius - kInsideStroke));

    const double textLeft = card.left() + m.featurePaddingX + m.featureIconFrame + m.featureContentSpacing;
    const double textWidth = card.right() - m.featurePaddingX - textLeft;
    const Block title =
        leading(feature.title, LaunchText::font(Style::subheadline, QFont::DemiBold), textWidth);
    const Block line = leading(feature.line, LaunchText::font(Style::caption2), textWidth);
    const double textHeight = blockHeight(title) + m.featureTextSpacing + blockHeight(line);
    const QSizeF icon = Symbols::size(feature.icon, m.featureIconSize);
    const double contentHeight = std::max(icon.height(), textHeight);
    const double top = card.center().y() - contentHeight / 2;

    // Icons differ in width, so each is centred in a frame of one width. The text's left edge is
    // counted from that frame and therefore lines up from card to card.
    const QRectF iconFrame(card.left() + m.featurePaddingX, top, m.featureIconFrame, contentHeight);
    Symbols::draw(painter, feature.icon,
                  QRectF(iconFrame.center().x() - icon.width() / 2,
                         iconFrame.center().y() - icon.height() / 2, icon.width(), icon.height()),
                  feature.color);
    const double textTop = card.center().y() - textHeight / 2;
    drawBlock(painter, title, QPointF(textLeft, textTop), Palette::launchWhite(1));
    drawBlock(painter, line, QPointF(textLeft, textTop + blockHeight(title) + m.featureTextSpacing),
              Palette::launchWhite(0.82));
    painter.restore();
}

// --- Reasons -----------------------------------------------------------------------------------

Block reasonsTitle(double width, const Metrics& m) {
    return centred(localized(QStringLiteral("Why Brightwell")),
                   LaunchText::sized(m.reasonsTitleSize, QFont::Bold), width);
}

struct ReasonBlocks {
    Block title;
    Block line;
    double height = 0;
};

// Gives one row's wrapped texts and its height, the taller of symbol and text. reasonRowsHeight()
// and paintReasons() both call it, which keeps the sum and the drawing equal. The text may use
// what the fixed row width leaves after the symbol's frame and the gap.
ReasonBlocks reasonBlocks(const OnboardingReason& reason, const Metrics& m) {
    const double textWidth = m.reasonRowWidth - m.reasonSymbolFrame - m.reasonContentSpacing;
    ReasonBlocks blocks{leading(reason.title, LaunchText::font(Style::headline), textWidth),
                        leading(reason.line, LaunchText::font(Style::subheadline), textWidth), 0};
    const double text = blockHeight(blocks.title) + m.reasonTextSpacing + blockHeight(blocks.line);
    blocks.height = std::max(Symbols::size(reason.symbol, m.reasonSymbolSize).height(), text);
    return blocks;
}

double reasonRowsHeight(const Metrics& m) {
    double height = 0;
    const QList<OnboardingReason> reasons = onboardingReasons();
    for (const OnboardingReason& reason : reasons) height += reasonBlocks(reason, m).height;
    // One gap fewer than rows, so three reasons add two gaps. The list must not be empty, since
    // the count of gaps would then be -1.
    return height + m.reasonRowSpacing * static_cast<double>(reasons.size() - 1);
}

void paintReasons(QPainter& painter, double width, double top, const Metrics& m) {
    const Block title = reasonsTitle(width, m);
    drawBlock(painter, title, QPointF(0, top), Palette::launchWhite(1));
    double y = top + blockHeight(title) + m.reasonsSpacing;
    // The rows share one fixed width and one left edge, so their symbols and texts line up in
    // columns while the group as a whole is centred.
    const double left = (width - m.reasonRowWidth) / 2;
    for (const OnboardingReason& reason : onboardingReasons()) {
        const ReasonBlocks blocks = reasonBlocks(reason, m);
        const QSizeF symbol = Symbols::size(reason.symbol, m.reasonSymbolSize);
        // Symbol and text are both centred on this line, so whichever is shorter sits in the
        // middle of the other.
        const double centreY = y + blocks.height / 2;
        Symbols::draw(painter, reason.symbol,
                      QRectF(left + (m.reasonSymbolFrame - symbol.width()) / 2, centreY - symbol.height() / 2,
                             symbol.width(), symbol.height()),
                      Palette::launchWhite(1));
        const double textLeft = left + m.reasonSymbolFrame + m.reasonContentSpacing;
        const double textHeight = blockHeight(blocks.title) + m.reasonTextSpacing + blockHeight(blocks.line);
        const double textTop = centreY - textHeight / 2;
        drawBlock(painter, blocks.title, QPointF(textLeft, textTop), Palette::launchWhite(1));
        drawBlock(painter, blocks.line,
                  QPointF(textLeft, textTop + blockHeight(blocks.title) + m.reasonTextSpacing),
                  Palette::launchWhite(0.82));
        y += blocks.height + m.reasonRowSpacing;
    }
}

// --- Closing -----------------------------------------------------------------------------------

Block closingTitle(double width, const Metrics& m) {
    return centred(localized(QStringLiteral("You’re all set")),
                   LaunchText::sized(m.closingTitleSize, QFont::Bold), width);
}

// Tied to the pixel size of the sentence's own style, so the arrow grows and shrinks with the text
// beside it.
QSizeF arrowSize() {
    return Symbols::size(kArrowSymbol, LaunchText::pixelSize(Style::title3));
}

Block findText(double width, const Metrics& m) {
    // With 500 of room and a sentence 412.3 wide, the final block is 413 wide. If the sentence
    // wraps, the limit to `room` still guarantees that arrow, gap and text fit the page together.
    const double room = width - arrowSize().width() - m.closingArrowSpacing;
    const Block probe =
        centred(localized(QStringLiteral("Find Brightwell in your status area — click the icon anytime.")),
                LaunchText::font(Style::title3), room);
    // The text takes only the width it needs, so the arrow stays beside it.
    return centred(probe.text, probe.font, std::min(room, static_cast<double>(blockWidth(probe))));
}

QFont proTipFont(const Metrics& m) {
    QFont font = LaunchText::font(Style::caption2, QFont::Black);
    // The spacing widens the text, so tipSize() has to measure with this same font or the capsule
    // would come out too narrow.
    font.setLetterSpacing(QFont::AbsoluteSpacing, m.tipTracking);
    return font;
}
QFont tipLineFont() {
    return LaunchText::font(Style::callout);
}

// Wide enough for the badge and the wider of the two lines, and as tall as the badge or both
// lines, whichever is more, with padding around. The width is rounded up so that the wider line
// still fits on one line.
QSizeF tipSize(const Metrics& m) {
    const QString proTip = localized(QStringLiteral("PRO TIP"));
    const QString line = localized(QStringLiteral("Two-finger swipe to glide between tabs"));
    const double textWidth =
        std::max(LaunchText::lineWidth(proTipFont(m), proTip), LaunchText::lineWidth(tipLineFont(), line));
    const double textHeight =
        LaunchText::lineHeight(proTipFont(m)) + m.tipTextSpacing + LaunchText::lineHeight(tipLineFont());
    return {std::ceil(m.tipPaddingX * 2 + m.tipBadge + m.tipSpacing + textWidth),
            m.tipPaddingY * 2 + std::max(m.tipBadge, textHeight)};
}

void paintSwipeTip(QPainter& painter, const QRectF& tip, double nudge, const Metrics& m) {
    painter.save();
    // A radius of half the height turns the short ends into half circles.
    const double capsule = tip.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::launchWhite(0.08));
    painter.drawRoundedRect(tip, capsule, capsule);
    painter.setPen(QPen(Palette::launchWhite(0.12), kHairline));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tip.adjusted(kInsideStroke, kInsideStroke, -kInsideStroke, -kInsideStroke),
                            capsule - kInsideStroke, capsule - kInsideStroke);

    // Only the badge, and the hand centred in it, move with `nudge`. The capsule and the text are
    // placed from `tip`, so they stay still while the hand swings.
    const QRectF badge(tip.left() + m.tipPaddingX + nudge, tip.center().y() - m.tipBadge / 2, m.tipBadge,
                       m.tipBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::launchWhite(0.12));
    painter.drawEllipse(badge);
    const QSizeF hand = Symbols::size(kHandSymbol, m.tipHandSize);
    Symbols::draw(painter, kHandSymbol,
                  QRectF(badge.center().x() - hand.width() / 2, badge.center().y() - hand.height() / 2,
                         hand.width(), hand.height()),
                  Palette::launchWhite(1));

    const QFont proTip = proTipFont(m);
    const QFont line = tipLineFont();
    const double textHeight =
        LaunchText::lineHeight(proTip) + m.tipTextSpacing + LaunchText::lineHeight(line);
    const double textLeft = tip.left() + m.tipPaddingX + m.tipBadge + m.tipSpacing;
    const double textTop = tip.center().y() - textHeight / 2;
    // Measured without wrapping (the capsule was sized to the wider line).
    const double textWidth = tip.right() - textLeft;
    drawBlock(painter, leading(localized(QStringLiteral("PRO TIP")), proTip, textWidth),
              QPointF(textLeft, textTop), Palette::onboardingTipLabel);
    drawBlock(painter,
              leading(localized(QStringLiteral("Two-finger swipe to glide between tabs")), line, textWidth),
              QPointF(textLeft, textTop + LaunchText::lineHeight(proTip) + m.tipTextSpacing),
              Palette::launchWhite(0.92));
    painter.restore();
}

// Follows paintClosing() item by item. closingSpacing counts twice, once under the hero and once
// above the tip, and the row with the arrow is as tall as the taller of arrow and sentence.
double closingHeight(double width, const Metrics& m) {
    const double findLine =
        std::max(arrowSize().height(), static_cast<double>(blockHeight(findText(width, m))));
    return m.closingHero.height() + m.closingSpacing + blockHeight(closingTitle(width, m)) +
           m.closingTextSpacing + findLine + m.closingSpacing + tipSize(m).height();
}

void paintClosing(QPainter& painter, double width, double top, const Scene& scene, const Metrics& m) {
    // The hero is painted with a fixed fill of 1 here, whereas the welcome page passes the scene's
    // heroFill.
    ChargeHero::paint(painter, centredRect(width, top, m.closingHero), 1);
    double y = top + m.closingHero.height() + m.closingSpacing;
    const Block title = closingTitle(width, m);
    drawBlock(painter, title, QPointF(0, y), Palette::launchWhite(1));
    y += blockHeight(title) + m.closingTextSpacing;

    const Block find = findText(width, m);
    const QSizeF arrow = arrowSize();
    const double lineHeight = std::max(arrow.height(), static_cast<double>(blockHeight(find)));
    // find.width has already been narrowed to the text, so centring this sum centres arrow and
    // sentence as one group. With the full room as its width, the arrow would stand at the page's
    // left edge.
    const double rowWidth = arrow.width() + m.closingArrowSpacing + find.width;
    const double left = (width - rowWidth) / 2;
    Symbols::draw(painter, kArrowSymbol,
                  QRectF(left, y + (lineHeight - arrow.height()) / 2, arrow.width(), arrow.height()),
                  Palette::launchWhite(0.85));
    drawBlock(painter, find,
              QPointF(left + arrow.width() + m.closingArrowSpacing, y + (lineHeight - blockHeight(find)) / 2),
              Palette::launchWhite(0.85));
    y += lineHeight + m.closingSpacing;

    paintSwipeTip(painter, centredRect(width, y, tipSize(m)), scene.nudge, m);
}

}  // namespace

// Places title, ring, stats and verdict for both height() and paint(). Every vertical position is
// an offset from `top`, so another top moves the page as a whole without changing its height.
BatteryLayout batteryLayout(double width, double top, const Scene& scene, const Metrics& m) {
    if (!scene.figures.hasBattery) return noBatteryLayout(width, top, m);
    BatteryLayout layout;
    const double titleHeight = blockHeight(batteryTitle(width, m));
    layout.title = QRectF(0, top, width, titleHeight);
    const double rowTop = top + titleHeight + m.batterySpacing;
    const double columnWidth = statsWidth(scene.finalFigures);
    // The taller of ring and stats sets the row's height, and the shorter one is centred within
    // it.
    const double rowHeight = std::max(m.ringDiameter, statsHeight(m));
    const double rowWidth = m.ringDiameter + m.ringToStats + columnWidth;
    // On a page 600 wide, a ring of 180, a gap of 40 and a column of 120 make a row of 340 that
    // starts at 130.
    const double left = (width - rowWidth) / 2;
    layout.ring = QRectF(left, rowTop + (rowHeight - m.ringDiameter) / 2, m.ringDiameter, m.ringDiameter);
    layout.stats = QRectF(layout.ring.right() + m.ringToStats, rowTop + (rowHeight - statsHeight(m)) / 2,
                          columnWidth, statsHeight(m));
    const double verdictTop = rowTop + rowHeight + m.batterySpacing;
    // The verdict's text is set before the reveal too, so its room is reserved from the start and
    // the page does not grow when it fades in.
    layout.verdict = QRectF(0, verdictTop, width, blockHeight(verdictBlock(scene.figures.verdict, width)));
    return layout;
}

// The width must be the one later given to paint(), because it decides where text wraps and so how
// tall the page is. Of the five pages, only the battery page looks at the scene here.
double height(OnboardingPage page, double width, const Scene& scene, const Metrics& m) {
    switch (page) {
        case OnboardingPage::welcome:
            return welcomeHeight(width, m);
        case OnboardingPage::battery: {
            // Laid out from a top of 0, the bottom edge of the lowest item is the page's height.
            const BatteryLayout layout = batteryLayout(width, 0, scene, m);
            return layout.verdict.bottom();
        }
        case OnboardingPage::features:
            return blockHeight(featuresTitle(width, m)) + m.featuresSpacing + featureGridHeight(m);
        case OnboardingPage::reasons:
            return blockHeight(reasonsTitle(width, m)) + m.reasonsSpacing + reasonRowsHeight(m);
        case OnboardingPage::closing:
            return closingHeight(width, m);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new page is not handled.
    return 0;
}

void paint(QPainter& painter, OnboardingPage page, double width, double top, const Scene& scene,
           const Metrics& m) {
    switch (page) {
        case OnboardingPage::welcome:
            paintWelcome(painter, width, top, scene, m);
            return;
        case OnboardingPage::battery: {
            // Has to come before the ring and stats are drawn, because without a battery the
            // layout's `ring` holds the plug instead.
            if (!scene.figures.hasBattery) {
                paintNoBattery(painter, width, top, m);
                return;
            }
            const BatteryLayout layout = batteryLayout(width, top, scene, m);
            drawBlock(painter, batteryTitle(width, m), layout.title.topLeft(), Palette::launchWhite(1));
            paintRing(painter, layout.ring, scene, m);
            paintStats(painter, layout.stats, scene, m);
            painter.save();
            // The verdict fades with the same clamped reveal as the stats, while the title above
            // is drawn at full strength from the start.
            painter.setOpacity(std::clamp(scene.reveal, 0.0, 1.0));
            drawBlock(painter, verdictBlock(scene.figures.verdict, width), layout.verdict.topLeft(),
                      Palette::launchWhite(0.9));
            painter.restore();
            return;
        }
        case OnboardingPage::features: {
            const Block title = featuresTitle(width, m);
            drawBlock(painter, title, QPointF(0, top), Palette::launchWhite(1));
            const double gridTop = top + blockHeight(title) + m.featuresSpacing;
            const double gridWidth = 2 * m.featureCard.width() + m.featureColumnSpacing;
            const double left = (width - gridWidth) / 2;
            for (qsizetype i = 0; i < scene.features.size(); ++i) {
                // Cards fill the grid row by row: index 3 goes to column 1 of row 1. The division
                // has to stay in integers before the conversion, or odd indexes would land half a
                // row lower.
                const double column = static_cast<double>(i % 2);
                const double row = static_cast<double>(i / 2);
                const QRectF card(left + column * (m.featureCard.width() + m.featureColumnSpacing),
                                  gridTop + row * (m.featureCard.height() + m.featureRowSpacing),
                                  m.featureCard.width(), m.featureCard.height());
                paintFeatureCard(painter, card, scene.features.at(i), m);
            }
            return;
        }
        case OnboardingPage::reasons:
            paintReasons(painter, width, top, m);
            return;
        case OnboardingPage::closing:
            paintClosing(painter, width, top, scene, m);
            return;
    }
}

}  // namespace OnboardingPages

// The order is the reading order of a grid filled in pairs, so the first two entries form the top
// row. Six entries match the three rows that featureGridHeight() allows for. The texts are looked
// up on each call, not stored.
QList<OnboardingFeature> onboardingFeatureList() {
    return {
        {QStringLiteral("heart.fill"), Palette::onboardingHealthTint,
         localized(QStringLiteral("Health & Lifetime")),
         localized(QStringLiteral("Capacity, cycles, temp, voltage + lifetime extremes."))},
        {QStringLiteral("chart.line.uptrend.xyaxis"), Palette::onboardingHistoryTint,
         localized(QStringLiteral("History & Forecast")),
         localized(QStringLiteral("Track health over time; see when you’ll hit 80%."))},
        {QStringLiteral("bell.badge.fill"), Palette::onboardingAlertsTint,
         localized(QStringLiteral("Smart Alerts")),
         localized(QStringLiteral("Top-of-screen alerts: unplug reminders, low-battery & heat."))},
        {QStringLiteral("clock.fill"), Palette::onboardingTimeTint,
         localized(QStringLiteral("True Time Left")),
         localized(QStringLiteral("The time-left estimate, one glance away."))},
        {QStringLiteral("iphone"), Palette::onboardingDevicesTint,
         localized(QStringLiteral("All Your Devices")),
         localized(QStringLiteral("iPhone, iPad, AirPods — one place."))},
        {QStringLiteral("sparkles"), Palette::onboardingInsightsTint,
         localized(QStringLiteral("Smart Insights")),
         localized(QStringLiteral("Charging coach, benchmark, shareable report card."))},
    };
}

// Called once to measure and again to paint, so both calls must return the same texts for the rows
// to fit the reported height. Rows may be added freely, since reasonRowsHeight() sums whatever is
// listed.
QList<OnboardingReason> onboardingReasons() {
    return {
        {QStringLiteral("square.stack.3d.up.fill"), localized(QStringLiteral("All-in-one")),
         localized(QStringLiteral("One app in place of two battery utilities and a status-area monitor."))},
        {QStringLiteral("lock.fill"), localized(QStringLiteral("100% private")),
         localized(QStringLiteral("Everything stays on this computer. Zero tracking."))},
        {QStringLiteral("wand.and.stars"), localized(QStringLiteral("Polished")),
         localized(QStringLiteral("Native, always in reach, beautifully designed."))},
    };
}
