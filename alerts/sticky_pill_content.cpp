/*
 * Lays out and draws the live pill's content in one row: a gauge or symbol, then the label's text
 * segments. `segments` decides the texts, fonts and colours; `size` measures that list and `paint`
 * walks it again from the left. Both must use the same metrics and the same widths, or the label
 * would not fit the space measured for it. The widget itself uses the default metrics throughout.
 */
#include "alerts/sticky_pill_content.h"

#include "alerts/mini_battery.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString kDot = QStringLiteral("·");

// Tabular segments are measured and drawn through `TabularText`, the others through the plain
// font. Mixing the two would shift the segments that follow.
double segmentWidth(const StickyPillContent::Segment& segment) {
    return segment.tabular ? TabularText::width(segment.font, segment.text)
                           : QFontMetricsF(segment.font).horizontalAdvance(segment.text);
}

double gaugeWidth(const StickyAlert& sticky, const StickyPillContent::Metrics& m) {
    return sticky.symbol ? m.symbolWidth : MiniBattery::size().width();
}

}  // namespace

QList<StickyPillContent::Segment> StickyPillContent::segments(const StickyAlert& sticky, const Metrics& m) {
    const QFont medium = interfaceFont(m.fontSize, QFont::Medium);
    const QFont semibold = interfaceFont(m.fontSize, QFont::DemiBold);
    const QString percent = QString::number(sticky.percent) + QStringLiteral("%");
    if (sticky.tone == StickyAlert::Tone::charging) {
        return {{localized("Charging"), semibold, Palette::islandText, false},
                {kDot, medium, Palette::islandPillDot, false},
                {percent, medium, Palette::islandPillTime, true}};
    }
    // At low tone the percent keeps the normal text colour; the warning colour then shows in the
    // gauge or symbol alone.
    const QColor percentColor =
        sticky.tone == StickyAlert::Tone::critical ? sticky.tint() : Palette::islandText;
    QList<Segment> list{{percent, semibold, percentColor, true}};
    // Without a known time of at least one minute the separator is left out too, so no dot trails
    // the percent.
    if (sticky.minutesLeft && *sticky.minutesLeft >= 1) {
        list.append({kDot, medium, Palette::islandPillDot, false});
        list.append({formatDuration(sticky.minutesLeft), medium, Palette::islandPillTime, true});
    }
    return list;
}

QSizeF StickyPillContent::size(const StickyAlert& sticky, const Metrics& m) {
    double label = 0;
    const QList<Segment> list = segments(sticky, m);
    for (const Segment& segment : list) label += segmentWidth(segment);
    // Gaps lie between segments: three segments have two, 2 × 5 = 10, and a lone percent has none.
    label += m.segmentSpacing * static_cast<double>(std::max<qsizetype>(0, list.size() - 1));
    // With a device symbol and a label 70.2 wide this is 11 + 23 + 8 + 70.2 + 14 = 126.2, rounded
    // up to 127.
    const double width =
        m.leadingPadding + gaugeWidth(sticky, m) + m.gaugeToLabel + label + m.trailingPadding;
    return {std::ceil(width), m.height};
}

void StickyPillContent::paint(QPainter& painter, const QRectF& rect, const StickyAlert& sticky,
                              const Metrics& m) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = rect.center().y();
    double x = rect.left() + m.leadingPadding;
    const bool charging = sticky.tone == StickyAlert::Tone::charging;
    if (sticky.symbol) {
        const QSizeF symbol = Symbols::size(*sticky.symbol, m.symbolSize);
        // Centres the symbol in a slot of fixed width, so the label starts at the same place for
        // narrow and wide symbols. One 15 wide sits (23 − 15) / 2 = 4 into the slot.
        const QRectF box(x + (m.symbolWidth - symbol.width()) / 2, midY - symbol.height() / 2, symbol.width(),
                         symbol.height());
        Symbols::draw(painter, *sticky.symbol, box, charging ? Palette::islandText : sticky.tint());
    } else {
        MiniBattery::paint(painter, QPointF(x, midY - MiniBattery::size().height() / 2), sticky.percent,
                           sticky.tint(), charging);
    }
    x += gaugeWidth(sticky, m) + m.gaugeToLabel;

    for (const Segment& segment : segments(sticky, m)) {
        const QFontMetricsF metrics(segment.font);
        // Text is drawn from its baseline and y grows downward, so half the capital height below
        // the middle centres the digits. With the middle at 16 and capitals 9 high the baseline is
        // 20.5, and they span 11.5 to 20.5.
        const double baseline = midY + (metrics.capHeight()) / 2;
        painter.setPen(segment.color);
        if (segment.tabular) {
            TabularText::draw(painter, segment.font, QPointF(x, baseline), segment.text);
        } else {
            painter.setFont(segment.font);
            painter.drawText(QPointF(x, baseline), segment.text);
        }
        // The gap added after the last segment has no effect, as nothing is drawn after it.
        x += segmentWidth(segment) + m.segmentSpacing;
    }
    painter.restore();
}

StickyPillContent::StickyPillContent(const StickyAlert& sticky, QWidget* parent)
    : QWidget(parent), sticky_(sticky) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QSize StickyPillContent::sizeHint() const {
    // The width is already a whole number, so with the default height of 32 the conversion loses
    // nothing.
    return size(sticky_).toSize();
}

void StickyPillContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), sticky_);
}
