/*
 * Lays out, paints and describes a card made of a heading and a list of blocks, each a text, a
 * tip, a group of statistic cells or a timed row. InsightsCard::setContent() passes new content to
 * InsightsCardBody, which asks the static layOut() for its boxes both when reporting a height and
 * when painting. The block kinds are handled by std::visit in three places that must agree:
 * blockHeight() measures, paintBlock() draws and description() gives the accessible text. Relative
 * times are worked out at paint time from the clock, so they are not part of the layout.
 */
#include "tabs/insights_card.h"

#include "battery/locale_text.h"
#include "ui/charger_line_text.h"
#include "ui/interface_font.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Joins several lambdas into one callable for std::visit; the using line puts every operator() in
// one overload set. A block kind that no lambda accepts fails to compile, so a new kind must be
// added at each visit.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Centres the font's line in the box and returns its baseline. With a box from 10 of height 20 and
// a font of height 16 and ascent 12, that is 10 + 2 + 12 = 24.
double baselineIn(const QFont& font, const QRectF& box) {
    const QFontMetricsF metrics(font);
    return box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
}

QFont textFont(InsightsText::Style style, const InsightsViewMetrics& m) {
    switch (style) {
        case InsightsText::Style::Headline:
            return m.headlineFont();
        case InsightsText::Style::Caption:
            return m.captionFont();
        case InsightsText::Style::Caption2:
            return m.caption2Font();
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new style isn't handled above.
    return m.caption2Font();
}

QString severitySymbol(CoachTip::Severity severity) {
    switch (severity) {
        case CoachTip::Severity::good:
            return QStringLiteral("checkmark.circle.fill");
        case CoachTip::Severity::suggestion:
            return QStringLiteral("lightbulb.fill");
        case CoachTip::Severity::warning:
            return QStringLiteral("exclamationmark.triangle.fill");
    }
    // The fallback is the suggestion's symbol, matching the fallback in severityColor(), so symbol
    // and colour stay a pair.
    return QStringLiteral("lightbulb.fill");
}

// Returns the dynamic colour unresolved; the caller resolves it for the appearance being painted.
const DynamicColor& severityColor(CoachTip::Severity severity) {
    switch (severity) {
        case CoachTip::Severity::good:
            return SystemColors::green;
        case CoachTip::Severity::suggestion:
            return SystemColors::yellow;
        case CoachTip::Severity::warning:
            return SystemColors::orange;
    }
    return SystemColors::yellow;
}

// A symbol at `pixelSize`, its box centred on a line of `font` starting at `topLeft`.
QRectF symbolBox(const QString& symbol, double pixelSize, const QFont& font, const QPointF& topLeft) {
    // A card not filled yet has no symbol to measure.
    if (symbol.isEmpty()) return QRectF(topLeft, QSizeF());
    const QSizeF size = Symbols::size(symbol, pixelSize);
    // The offset turns negative for a symbol taller than the line: 18 on a line of 15 starts 1.5
    // above it, still centred.
    return QRectF(QPointF(topLeft.x(), topLeft.y() + (lineHeight(font) - size.height()) / 2), size);
}

// Measuring and painting both build the tip's text here, so the height reserved is for the same
// title and detail that are drawn.
ChargerLineText tipLines(const CoachTip& tip) {
    return {tip.title, tip.detail};
}

// The wider of label and value, each measured in the type it is drawn with, so the next cell
// clears both lines.
double cellWidth(const InsightsStatCell& cell, const InsightsViewMetrics& m) {
    return std::max(QFontMetricsF(m.caption2Font()).horizontalAdvance(cell.label),
                    TabularText::width(m.cellValueFont(), cell.value));
}

// Must match what paintBlock() draws for the same block and width. A change to a font, gap or line
// count on one side needs the same change on the other, or blocks overlap or leave gaps.
double blockHeight(const InsightsBlock& block, double width, const InsightsViewMetrics& m) {
    return std::visit(
        Overloaded{
            [&](const InsightsText& text) { return WrappedText::height(textFont(text.style, m), text.text, width); },
            [&](const CoachTip& tip) {
                const QSizeF symbol = Symbols::size(severitySymbol(tip.severity), m.captionPixelSize);
                // The width paintTip() leaves for the text after the symbol and the gap. It is
                // held at 0 when the card is too narrow for both.
                const double textWidth = std::max(0.0, width - symbol.width() - m.tipSpacing);
                // Short text still leaves a full caption line, the line on which the symbol is
                // centred.
                return std::max(lineHeight(m.captionFont()), tipLines(tip).height(textWidth));
            },
            [&](const InsightsStatCells&) {
                // Cells stand side by side on one label line and one value line, so the height
                // depends neither on their number nor on the width.
                return lineHeight(m.caption2Font()) + m.cellLineSpacing + lineHeight(m.cellValueFont());
            },
            [&](const InsightsRow&) { return std::max(lineHeight(m.captionMediumFont()), lineHeight(m.caption2Font())); },
        },
        block);
}

// Draws `text` on one line in `box`, cut with an ellipsis where it does not fit; its width.
double drawLine(QPainter& painter, const QFont& font, const QRectF& box, const QString& text, const QColor& color) {
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(box.left(), baselineIn(font, box)), shown);
    // The width of the text as drawn, after any cut, so a caller can place the next item right
    // behind it.
    return metrics.horizontalAdvance(shown);
}

// The card's painted content; the card around it draws the background.
class InsightsCardBody : public QWidget {
public:
    // The content is copied but the clock is kept by reference, so the clock must outlive this
    // widget.
    InsightsCardBody(const InsightsCardContent& content, const Clock& clock, QWidget* parent = nullptr)
        : QWidget(parent), content_(content), clock_(clock) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setContent(const InsightsCardContent& content) {
        content_ = content;
        // New content can change the height, so the layout has to ask again. The separate update()
        // covers content that leaves the size as it was, where no resize would cause a repaint.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up, because a widget's height is whole and rounding down would cut a fraction
        // off the bottom.
        return static_cast<int>(std::ceil(InsightsCard::layOut(content_, width, metrics_).height));
    }
    QSize sizeHint() const override { return {kNominalWidth, heightForWidth(kNominalWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        // Worked out afresh from the current width instead of being stored, so the boxes fit the
        // present size and content.
        const InsightsCardLayout parts = InsightsCard::layOut(content_, width(), metrics_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QColor label = SystemColors::label.resolve(look);
        Symbols::draw(painter, content_.symbol, parts.headingSymbol, label);
        drawLine(painter, metrics_.headingFont(), parts.headingTitle, content_.title, label);
        // Read once per paint, so all rows measure their age from the same moment.
        const Date now = clock_.now();
        for (qsizetype index = 0; index < content_.blocks.size() && index < parts.blocks.size(); ++index)
            paintBlock(painter, content_.blocks[index], parts.blocks[index], now, look);
    }

private:
    // The width a card is measured at before it has one: the panel's content width.
    static constexpr int kNominalWidth = 368;

    void paintBlock(QPainter& painter, const InsightsBlock& block, const QRectF& box, Date now, Appearance look) const {
        std::visit(Overloaded{
                       [&](const InsightsText& text) {
                           const bool primary = text.style == InsightsText::Style::Headline;
                           // WrappedText::draw() is given no colour, so the pen must be set before
                           // it is called.
                           painter.setPen((primary ? SystemColors::label : SystemColors::secondaryLabel).resolve(look));
                           WrappedText::draw(painter, textFont(text.style, metrics_), box.topLeft(), box.width(),
                                             text.text);
                       },
                       [&](const CoachTip& tip) { paintTip(painter, tip, box, look); },
                       [&](const InsightsStatCells& cells) { paintCells(painter, cells, box, look); },
                       [&](const InsightsRow& row) { paintRow(painter, row, box, now, look); },
                   },
                   block);
    }

    void paintTip(QPainter& painter, const CoachTip& tip, const QRectF& box, Appearance look) const {
        const QString symbol = severitySymbol(tip.severity);
        const QRectF mark = symbolBox(symbol, metrics_.captionPixelSize, metrics_.captionFont(), box.topLeft());
        Symbols::draw(painter, symbol, mark, severityColor(tip.severity).resolve(look));
        // The room from here to the box's right edge equals the text width blockHeight() measured
        // with, so the lines wrap as they were counted.
        const double left = mark.right() + metrics_.tipSpacing;
        tipLines(tip).paint(painter, QPointF(left, box.top()), box.right() - left, look);
    }

    void paintCells(QPainter& painter, const InsightsStatCells& cells, const QRectF& box, Appearance look) const {
        const QFont labelFont = metrics_.caption2Font();
        const QFont valueFont = metrics_.cellValueFont();
        const double labelLine = lineHeight(labelFont);
        double left = box.left();
        for (const InsightsStatCell& cell : cells) {
            // A label may use all the room up to the box's right edge, not just its own cell's
            // width, and is cut there.
            drawLine(painter, labelFont, QRectF(left, box.top(), box.right() - left, labelLine), cell.label,
                     SystemColors::secondaryLabel.resolve(look));
            const QRectF value(left, box.top() + labelLine + metrics_.cellLineSpacing, box.right() - left,
                               lineHeight(valueFont));
            painter.setPen(SystemColors::label.resolve(look));
            TabularText::draw(painter, valueFont, QPointF(left, baselineIn(valueFont, value)), cell.value);
            // The step uses the cell's full measured width: a cell 60 wide with a spacing of 12
            // puts the next one 72 further right.
            left += cellWidth(cell, metrics_) + metrics_.cellSpacing;
        }
    }

    void paintRow(QPainter& painter, const InsightsRow& row, const QRectF& box, Date now, Appearance look) const {
        const QFont leadFont = metrics_.captionMediumFont();
        const QFont detailFont = metrics_.caption2Font();
        const QString when = relativeTimeText(row.at, now);
        // The time is measured first because it keeps its full width at the right edge; the
        // details share what remains.
        const double whenWidth = QFontMetricsF(detailFont).horizontalAdvance(when);
        drawLine(painter, detailFont, QRectF(box.right() - whenWidth, box.top(), whenWidth, box.height()), when,
                 SystemColors::tertiaryLabel.resolve(look));

        // This pen is for the tabular lead, since TabularText::draw() takes no colour. drawLine()
        // sets its own.
        painter.setPen(row.leadColor.resolve(look));
        double left = box.left();
        if (row.leadTabular) {
            TabularText::draw(painter, leadFont, QPointF(left, baselineIn(leadFont, box)), row.lead);
            left += TabularText::width(leadFont, row.lead);
        } else {
            left += drawLine(painter, leadFont, QRectF(left, box.top(), box.width(), box.height()), row.lead,
                             row.leadColor.resolve(look));
        }
        // The details fill what the time leaves; the last one gives way first.
        const double end = box.right() - whenWidth - metrics_.rowSpacing;
        for (const QString& detail : row.details) {
            left += metrics_.rowSpacing;
            // Once no room is left, this detail and those after it are skipped. A detail that only
            // partly fits is cut with an ellipsis by drawLine().
            if (left >= end) break;
            left += drawLine(painter, detailFont, QRectF(left, box.top(), end - left, box.height()), detail,
                             SystemColors::secondaryLabel.resolve(look));
        }
    }

    InsightsCardContent content_;
    const Clock& clock_;
    InsightsViewMetrics metrics_;
};

}  // namespace

// This and the accessors below build the font on each call from the pixel sizes in the struct, so
// measuring and drawing with equal metrics use the same type.
QFont InsightsViewMetrics::headingFont() const {
    return interfaceFont(headingPixelSize, QFont::DemiBold);
}
QFont InsightsViewMetrics::headlineFont() const {
    return interfaceFont(calloutPixelSize, QFont::DemiBold);
}
QFont InsightsViewMetrics::captionFont() const {
    return interfaceFont(captionPixelSize, QFont::Normal);
}
QFont InsightsViewMetrics::captionMediumFont() const {
    return interfaceFont(captionPixelSize, QFont::Medium);
}
QFont InsightsViewMetrics::caption2Font() const {
    return interfaceFont(caption2PixelSize, QFont::Normal);
}
QFont InsightsViewMetrics::cellValueFont() const {
    return interfaceFont(calloutPixelSize, QFont::DemiBold);
}

InsightsCard::InsightsCard(const QString& objectName, const Clock& clock, QWidget* parent)
    : CardBackground(new InsightsCardBody({}, clock), InsightsViewMetrics{}.cardCornerRadius, parent) {
    setObjectName(objectName);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void InsightsCard::setContent(const InsightsCardContent& content) {
    if (content == content_) {
        // Equal content still needs a repaint: the text of relative times depends on the clock and
        // may have changed since the last paint. Layout and description don't depend on it and are
        // left alone.
        if (QWidget* body = this->content()) body->update();
        return;
    }
    content_ = content;
    setAccessibleName(content.title);
    setAccessibleDescription(description(content));
    // The cast holds because the constructor passes an InsightsCardBody as the card's content. The
    // explicit this-> is needed because the parameter hides the method's name.
    static_cast<InsightsCardBody*>(this->content())->setContent(content);
    updateGeometry();
}

// Stacks the heading and the blocks from top to bottom. With padding 14 and spacing 10, a width of
// 368 leaves 340 inside; a heading line of 18 ends at 32, a block of 30 then runs from 42 to 72,
// and the card is 86 high.
InsightsCardLayout InsightsCard::layOut(const InsightsCardContent& content, double width, const InsightsViewMetrics& m) {
    InsightsCardLayout parts;
    const double inner = std::max(0.0, width - 2 * m.cardPadding);
    const QFont heading = m.headingFont();
    const QPointF origin(m.cardPadding, m.cardPadding);
    parts.headingSymbol = symbolBox(content.symbol, m.headingPixelSize, heading, origin);
    // An empty symbol gives a box of no size at the origin, so the title then starts one gap to
    // the right of the padding.
    const double titleLeft = parts.headingSymbol.right() + m.headingSymbolGap;
    // The title ends at the inner right edge, and its width is held at 0 where symbol and gap
    // already use up the room.
    parts.headingTitle = QRectF(titleLeft, origin.y(), std::max(0.0, origin.x() + inner - titleLeft), lineHeight(heading));
    double bottom = parts.headingTitle.bottom();
    for (const InsightsBlock& block : content.blocks) {
        const QRectF box(m.cardPadding, bottom + m.cardSpacing, inner, blockHeight(block, inner, m));
        parts.blocks.append(box);
        bottom = box.bottom();
    }
    // Without blocks, bottom is still the title's, so the card closes one padding below its
    // heading.
    parts.height = bottom + m.cardPadding;
    return parts;
}

// Each cell becomes an entry of its own, while a row's lead and details are joined into one. The
// row's time is left out: the description is set only when the content changes, so a relative time
// in it would go stale.
QString InsightsCard::description(const InsightsCardContent& content) {
    QStringList parts;
    for (const InsightsBlock& block : content.blocks) {
        std::visit(Overloaded{
                       [&](const InsightsText& text) { parts.append(text.text); },
                       [&](const CoachTip& tip) { parts.append(tip.title + ". " + tip.detail); },
                       [&](const InsightsStatCells& cells) {
                           for (const InsightsStatCell& cell : cells) parts.append(cell.label + " " + cell.value);
                       },
                       [&](const InsightsRow& row) { parts.append((QStringList{row.lead} + row.details).join(" ")); },
                   },
                   block);
    }
    return parts.join(", ");
}
